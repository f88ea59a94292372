// The start screen's project list inside the launcher: the project files (open, locate, backups,
// delete) and the projects kept only in this browser (open, save as a file, delete).
import {
  deleteFile,
  listBackups,
  listFiles,
  projectList,
  saveStoredAs,
  sizeText,
  type BridgeTransport,
  type ProjectFile,
  type ProjectStore,
  type StoredEntry,
} from '../../bridge';
import { escapeHtml } from '../../../common/escape';
import { confirmHtml, dialog } from './dialog';
import { clear, h } from './dom';
import { thumbSlot, when } from './start_screen';

export interface ProjectListActions {
  openPath(path: string, copy?: boolean): void;
  openStored(key: string): void;
  removeAll(keys: string[]): void;
  say(text: string): void;
}

export class ProjectListView {
  // Only the latest rebuild draws: an older answer arriving late is dropped.
  private generation = 0;
  private el: HTMLElement | null = null;

  constructor(
    private readonly transport: BridgeTransport,
    private readonly store: ProjectStore,
    private readonly actions: ProjectListActions,
  ) {}

  async render(el: HTMLElement): Promise<void> {
    const mine = ++this.generation;
    const files = await listFiles(this.transport);
    if (mine !== this.generation) return;
    this.el = el;
    const model = projectList(files, this.store.entries());
    if (!model.files.length && !model.localOnly.length) {
      return void clear(el, h('p', { class: 'muted' }, 'Todavía no hay proyectos guardados en este equipo.'));
    }
    clear(el,
      model.files.length ? h('div', { class: 'recent-head' }, h('h3', {}, `Mis proyectos (${model.files.length})`)) : null,
      ...model.files.map((f) => this.fileRow(f)),
      model.localOnly.length ? this.localHead(model.localOnly) : null,
      ...model.localOnly.map((e) => this.localRow(e)));
  }

  private rebuild(): void {
    if (this.el) void this.render(this.el);
  }

  private row(key: string, title: string, subtitle: string, open: () => void, ...buttons: HTMLElement[]): HTMLElement {
    return h('div', { class: 'recent-row' },
      thumbSlot(this.store, key),
      h('button', { type: 'button', class: 'recent-open', on: { click: open } }, h('b', {}, title), h('span', { class: 'muted' }, subtitle)),
      ...buttons);
  }

  private icon(text: string, title: string, run: () => void): HTMLElement {
    return h('button', { type: 'button', class: 'icon', title, 'aria-label': title, on: { click: run } }, text);
  }

  private fileRow(f: ProjectFile): HTMLElement {
    return this.row(f.path, f.name, `${when(f.mtime)} · ${f.dir}`, () => this.actions.openPath(f.path),
      this.icon('📍', 'Localizar: ver la ruta del archivo', () => void this.locate(f)),
      this.icon('🕘', 'Copias de seguridad de este proyecto', () => void this.backups(f)),
      this.icon('🗑', 'Borrar proyecto', () => void this.deleteFile(f)));
  }

  private localHead(entries: StoredEntry[]): HTMLElement {
    return h('div', { class: 'recent-head' },
      h('h3', {}, `Guardados solo en este equipo, sin archivo (${entries.length})`),
      h('button', { type: 'button', class: 'small', on: { click: () => this.actions.removeAll(entries.map((e) => e.key)) } }, 'Borrar todos'));
  }

  private localRow(e: StoredEntry): HTMLElement {
    return this.row(e.key, e.name, when(e.updated), () => this.actions.openStored(e.key),
      this.icon('💾', 'Guardar como archivo…', () => void this.saveAsFile(e)),
      this.icon('🗑', 'Borrar proyecto', () => void this.deleteLocal(e)));
  }

  private async locate(f: ProjectFile): Promise<void> {
    const copy = await dialog(`Ubicación de «${f.name}»`, h('p', { class: 'pre path' }, f.path), [
      { label: 'Copiar ruta', value: true, kind: 'primary' },
      { label: 'Cerrar', value: false },
    ]);
    if (copy !== true) return;
    try {
      await navigator.clipboard.writeText(f.path);
      this.actions.say('Ruta copiada');
    } catch {
      this.actions.say(f.path);
    }
  }

  private async backups(f: ProjectFile): Promise<void> {
    const list = await listBackups(this.transport, f.path);
    if ('error' in list) return this.actions.say(list.error);
    let close: (v: boolean) => void = () => {};
    const rows = list.map((b) => h('div', { class: 'backup-row' },
      h('span', {}, when(b.mtime)), h('span', { class: 'muted' }, sizeText(b.size)),
      h('button', { type: 'button', on: { click: () => {
        close(false);
        this.actions.openPath(b.path, true);
      } } }, 'Abrir copia')));
    const body = h('div', {},
      h('p', {}, `«${f.name}» · se guardan en la carpeta «backups» junto al proyecto (las 20 más recientes).`),
      rows.length ? h('div', { class: 'backup-list' }, ...rows) : h('p', { class: 'muted' }, 'Todavía no hay copias de este proyecto.'));
    await dialog('🕘 Copias de seguridad', body, [{ label: 'Cerrar', value: false }], { wide: true, bind: (c) => (close = c) });
  }

  private async deleteFile(f: ProjectFile): Promise<void> {
    const box = h('input', { type: 'checkbox' });
    const body = h('div', {},
      h('p', { html: `¿Borrar el proyecto <b>«${escapeHtml(f.name)}»</b>? El archivo se borra de forma definitiva.` }),
      h('label', { class: 'check' }, box, ' Borrar también las copias de seguridad (carpeta backups)'));
    const ok = await dialog('', body, [{ label: 'Borrar', value: true, kind: 'danger' }, { label: 'Cancelar', value: false }]);
    if (ok !== true) return;
    this.actions.say(await deleteFile(this.transport, this.store, f.path, box.checked));
    this.rebuild();
  }

  private async saveAsFile(e: StoredEntry): Promise<void> {
    const said = await saveStoredAs(this.transport, this.store, e.key);
    if (said === null) return;
    this.actions.say(said);
    this.rebuild();
  }

  private async deleteLocal(e: StoredEntry): Promise<void> {
    const ok = await confirmHtml(`¿Borrar el proyecto <b>«${escapeHtml(e.name)}»</b>? Esta acción no se puede deshacer.`, 'Borrar');
    if (!ok) return;
    this.store.remove([e.key]);
    this.rebuild();
  }
}

// The start screen: create a project, open a file, the way into VORAN Workspace and the projects
// kept in this browser.
import { createEmptyProject, createStarterProject } from '../../doc';
import { prepareForOpen } from '../../doc';
import type { Project } from '../../doc';
import { normaliseSteps } from '../rules';
import type { ProjectStore } from '../model/local_store';
import { alertText, confirmHtml, dialog } from './dialog';
import { $, clear, h } from './dom';
import { escapeHtml } from '../../../common/escape';
import { translateError } from '../../doc';
import { STORE_MSG } from '../../bridge';

export interface StartActions {
  open(doc: Project): void;
  browse(): void;
  settings(): void;
  /** "Entrar a Workspace →": the collaboration screen. */
  workspace(): void;
}

/** Draws the launcher's project list instead of the browser-only one. */
export type ListRenderer = (el: HTMLElement) => void;

export const when = (ms: number) => (ms ? new Date(ms).toLocaleString() : '');

/** A row's thumbnail, filled in from IndexedDB once it is read. */
export function thumbSlot(store: ProjectStore, key: string): HTMLElement {
  const img = h('img', { class: 'recent-thumb', alt: '' });
  img.hidden = true;
  void store.thumbnail(key).then((url) => {
    if (!url) return;
    img.src = url;
    img.hidden = false;
  });
  return h('div', { class: 'recent-thumb-box' }, img);
}

export class StartScreen {
  readonly el = $('start');
  private readonly list: HTMLElement;
  private readonly nameField: HTMLInputElement;

  private launcherList: ListRenderer | null = null;

  constructor(private readonly actions: StartActions, private readonly store: ProjectStore) {
    this.nameField = h('input', { id: 'new-name', type: 'text', value: 'Mi juego', 'aria-label': 'Nombre del proyecto' });
    this.list = h('div', { id: 'recent-list', class: 'recent' });
    clear(this.el, this.header(), h('div', { class: 'start-grid' }, this.create(), this.openBox(), this.workspace()), this.recent());
  }

  show(): void {
    this.el.hidden = false;
    this.refresh();
  }

  hide(): void {
    this.el.hidden = true;
  }

  get shown(): boolean {
    return !this.el.hidden;
  }

  /** Inside the launcher the list shows the project files too. */
  useLauncherList(render: ListRenderer): void {
    this.launcherList = render;
  }

  private header(): HTMLElement {
    const w = window as unknown as { VVER?: string; VBUILD?: string };
    return h('header', { class: 'start-head' },
      h('div', { class: 'mark', 'aria-hidden': 'true' }, 'V'),
      h('div', {}, h('h1', {}, 'VORAN ENGINE'), h('p', { class: 'muted' }, `v${w.VVER ?? '0.0.0'} · build ${w.VBUILD ?? '-'}`)),
      h('button', { type: 'button', class: 'ghost', on: { click: () => this.actions.settings() } }, '⚙ Configuración'));
  }

  private name(): string {
    return this.nameField.value.trim() || 'Sin nombre';
  }

  private create(): HTMLElement {
    return h('section', { class: 'card' },
      h('h2', {}, 'Crear proyecto'),
      h('p', { class: 'muted' }, 'Empieza desde cero o parte de una plantilla.'),
      h('label', { class: 'field' }, h('span', {}, 'Nombre del proyecto'), this.nameField),
      h('div', { class: 'row' },
        h('button', { type: 'button', class: 'primary', on: { click: () => this.actions.open(createEmptyProject(this.name())) } }, '＋ Proyecto vacío'),
        h('button', { type: 'button', on: { click: () => void this.templates() } }, 'Plantillas y ejemplos')));
  }

  private async templates(): Promise<void> {
    let choose: (make: () => Project) => void = () => {};
    const card = (title: string, text: string, make: () => Project) =>
      h('button', { type: 'button', class: 'tpl', on: { click: () => choose(make) } }, h('b', {}, title), h('span', {}, text));
    const body = h('div', { class: 'tpl-grid' },
      card('Proyecto vacío', 'Un layout sin objetos ni eventos.', () => createEmptyProject(this.name())),
      card('Juego inicial', 'Mueve al jugador con las flechas hasta la meta y suma puntos.', () => createStarterProject(this.name())));
    const make = await dialog<() => Project>('Plantillas y ejemplos', body, [{ label: 'Cancelar', value: null as unknown as () => Project }], { bind: (close) => (choose = close) });
    if (make) this.actions.open(make());
  }

  private openBox(): HTMLElement {
    return h('section', { class: 'card' },
      h('h2', {}, 'Abrir proyecto'),
      h('p', { class: 'muted' }, 'Busca un proyecto en tu equipo y continúa donde lo dejaste.'),
      h('button', { type: 'button', on: { click: () => this.actions.browse() } }, '📂 Explorar archivos…'),
      h('p', { class: 'note' }, 'Formatos: .vrn · .vyn · .json'));
  }

  private workspace(): HTMLElement {
    return h('section', { class: 'card' },
      h('h2', {}, 'VORAN Workspace'),
      h('p', { class: 'muted' }, 'Colabora con tu equipo en salas compartidas. No necesitas un proyecto para entrar.'),
      h('button', { type: 'button', id: 'btn-workspace-home', on: { click: () => this.actions.workspace() } }, 'Entrar a Workspace →'));
  }

  private recent(): HTMLElement {
    return h('section', { class: 'card wide' }, h('h2', {}, 'Proyectos recientes'), this.list);
  }

  refresh(): void {
    if (this.launcherList) return this.launcherList(this.list);
    this.refreshLocal();
  }

  /** The Local Project Store list (web-page mode). */
  private refreshLocal(): void {
    const entries = this.store.entries();
    if (!entries.length) return void clear(this.list, h('p', { class: 'muted' }, 'Todavía no hay proyectos guardados en este equipo.'));
    const head = h('div', { class: 'recent-head' },
      h('h3', {}, `Proyectos guardados (${entries.length})`),
      h('button', { type: 'button', class: 'small', on: { click: () => void this.removeAll(entries.map((e) => e.key)) } }, 'Borrar todos'));
    const rows = entries.map((e) =>
      h('div', { class: 'recent-row' },
        thumbSlot(this.store, e.key),
        h('button', { type: 'button', class: 'recent-open', on: { click: () => void this.openStored(e.key) } },
          h('b', {}, e.name), h('span', { class: 'muted' }, when(e.updated))),
        h('button', { type: 'button', class: 'icon', title: 'Borrar proyecto', on: { click: () => void this.remove(e.key, e.name) } }, '🗑')));
    clear(this.list, head, ...rows);
  }

  /** Opens a stored project (a stub is loaded from IndexedDB first). */
  async openStored(key: string): Promise<void> {
    try {
      const data = await this.store.load(key);
      if (!data) throw new Error(STORE_MSG.missingBig);
      // Drafts from this computer skip the safety review.
      this.actions.open(prepareForOpen(data, key, normaliseSteps));
    } catch (e) {
      await alertText(translateError(e, 'No se pudo abrir el proyecto').full);
    }
  }

  private async remove(key: string, name: string): Promise<void> {
    const ok = await confirmHtml(`¿Borrar el proyecto <b>«${escapeHtml(name)}»</b>? Esta acción no se puede deshacer (exporta antes si quieres una copia).`, 'Borrar');
    if (!ok) return;
    this.store.remove([key]);
    this.refresh();
  }

  async removeAll(keys: string[]): Promise<void> {
    const ok = await confirmHtml(`¿Borrar <b>TODOS</b> los proyectos guardados solo en este equipo (${keys.length})? No se puede deshacer.`, 'Borrar todos');
    if (!ok) return;
    this.store.remove(keys);
    this.refresh();
  }
}

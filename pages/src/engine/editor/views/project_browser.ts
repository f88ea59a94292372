// The left column: the project browser (project, layouts, sheets, menus, variables, sounds, audio tracks)
// and the object browser of the current layout.
import { pickedFileTooLarge } from '../../doc';
import { allocId } from '../../doc';
import type { VarType } from '../../doc';
import { pickFile } from '../open_file';
import { addLayout, addSheet, addVariable, removeVariable } from '../model/edits';
import { newMenu } from '../model/menu_edits';
import type { Session } from '../model/session';
import { shownTracks } from '../model/tracks';
import { alertText, dialog } from './dialog';
import { clear, h } from './dom';
import { TYPE_DRAG } from './layout_canvas';

const AUDIO_ACCEPT = 'audio/*';

export class ProjectBrowser {
  readonly el = h('div', { id: 'browser', class: 'panel' });

  constructor(private readonly s: Session, private readonly hooks: { newObject: () => void }) {}

  private section(view: string, title: string, add: (() => void) | null, rows: HTMLElement[]): HTMLElement {
    return h('section', { class: 'browser-section', 'data-view': view },
      h('div', { class: 'panel-head' }, h('h3', {}, title),
        add ? h('button', { type: 'button', class: 'icon', title: `Añadir: ${title}`, on: { click: add } }, '+') : null),
      ...rows);
  }

  private item(label: string, active: boolean, click: () => void, extra: HTMLElement[] = []): HTMLElement {
    return h('div', { class: 'browser-row' + (active ? ' active' : '') },
      h('button', { type: 'button', class: 'link', on: { click } }, label), ...extra);
  }

  render(): void {
    const s = this.s;
    const doc = s.doc;
    const tab = s.tabs.current;
    const layout = s.layout;
    clear(this.el,
      this.section('proyecto', 'Proyecto', null, [this.item(`⚙ ${doc.name}`, s.projectSelected, () => this.openProject())]),
      this.section('layouts', 'Layouts', () => addLayout(s), doc.layouts.map((l) =>
        this.item(l.name, tab?.kind === 'layout' && tab.id === l.id, () => s.openTab('layout', l.id)))),
      this.section('sheets', 'Event sheets', () => addSheet(s), doc.sheets.map((x) =>
        this.item(x.name, tab?.kind === 'sheet' && tab.id === x.id, () => s.openTab('sheet', x.id)))),
      this.section('menus', 'Menús', () => this.addMenu(), (doc.menus ?? []).map((m) =>
        // A menu's id may be text in a project made elsewhere; the tab keeps it as it is.
        this.item(`🧭 ${typeof m.name === 'string' ? m.name : String(m.id)}`, tab?.kind === 'menu' && String(tab.id) === String(m.id), () => s.openTab('menu', m.id as number)))),
      this.section('variables', 'Variables', () => void this.newVariable(), doc.vars.map((v) =>
        this.item(`🔢 ${v.name} = ${v.v}`, false, () => void 0, [
          h('button', { type: 'button', class: 'icon', title: 'Eliminar variable', on: { click: () => removeVariable(s, v.id) } }, '×'),
        ]))),
      this.section('sonidos', 'Sonidos', () => void this.addSound(), doc.sounds.map((x) => this.item(`🔊 ${x.name}`, false, () => void 0))),
      this.section('pistas', 'Pistas de audio', null, shownTracks(doc).map((t) => this.item(`🎚 ${t.name}`, false, () => this.openProject()))),
      this.section('objetos', 'Objetos', () => this.hooks.newObject(), layout.objects
        .filter((o) => o.tp === undefined || o.tp === null || o.tp === o.id)
        .map((o) => {
          const row = this.item(o.name, s.selection.has(o.id), () => s.select([o.id]));
          row.draggable = true;
          row.dataset.type = o.name;
          row.addEventListener('dragstart', (e) => e.dataTransfer?.setData(TYPE_DRAG, String(o.id)));
          return row;
        })));
  }

  private addMenu(): void {
    let id = 0;
    this.s.step((doc) => void (id = newMenu(doc)));
    this.s.openTab('menu', id);
  }

  // The project's properties in the inspector (where the audio tracks are edited too).
  private openProject(): void {
    this.s.projectSelected = true;
    this.s.selection.clear();
    this.s.emit('selection');
  }

  private async newVariable(): Promise<void> {
    const name = h('input', { type: 'text', value: `var${this.s.doc.vars.length + 1}`, 'aria-label': 'Nombre' });
    const type = h('select', { 'aria-label': 'Tipo' }, h('option', { value: 'number' }, 'Número'), h('option', { value: 'text' }, 'Texto'), h('option', { value: 'bool' }, 'Booleano'));
    const value = h('input', { type: 'text', value: '0', 'aria-label': 'Valor inicial' });
    const body = h('div', { class: 'form' }, h('label', { class: 'field' }, h('span', {}, 'Nombre'), name),
      h('label', { class: 'field' }, h('span', {}, 'Tipo'), type), h('label', { class: 'field' }, h('span', {}, 'Valor inicial'), value));
    const ok = await dialog('Nueva variable', body, [{ label: 'Crear', value: true, kind: 'primary' }, { label: 'Cancelar', value: false }]);
    if (ok) addVariable(this.s, name.value, type.value as VarType, value.value);
  }

  private async addSound(): Promise<void> {
    const file = await pickFile(AUDIO_ACCEPT);
    if (!file) return;
    const refused = pickedFileTooLarge(file, AUDIO_ACCEPT);
    if (refused) return alertText(refused);
    const d = await new Promise<string>((resolve, reject) => {
      const r = new FileReader();
      r.onload = () => resolve(String(r.result));
      r.onerror = () => reject(r.error);
      r.readAsDataURL(file);
    });
    const name = file.name.replace(/\.[^.]*$/, '') || 'sonido';
    this.s.step((doc) => void doc.sounds.push({ id: allocId(doc), name, d }));
  }
}

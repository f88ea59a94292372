// The start screen: create a project, open a file, Workspace and the projects kept in this
// browser.
import { createEmptyProject, createStarterProject } from '../../doc';
import { prepareForOpen } from '../../doc';
import type { Project } from '../../doc';
import { normaliseSteps } from '../rules';
import { listStore, loadStored, removeStored } from '../model/local_store';
import { alertText, confirmHtml, dialog } from './dialog';
import { $, clear, h } from './dom';
import { escapeHtml } from '../../../common/escape';
import { translateError } from '../../doc';

export interface StartActions {
  open(doc: Project): void;
  browse(): void;
  settings(): void;
}

const when = (ms: number) => (ms ? new Date(ms).toLocaleString() : '');

export class StartScreen {
  readonly el = $('start');
  private readonly list: HTMLElement;
  private readonly nameField: HTMLInputElement;

  constructor(private readonly actions: StartActions) {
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
    const enter = () => alertText('VORAN Workspace todavía no está disponible en esta versión del Engine.');
    return h('section', { class: 'card' },
      h('h2', {}, 'VORAN Workspace'),
      h('p', { class: 'muted' }, 'Colabora con tu equipo en salas compartidas. No necesitas un proyecto para entrar.'),
      h('button', { type: 'button', on: { click: () => void enter() } }, 'Entrar a Workspace →'));
  }

  private recent(): HTMLElement {
    return h('section', { class: 'card wide' }, h('h2', {}, 'Proyectos recientes'), this.list);
  }

  /** The Local Project Store list (web-page mode). */
  refresh(): void {
    const entries = listStore(localStorage);
    if (!entries.length) return void clear(this.list, h('p', { class: 'muted' }, 'Todavía no hay proyectos guardados en este equipo.'));
    const head = h('div', { class: 'recent-head' },
      h('h3', {}, `Proyectos guardados (${entries.length})`),
      h('button', { type: 'button', class: 'small', on: { click: () => void this.removeAll(entries.map((e) => e.key)) } }, 'Borrar todos'));
    const rows = entries.map((e) =>
      h('div', { class: 'recent-row' },
        h('button', { type: 'button', class: 'recent-open', on: { click: () => void this.openStored(e.key) } },
          h('b', {}, e.name), h('span', { class: 'muted' }, when(e.updated))),
        h('button', { type: 'button', class: 'icon', title: 'Borrar proyecto', on: { click: () => void this.remove(e.key, e.name) } }, '🗑')));
    clear(this.list, head, ...rows);
  }

  private async openStored(key: string): Promise<void> {
    const data = loadStored(localStorage, key);
    try {
      if (!data) throw new Error('no se encontró el proyecto');
      // Drafts from this computer skip the safety review.
      this.actions.open(prepareForOpen(data, key, normaliseSteps));
    } catch (e) {
      await alertText(translateError(e, 'No se pudo abrir el proyecto').full);
    }
  }

  private async remove(key: string, name: string): Promise<void> {
    const ok = await confirmHtml(`¿Borrar el proyecto <b>«${escapeHtml(name)}»</b>? Esta acción no se puede deshacer (exporta antes si quieres una copia).`, 'Borrar');
    if (!ok) return;
    removeStored(localStorage, [key]);
    this.refresh();
  }

  private async removeAll(keys: string[]): Promise<void> {
    const ok = await confirmHtml(`¿Borrar <b>TODOS</b> los proyectos guardados solo en este equipo (${keys.length})? No se puede deshacer.`, 'Borrar todos');
    if (!ok) return;
    removeStored(localStorage, keys);
    this.refresh();
  }
}

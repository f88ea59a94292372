// The "VORAN Workspace" screen, reached from the start screen without a project open: host a live
// session with a project picked here (a recent one, a new empty project or the starter game), the
// relay address and "Conexión entre equipos", and how teammates join from VORAN Mobile.

import { storageGet, storageRemove, storageSet } from '../../../common/storage';
import { RELAY_URL_KEY, chooseRelayAddress, hostAddressRules, normaliseRelayAddress } from '../../../common/workspace/relay_address';
import type { ProjectFile, ProjectStore, StoredEntry } from '../../bridge';
import { $, clear, h } from './dom';
import { thumbSlot, when } from './start_screen';
import { iceDialog } from './workspace_direct';

/** What to open before hosting. */
export type HostPick =
  | { kind: 'empty'; name: string }
  | { kind: 'starter'; name: string }
  | { kind: 'stored'; key: string }
  | { kind: 'file'; path: string };

export interface RecentProject {
  /** Key of the thumbnail in the project store. */
  thumb: string;
  name: string;
  detail: string;
  pick: HostPick;
}

export interface WorkspaceHomeActions {
  back(): void;
  /** Opens the pick in the editor and starts hosting on the relay address `url`. */
  host(pick: HostPick, url: string): Promise<void>;
  /** The recent projects, as the start screen lists them. */
  recent(): Promise<RecentProject[]>;
}

/** The start screen's list in the browser: the projects kept in this browser. */
export const storedProjects = (entries: StoredEntry[]): RecentProject[] =>
  entries.map((e) => ({ thumb: e.key, name: e.name, detail: when(e.updated), pick: { kind: 'stored', key: e.key } }));

/** Inside the launcher: the project files, then the copies kept only in this browser. */
export const launcherProjects = (files: ProjectFile[], localOnly: StoredEntry[]): RecentProject[] => [
  ...files.map((f): RecentProject => ({ thumb: f.path, name: f.name, detail: `${when(f.mtime)} · ${f.dir}`, pick: { kind: 'file', path: f.path } })),
  ...storedProjects(localOnly),
];

const RELAY_SAVED = 'Dirección del relay guardada';

/**
 * The screen is drawn only while shown: its fields share labels with the start screen's, and
 * hidden copies would be found by name too.
 */
export class WorkspaceHome {
  readonly el = $('workspace-home');
  private nameField = h('input');
  private relayField = h('input');
  private relayMessage = h('p');
  private list = h('div');
  // Only the latest list drawn: an older answer arriving late is dropped.
  private generation = 0;
  // A second click while a project is still opening would open (and host) it twice.
  private opening = false;

  constructor(private readonly actions: WorkspaceHomeActions, private readonly store: ProjectStore) {}

  get shown(): boolean {
    return !this.el.hidden;
  }

  show(): void {
    this.nameField = h('input', { id: 'wsh-name', type: 'text', value: 'Mi juego', 'aria-label': 'Nombre del proyecto' });
    this.relayField = h('input', { id: 'wsh-relay', type: 'text', spellcheck: 'false', autocapitalize: 'off', 'aria-label': 'Dirección del relay',
      value: chooseRelayAddress(null, storageGet(RELAY_URL_KEY), () => storageRemove(RELAY_URL_KEY)),
      on: { input: () => this.say('', false) } });
    this.relayMessage = h('p', { class: 'ws-error', id: 'wsh-relay-message', role: 'status' });
    this.list = h('div', { id: 'wsh-recent', class: 'recent' });
    clear(this.el, this.header(),
      h('div', { class: 'start-grid' }, this.hostCard(), this.connectionCard(), this.joinCard()),
      h('section', { class: 'card wide' }, h('h2', {}, 'Alojar un proyecto reciente'), this.list));
    this.el.hidden = false;
    this.refresh();
    $('wsh-back').focus();
  }

  hide(): void {
    this.el.hidden = true;
    this.generation++;
    clear(this.el);
  }

  refresh(): void {
    const mine = ++this.generation;
    void this.actions.recent().then((projects) => {
      if (mine === this.generation) this.drawRecent(projects);
    }, () => {
      if (mine === this.generation) clear(this.list, h('p', { class: 'muted' }, 'No se pudo leer la lista de proyectos.'));
    });
  }

  private header(): HTMLElement {
    return h('header', { class: 'start-head' },
      h('button', { type: 'button', id: 'wsh-back', class: 'ghost', on: { click: () => this.actions.back() } }, '← Volver'),
      h('div', { class: 'mark', 'aria-hidden': 'true' }, 'V'),
      h('div', {}, h('h1', {}, 'VORAN Workspace'), h('p', { class: 'muted' }, 'Trabaja en vivo con tu equipo sobre un mismo proyecto.')));
  }

  private hostCard(): HTMLElement {
    const host = (pick: HostPick) => this.host(pick);
    const name = () => this.nameField.value.trim() || 'Sin nombre';
    return h('section', { class: 'card' },
      h('h2', {}, 'Alojar una sesión en vivo'),
      h('p', { class: 'muted' }, 'Tu equipo abre el proyecto que elijas y lo edita contigo en vivo. Elige un proyecto reciente (abajo) o empieza uno nuevo:'),
      h('label', { class: 'field' }, h('span', {}, 'Nombre del proyecto'), this.nameField),
      h('div', { class: 'row' },
        h('button', { type: 'button', class: 'primary', id: 'wsh-host-empty', on: { click: () => host({ kind: 'empty', name: name() }) } }, '＋ Proyecto vacío'),
        h('button', { type: 'button', id: 'wsh-host-starter', on: { click: () => host({ kind: 'starter', name: name() }) } }, 'Juego inicial')),
      h('p', { class: 'note' }, 'El proyecto se abre en el editor con la sesión ya abierta: verás la clave de 6 cifras para tu equipo.'));
  }

  private connectionCard(): HTMLElement {
    return h('section', { class: 'card' },
      h('h2', {}, 'Conexión'),
      h('p', { class: 'muted' }, 'El relay reúne al Host y a su equipo. Escribe su dirección (ws:// o wss://).'),
      h('label', { class: 'field' }, h('span', {}, 'Relay'), this.relayField),
      h('div', { class: 'row' },
        h('button', { type: 'button', id: 'wsh-relay-save', on: { click: () => this.saveRelay() } }, 'Guardar'),
        h('button', { type: 'button', id: 'wsh-ice', on: { click: () => iceDialog() } }, 'Conexión entre equipos')),
      this.relayMessage,
      h('p', { class: 'note' }, '«Conexión entre equipos»: servidores TURN para conexiones directas y Stream Play cuando tus equipos están en redes distintas.'));
  }

  private joinCard(): HTMLElement {
    return h('section', { class: 'card' },
      h('h2', {}, 'Cómo entra tu equipo'),
      h('ol', { class: 'wsh-steps' },
        h('li', {}, 'Aloja la sesión aquí: el panel «Workspace en vivo» muestra la clave de 6 cifras.'),
        h('li', {}, 'En VORAN Mobile tu compañero toca «⇄ Sync con el Host», escribe su nombre, la dirección del relay (en «Cambiar servidor») y la clave en «Unirse con clave de sesión», y pulsa «Conectar».'),
        h('li', {}, 'Tú validas su acceso en «Esperando validación» eligiendo su rol.')),
      h('p', { class: 'muted' }, 'Sin relay: en VORAN Mobile abre «Conexión directa (sin servidor)» y te manda su código; pégalo en «Conexión directa (sin relay)» del panel.'),
      h('p', { class: 'muted' }, 'Salas permanentes: se entran desde VORAN Mobile en «Entrar a una sala» con el código de sala de 6 cifras; no necesitan un Host conectado.'));
  }

  private drawRecent(projects: RecentProject[]): void {
    if (!projects.length) return void clear(this.list, h('p', { class: 'muted' }, 'Todavía no hay proyectos guardados en este equipo.'));
    clear(this.list, ...projects.map((p) => h('div', { class: 'recent-row' },
      thumbSlot(this.store, p.thumb),
      h('button', { type: 'button', class: 'recent-open', title: `Alojar «${p.name}»`, on: { click: () => this.host(p.pick) } },
        h('b', {}, p.name), h('span', { class: 'muted' }, p.detail)),
      h('button', { type: 'button', class: 'small', on: { click: () => this.host(p.pick) } }, 'Alojar'))));
  }

  /** The relay address checked and saved; null (with the reason shown) when it is not valid. */
  private relayAddress(): string | null {
    const r = normaliseRelayAddress(this.relayField.value, hostAddressRules(location.protocol));
    if (!r.ok) {
      this.say(r.error, true);
      this.relayField.focus();
      return null;
    }
    storageSet(RELAY_URL_KEY, r.url);
    this.relayField.value = r.url;
    return r.url;
  }

  private saveRelay(): void {
    if (this.relayAddress()) this.say(RELAY_SAVED, false);
  }

  private host(pick: HostPick): void {
    if (this.opening) return;
    const url = this.relayAddress();
    if (!url) return;
    this.opening = true;
    void this.actions.host(pick, url).finally(() => (this.opening = false));
  }

  private say(text: string, bad: boolean): void {
    this.relayMessage.textContent = text;
    this.relayMessage.classList.toggle('ws-error', bad);
    this.relayMessage.classList.toggle('ws-ok', !bad);
  }
}

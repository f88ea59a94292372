// The editor inside VORAN Launcher: the timers (window title every 700 ms, autosave check every
// 15 s), the page hooks the launcher and the menus call (`__vlClose`, `vlSaveAs`, `vlSetAuto`,
// `vlAutoMin`), F5 / F6, and opening project files through the launcher's dialogs.
import {
  AUTOSAVE_CHECK_MS,
  autoMinutes,
  autosaveStep,
  BRIDGE_MSG,
  isGuest,
  openFromDialog,
  openPath,
  replayKey,
  vlRequest,
  type BridgeTransport,
  type LauncherPersistence,
  type OpenDeps,
  type ProjectStore,
} from '../bridge';
import { prepareForOpen, translateError, type Project } from '../doc';
import { escapeHtml } from '../../common/escape';
import { reviewAccepted } from './open_file';
import { playFromEditor } from './play';
import { normaliseSteps } from './rules';
import { alertText, dialog } from './views/dialog';
import { toast } from './views/status';

export const AUTOSAVE_KEY = 'voran_autosave_min';
export const TITLE_EVERY_MS = 700;

declare global {
  interface Window {
    __vlClose?: () => void;
    vlSaveAs?: () => Promise<boolean>;
    vlSetAuto?: (n: number) => void;
    vlAutoMin?: () => number;
  }
}

/** What the launcher mode needs from the editor application. */
export interface LauncherHost {
  readonly persistence: LauncherPersistence;
  readonly store: ProjectStore;
  /** The project the editor shows, or null on the start screen. */
  shown(): Project | null;
  startShown(): boolean;
  playingHere(): boolean;
  open(doc: Project): void;
  say(text: string): void;
  /** Cancels the pending local save and writes the local copy now. */
  flush(): void;
  refreshList(): void;
}

export const autosaveMinutes = () => autoMinutes(localStorage.getItem(AUTOSAVE_KEY));

export function setAutosaveMinutes(n: number): string {
  const m = Number.isFinite(n) ? Math.max(0, n) : 0;
  localStorage.setItem(AUTOSAVE_KEY, String(m));
  return m > 0 ? `Guardado automático cada ${m} min` : 'Guardado automático desactivado';
}

const localTime = (ms: number) => new Date(ms).toLocaleString();

export class LauncherMode {
  private readonly timers: number[] = [];

  constructor(private readonly host: LauncherHost, readonly transport: BridgeTransport) {}

  start(): void {
    const p = this.host.persistence;
    window.addEventListener('keydown', (e) => this.key(e));
    window.addEventListener('focus', () => {
      if (this.host.startShown()) this.host.refreshList();
    });
    window.__vlClose = () => this.close();
    window.vlSaveAs = () => p.saveAs();
    window.vlSetAuto = (n) => this.host.say(setAutosaveMinutes(n));
    window.vlAutoMin = autosaveMinutes;
    this.timers.push(window.setInterval(() => void this.autosave(), AUTOSAVE_CHECK_MS));
    this.timers.push(window.setInterval(() => this.sendTitle(), TITLE_EVERY_MS));
    this.host.refreshList();
    this.sendTitle();
  }

  /** Posts the window title when it changed (failures are ignored). */
  sendTitle(): void {
    const b = this.host.persistence.binding;
    const title = this.host.persistence.title();
    if (title === b.t) return;
    b.t = title;
    void vlRequest(this.transport, '/__vl/title', {}, title).catch(() => {});
  }

  private async autosave(): Promise<void> {
    const doc = this.host.shown();
    const p = this.host.persistence;
    const step = autosaveStep({
      binding: p.binding,
      project: doc ? { pid: doc.pid, guest: isGuest(doc) } : null,
      minutes: autosaveMinutes(),
      now: Date.now(),
      paused: this.host.startShown() || this.host.playingHere(),
    });
    if (step === 'save') await p.saveFile('auto');
    else if (step === 'remind') {
      p.binding.nag = 1;
      toast(BRIDGE_MSG.reminder);
    }
  }

  // F5 replays the last play, F6 debugs it here; only while the editor shows a project.
  private key(e: KeyboardEvent): void {
    const key = replayKey(e);
    if (!key || !this.host.shown()) return;
    e.preventDefault();
    playFromEditor(key === 'F5' ? 'replay' : 'debug');
  }

  /** The launcher is closing the window: keep the draft, then tell it to go ahead. */
  close(): void {
    try {
      window.dispatchEvent(new Event('beforeunload'));
    } catch {
      /* a collaboration handler failing must not keep the window open */
    }
    if (this.host.shown()) this.host.flush();
    void fetch('/__vl/closed', { method: 'POST', headers: { 'x-vl': this.transport.session.tok }, keepalive: true }).catch(() => {});
  }

  /** Back to the start screen: a dirty bound project is saved to its file first. */
  async beforeBack(): Promise<void> {
    const p = this.host.persistence;
    if (p.binding.file !== null && p.dirty()) await p.saveFile('quiet');
  }

  private openDeps(): OpenDeps {
    const p = this.host.persistence;
    return {
      transport: this.transport,
      store: this.host.store,
      binding: p.binding,
      now: () => Date.now(),
      alert: alertText,
      askDraft: async (html) => {
        const v = await dialog('', html, [
          { label: 'Recuperar borrador', value: true, kind: 'primary' },
          { label: 'Usar el archivo', value: false },
        ]);
        return v === true;
      },
      review: reviewAccepted,
      translate: (e, context) => translateError(e, context).full,
      escapeHtml,
      localTime,
      prepare: (data) => prepareForOpen(data, undefined, normaliseSteps),
      show: (doc) => this.host.open(doc),
      status: (t) => this.host.say(t),
      updateTitle: () => this.sendTitle(),
    };
  }

  openPath(path: string, copy = false): Promise<boolean> {
    return openPath(this.openDeps(), path, copy);
  }

  openDialog(): Promise<boolean> {
    return openFromDialog(this.openDeps());
  }
}

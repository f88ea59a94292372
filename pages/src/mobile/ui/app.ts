// The Mobile page's controller: device settings, the project store, the project being edited,
// saving, the registry's upkeep and which screen is visible.

import { translateError, type Project } from '../../engine/doc/index';
import { RevisionKeeper, upkeepRegistry } from '../model/registry';
import type { Author } from '../model/journal';
import { openProjectStore, type ProjectStore } from '../store/project_store';
import { Saver } from '../store/saver';
import { displayName, ensureUid, fontSize, loadSettings, saveSettings, type Settings } from '../store/settings';
import { toast } from './dom';

export type Screen = 'home' | 'workspace' | 'sprite' | 'particles' | 'menu' | 'sync' | 'zozu' | 'board';

export class App {
  settings: Settings = loadSettings();
  store!: ProjectStore;
  doc: Project | null = null;
  /** The project belongs to a Host and lives only in memory. */
  host = false;
  readonly keeper = new RevisionKeeper();
  readonly saver: Saver;
  status = '';
  private statusListeners = new Set<(t: string) => void>();
  private screens = new Map<Screen, (arg?: unknown) => Node>();
  readonly root: HTMLElement;

  constructor(root: HTMLElement) {
    this.root = root;
    this.saver = new Saver({
      write: (rec) => this.store.put(rec),
      status: (t) => this.setStatus(t),
      notice: (t) => toast(t, 6000),
    });
  }

  async start(): Promise<void> {
    this.applySettings();
    this.store = await openProjectStore();
  }

  register(name: Screen, render: (arg?: unknown) => Node): void {
    this.screens.set(name, render);
  }

  /** Shows one screen; a failure to build it leaves a message instead of a blank page. */
  show(name: Screen, arg?: unknown): void {
    const render = this.screens.get(name)!;
    if (name === 'workspace') this.recordRevisions();
    let node: Node;
    try {
      node = render(arg);
    } catch (err) {
      toast(translateError(err, 'No se pudo mostrar la pantalla').t, 6000);
      if (name === 'home') throw err;
      return this.show('home');
    }
    this.root.dataset.screen = name;
    this.root.dataset.arg = arg === undefined || arg === null ? '' : String(arg);
    this.root.replaceChildren(node);
    window.scrollTo(0, 0);
  }

  me(): Author {
    return { id: ensureUid(this.settings), name: displayName(this.settings) };
  }

  setStatus(t: string): void {
    this.status = t;
    for (const fn of this.statusListeners) fn(t);
  }

  onStatus(fn: (t: string) => void): () => void {
    this.statusListeners.add(fn);
    fn(this.status);
    return () => this.statusListeners.delete(fn);
  }

  /** Makes a project current (already normalised) and shows its workspace (or `screen`: a board). */
  open(doc: Project, host = false, screen: Screen = 'workspace', arg: unknown = 'objects'): void {
    void this.saver.flush();
    this.doc = doc;
    this.host = host;
    this.keeper.prime(doc);
    this.saver.attach(doc, host);
    if (!host) this.setStatus('');
    this.show(screen, arg);
  }

  /** After every edit: registry upkeep and the delayed save. */
  changed(): void {
    if (!this.doc) return;
    try {
      upkeepRegistry(this.doc);
    } catch (err) {
      toast(translateError(err, 'No se pudo actualizar la biblioteca').t);
    }
    this.saver.changed();
  }

  /**
   * New revisions of the animations changed since the last time the workspace was shown: one
   * visit to an editor is one revision, not every stroke.
   */
  recordRevisions(): void {
    if (!this.doc) return;
    try {
      if (this.keeper.afterEdit(this.doc, this.me()).length) this.saver.changed();
    } catch (err) {
      toast(translateError(err, 'No se pudo actualizar la biblioteca').t);
    }
  }

  async close(screen: Screen = 'home'): Promise<void> {
    await this.saver.flush();
    this.doc = null;
    this.saver.attach(null);
    // No project, no save status: a Host's "En línea" line must not outlive its session.
    this.setStatus('');
    this.show(screen);
  }

  updateSettings(change: Partial<Settings>): void {
    Object.assign(this.settings, change);
    saveSettings(this.settings);
    this.applySettings();
  }

  applySettings(): void {
    const html = document.documentElement;
    const s = this.settings;
    const dark = s.theme === 'dark' || (s.theme === '' && !matchMedia('(prefers-color-scheme: light)').matches);
    html.dataset.theme = dark ? 'dark' : 'light';
    html.style.fontSize = fontSize(s) ? `${fontSize(s)}px` : '';
    html.classList.toggle('no-anim', !s.anim);
    html.classList.toggle('lefty', s.lefty);
    html.classList.toggle('show-touches', s.touches);
  }
}

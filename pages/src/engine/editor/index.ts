// The editor part of the Engine page: the start screen and the editor screen over one session.
import './begin';
import { UncaughtReporter, createEmptyProject, createStarterProject, type Project } from '../doc';
import { pageParts } from '../page_parts';
import { Session } from './model/session';
import { importProjectFile, importProjectText, pickFile, PROJECT_ACCEPT } from './open_file';
import { editorRules } from './rules';
import { webPersistence } from './web_persistence';
import { blobBodyFetch, detectLauncher, indexedDbStore, isGuest, launcherPersistence, listFiles, projectList, ProjectStore, type BridgeTransport } from '../bridge';
import { LauncherMode, autosaveMinutes, setAutosaveMinutes } from './launcher_mode';
import { autosaveSection } from './views/autosave_settings';
import { ProjectListView } from './views/project_list_view';
import { Thumbnails } from './views/thumbnail';
import { confirmHtml, closeAllDialogs, closeTopDialog } from './views/dialog';
import { $ } from './views/dom';
import { EditorScreen } from './views/editor_screen';
import { playing, runState, stopPlaying } from './play';
import { settingsDialog, settingsSections } from './views/dialogs';
import { StartScreen } from './views/start_screen';
import { toast } from './views/status';
import { applyViewChoices } from './views/view_menu';
import { attachWorkspace, hostLive } from './views/workspace_panel';
import { WorkspaceHome, launcherProjects, storedProjects, type HostPick, type RecentProject } from './views/workspace_home';

declare global {
  interface Window {
    /** The run state of the game played in the editor window, or null (tests, debugging). */
    vRun: unknown;
    /** The editor's session (tests, benchmarks). */
    vEd: EditorApp;
  }
}

class EditorApp {
  session: Session | null = null;
  screen: EditorScreen | null = null;
  readonly store = new ProjectStore({ kv: localStorage, idb: indexedDbStore(), now: () => Date.now(), say: (t) => this.say(t) });
  private readonly thumbnails = new Thumbnails(this.store);
  readonly persistence = launcherPersistence(
    webPersistence(this.store, (t) => this.say(t), {
      fileOf: (doc) => this.persistence.fileOf(doc),
      thumbnail: (doc, force) => this.thumbnail(doc, force),
    }),
    {
      now: () => Date.now(),
      say: (t) => this.say(t),
      toast: (t) => toast(t),
      thumbnail: (doc, force) => this.thumbnail(doc, force),
      titleChanged: () => this.launcher?.sendTitle(),
    },
  );
  private readonly uncaught = new UncaughtReporter();
  private readonly startScreen = new StartScreen({
    open: (doc) => this.open(doc),
    browse: () => void this.browse(),
    settings: () => settingsDialog(null),
    workspace: () => this.showWorkspaceHome(),
  }, this.store);
  private readonly workspaceHome = new WorkspaceHome({
    back: () => this.leaveWorkspaceHome(),
    host: (pick, url) => this.hostProject(pick, url),
    recent: () => this.recentProjects(),
  }, this.store);
  /** Set once VORAN Launcher answered: real project files, autosave, window title. */
  launcher: LauncherMode | null = null;

  private thumbnail(doc: Project, force: boolean): void {
    this.thumbnails.refresh(doc, force, this.persistence.fileOf(doc), isGuest(doc));
  }

  say(text: string): void {
    if (this.screen) this.screen.say(text);
    else toast(text);
  }

  start(): void {
    applyViewChoices();
    this.startScreen.show();
    window.addEventListener('keydown', (e) => {
      if (this.screen) return this.screen.key(e);
      // The start screen's dialogs (backups, draft question, deleting) close with Esc too, and
      // then the Workspace screen, like a dialog.
      if (e.key !== 'Escape') return;
      if (closeTopDialog()) e.preventDefault();
      else if (this.workspaceHome.shown) {
        e.preventDefault();
        this.leaveWorkspaceHome();
      }
    });
    window.addEventListener('pagehide', () => this.flush());
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') this.flush();
    });
    Object.defineProperty(window, 'vRun', { configurable: true, get: runState });
    // Uncaught errors of the editor (not of a game being played) reach the status line.
    const report = (err: unknown) => {
      if (playing()) return;
      const text = this.uncaught.report(err);
      if (text) this.say(text);
    };
    window.addEventListener('error', (e) => report(e.error ?? e.message));
    window.addEventListener('unhandledrejection', (e) => report(e.reason));
    this.persistence.refreshTitle(null);
    void this.detectLauncher();
  }

  // Inside VORAN Launcher "Guardar" writes real project files; a page framed by another site
  // never talks to the launcher.
  private async detectLauncher(): Promise<void> {
    const found = await detectLauncher({
      href: location.href,
      isTopLevel: window.top === window.self,
      isGamePage: false,
      fetch: (url, init) => fetch(url, init),
    });
    if (!found.session) return;
    const transport: BridgeTransport = { session: found.session, fetch: blobBodyFetch((url, init) => fetch(url, init)) };
    this.persistence.attach(transport);
    this.startLauncher(transport);
  }

  private startLauncher(transport: BridgeTransport): void {
    const launcher = new LauncherMode({
      persistence: this.persistence,
      store: this.store,
      shown: () => this.session?.doc ?? null,
      startShown: () => this.startScreen.shown || this.workspaceHome.shown,
      playingHere: playing,
      open: (doc) => this.open(doc),
      say: (t) => this.say(t),
      flush: () => this.flush(),
      refreshList: () => (this.workspaceHome.shown ? this.workspaceHome.refresh() : this.startScreen.refresh()),
    }, transport);
    this.launcher = launcher;
    const list = new ProjectListView(transport, this.store, {
      openPath: (path, copy) => void launcher.openPath(path, copy),
      openStored: (key) => void this.startScreen.openStored(key),
      removeAll: (keys) => void this.startScreen.removeAll(keys),
      say: (t) => this.say(t),
    });
    settingsSections.push(() => autosaveSection(autosaveMinutes, (n) => this.say(setAutosaveMinutes(n))));
    this.startScreen.useLauncherList((el) => void list.render(el));
    launcher.start();
  }



  private showWorkspaceHome(): void {
    this.startScreen.hide();
    this.workspaceHome.show();
  }

  private leaveWorkspaceHome(): void {
    this.workspaceHome.hide();
    this.startScreen.show();
  }

  /** The same projects the start screen lists, in the browser or inside the launcher. */
  private async recentProjects(): Promise<RecentProject[]> {
    if (!this.launcher) return storedProjects(this.store.entries());
    const model = projectList(await listFiles(this.launcher.transport), this.store.entries());
    return launcherProjects(model.files, model.localOnly);
  }

  /** Opens the chosen project in the editor, then hosts it; nothing is hosted when it did not open. */
  private async hostProject(pick: HostPick, url: string): Promise<void> {
    const before = this.session;
    if (pick.kind === 'empty') this.open(createEmptyProject(pick.name));
    else if (pick.kind === 'starter') this.open(createStarterProject(pick.name));
    else if (pick.kind === 'stored') await this.startScreen.openStored(pick.key);
    else if (this.launcher) await this.launcher.openPath(pick.path);
    if (this.session && this.session !== before) hostLive(url);
  }

  private flush(): void {
    if (this.session) this.persistence.flush(this.session.doc);
  }

  /** Makes the document current: a new session with one layout tab and an empty history. */
  open(doc: Project): void {
    closeAllDialogs();
    this.screen?.destroy();
    this.session = new Session(doc, this.persistence, (t) => this.say(t), editorRules);
    this.startScreen.hide();
    this.workspaceHome.hide();
    $('editor').hidden = false;
    this.screen = new EditorScreen(this.session, {
      back: () => void this.back(),
      launcher: () => this.persistence.transport,
      saveAs: this.launcher ? () => void this.persistence.saveAs() : undefined,
    });
    attachWorkspace(this.session);
    this.persistence.refreshTitle(doc);
  }

  private async browse(): Promise<void> {
    if (this.launcher) return void (await this.launcher.openDialog());
    const file = await pickFile(PROJECT_ACCEPT);
    if (file) await this.openFile(file);
  }

  /** A project file picked by the user: limits, parsing, safety review, then open. */
  async openFile(file: File): Promise<boolean> {
    const doc = await importProjectFile(file);
    if (doc) this.open(doc);
    return !!doc;
  }

  /** The same for a file's text already read (the benchmark opens projects this way). */
  async openText(text: string): Promise<boolean> {
    const doc = await importProjectText(text);
    if (doc) this.open(doc);
    return !!doc;
  }

  /** "←": a local save first; when it fails the user decides. Inside the launcher the user
   * confirms first and a dirty project file is saved before. */
  async back(): Promise<void> {
    if (!this.session) return;
    if (this.launcher) {
      const leave = await confirmHtml('<b>¿Estás seguro que deseas salir?</b><br>Los cambios se guardarán y volverás al menú.', 'Salir', 'primary');
      if (!leave || !this.session) return;
      stopPlaying();
      await this.launcher.beforeBack();
      if (!this.session) return;
    }
    stopPlaying();
    if (!this.session.flush()) {
      const leave = await confirmHtml('No se pudo guardar el proyecto en este equipo. ¿Salir de todas formas? (usa «Exportar» antes para no perder nada)', 'Salir');
      if (!leave) return;
    }
    this.screen?.destroy();
    this.screen = null;
    this.session = null;
    this.persistence.closed();
    attachWorkspace(null);
    $('editor').hidden = true;
    this.persistence.refreshTitle(null);
    this.startScreen.show();
  }
}

const app = new EditorApp();
window.vEd = app;
pageParts.editor = app;
/*! @/ED:home */

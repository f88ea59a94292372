// Puts the File Binding behind the editor's persistence interface. Until the launcher answered
// the hello probe (and always in web-page mode) every call goes to the web-page implementation
// unchanged; once a Bridge Session exists the binding counts edits, the local copy carries the
// bound file's path, and "Guardar" writes the project's .vrn file through the launcher.
import { serialise, type Project } from '../doc';
import { isDirty, newBinding, noteEdit, resetBinding, windowTitle, type FileBinding } from './binding';
import type { BridgeTransport } from './request';
import { saveProject, saveProjectAs, type SaveContext, type SaveMode } from './save';

// The editor's persistence interface, restated here so the bridge does not reach into the editor
// (which imports the bridge); the editor's own type is structurally the same.
export interface Persistence {
  edited(doc: Project): void;
  opened(doc: Project): void;
  flush(doc: Project | null): boolean;
  save(doc: Project): void;
  refreshTitle(doc: Project | null): void;
}

// Documents received from a shared session carry the page flag `_guest` and are never written here.
export const isGuest = (doc: Project) => !!(doc as Project & { _guest?: unknown })._guest;

export interface LauncherPersistence extends Persistence {
  readonly binding: FileBinding;
  readonly transport: BridgeTransport | null;
  attach(transport: BridgeTransport): void;
  /** The bound file of this document, when it is the bound project (the local copy carries it). */
  fileOf(doc: Project): string | null;
  /** The project shown in the editor, or null (start screen). */
  current(): Project | null;
  closed(): void;
  saveFile(mode: SaveMode): Promise<boolean>;
  saveAs(): Promise<boolean>;
  dirty(): boolean;
  /** The window title for the launcher. */
  title(): string;
}

export interface LauncherPersistenceDeps {
  now(): number;
  say(text: string): void;
  toast(text: string): void;
  /** Redraws the project's thumbnail (forced: even when drawn moments ago). */
  thumbnail(doc: Project, force: boolean): void;
  /** Brings the launcher's window title up to date at once. */
  titleChanged(): void;
}

export function launcherPersistence(web: Persistence, deps: LauncherPersistenceDeps): LauncherPersistence {
  const binding = newBinding(deps.now());
  let transport: BridgeTransport | null = null;
  let current: Project | null = null;
  const project = () => (current ? { pid: current.pid, guest: isGuest(current), name: current.name } : null);
  const context = (t: BridgeTransport): SaveContext => ({
    transport: t,
    binding,
    now: deps.now,
    project,
    serialise: () => serialise(current),
    writeStore: () => void (current && web.flush(current)),
    refreshThumbnail: () => void (current && deps.thumbnail(current, true)),
    status: deps.say,
    toast: deps.toast,
    updateTitle: () => {
      web.refreshTitle(current);
      deps.titleChanged();
    },
  });
  const self: LauncherPersistence = {
    binding,
    get transport() {
      return transport;
    },
    attach(t) {
      transport = t;
    },
    fileOf: (doc) => (transport && doc.pid === binding.pid ? binding.file : null),
    current: () => current,
    closed() {
      current = null;
    },
    edited(doc) {
      current = doc;
      noteEdit(binding, project());
      web.edited(doc);
    },
    opened(doc) {
      current = doc;
      resetBinding(binding, doc.pid, deps.now());
      web.opened(doc);
    },
    flush: (doc) => web.flush(doc),
    save(doc) {
      current = doc;
      if (!transport || isGuest(doc)) return web.save(doc);
      void self.saveFile('manual');
    },
    saveFile: (mode) => (transport ? saveProject(context(transport), mode) : Promise.resolve(false)),
    saveAs: () => (transport ? saveProjectAs(context(transport)) : Promise.resolve(false)),
    dirty: () => isDirty(binding, project()),
    title: () => windowTitle(current, isDirty(binding, project())),
    refreshTitle: (doc) => web.refreshTitle(doc),
  };
  return self;
}

// Puts the File Binding behind the editor's persistence interface. Until the launcher answered
// the hello probe (and always in web-page mode) every call goes to the web-page implementation
// unchanged; once a Bridge Session exists the binding counts edits and "Guardar" writes the
// project's .vrn file through the launcher.
import { serialise, type Project } from '../doc';
import { newBinding, noteEdit, resetBinding, type FileBinding } from './binding';
import type { BridgeTransport } from './request';
import { saveProject, saveProjectAs, type SaveContext } from './save';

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
const isGuest = (doc: Project) => !!(doc as Project & { _guest?: unknown })._guest;

export interface LauncherPersistence extends Persistence {
  readonly binding: FileBinding;
  attach(transport: BridgeTransport): void;
  readonly transport: BridgeTransport | null;
}

export interface LauncherPersistenceDeps {
  now(): number;
  say(text: string): void;
  toast(text: string): void;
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
    refreshThumbnail: () => {},
    status: deps.say,
    toast: deps.toast,
    updateTitle: () => web.refreshTitle(current),
  });
  return {
    binding,
    get transport() {
      return transport;
    },
    attach(t) {
      transport = t;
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
      const ctx = context(transport);
      void (binding.file === null ? saveProjectAs(ctx) : saveProject(ctx, 'manual'));
    },
    refreshTitle: (doc) => web.refreshTitle(doc),
  };
}

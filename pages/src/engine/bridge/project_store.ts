// The Local Project Store: every project kept in the browser under `vyn:projects` (project id →
// stored document, plus `vlFile` when it belongs to a project file). Outside the launcher it is
// the only storage; inside it is the draft that unsaved work is recovered from. A project too big
// for local storage leaves a stub there and lives in IndexedDB.
import { serialise, type Project } from '../doc';
import { isObject } from './request';

export const STORE_KEY = 'vyn:projects';

/** The part of Web Storage the store uses (tests pass a map). */
export interface KeyValue {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The IndexedDB object store `p` of `voran_proj` (tests pass a map). */
export interface KeyStore {
  get(key: string): Promise<unknown>;
  put(key: string, value: unknown): Promise<void>;
  del(key: string): Promise<void>;
}

export type StoredProject = Record<string, unknown>;
export type StoredMap = Record<string, StoredProject>;

export interface StoredEntry {
  key: string;
  name: string;
  updated: number;
  vlFile: string | null;
}

export const thumbKey = (key: string) => `th:${key}`;

export const STORE_MSG = {
  big: '💾 Proyecto grande (audio/imágenes): guardado en el almacenamiento ampliado de este equipo',
  failed: (reason: string) => `⚠ NO se pudo guardar (${reason}). Usa «Exportar» para no perder el proyecto`,
  quota: 'almacenamiento interno lleno',
  missingBig: 'no se encontró el proyecto grande',
} as const;

const isQuota = (e: unknown) => /quota|exceeded|no space/i.test(`${(e as Error)?.name} ${(e as Error)?.message}`);
const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
const isStub = (v: unknown) => isObject(v) && v._idb === 1;

export interface ProjectStoreDeps {
  kv: KeyValue;
  idb: KeyStore;
  now(): number;
  say(text: string): void;
}

export class ProjectStore {
  // Projects already announced as moved to the larger storage during this page's life.
  private readonly announced = new Set<string>();

  constructor(private readonly deps: ProjectStoreDeps) {}

  read(): StoredMap {
    try {
      const v = JSON.parse(this.deps.kv.getItem(STORE_KEY) ?? '{}') as unknown;
      return isObject(v) ? (v as StoredMap) : {};
    } catch {
      return {};
    }
  }

  /** Stored projects, newest first. */
  entries(): StoredEntry[] {
    return Object.entries(this.read())
      .filter(([, v]) => isObject(v))
      .map(([key, v]) => ({
        key,
        name: typeof v.name === 'string' && v.name ? v.name : key,
        updated: typeof v.updated === 'number' ? v.updated : 0,
        vlFile: typeof v.vlFile === 'string' ? v.vlFile : null,
      }))
      .sort((a, b) => b.updated - a.updated);
  }

  /** The stored project under `key`; a stub is completed from IndexedDB (null when that copy is
   * missing). */
  async load(key: string): Promise<StoredProject | null> {
    const v = this.read()[key];
    if (!isObject(v)) return null;
    if (!isStub(v)) return v;
    const full = await this.deps.idb.get(key).catch(() => undefined);
    return isObject(full) ? full : null;
  }

  /** The draft of a project file: the entry under the file's pid, only when it was bound to
   * that very path. */
  async draft(pid: string, path: string): Promise<StoredProject | null> {
    const v = this.read()[pid];
    if (!isObject(v) || v.vlFile !== path) return null;
    const full = await this.load(pid);
    return full ? { ...full, vlFile: path } : null;
  }

  /**
   * Writes the project under its id with `updated` = now (a guest project only gets the time).
   * When local storage is full the project moves to IndexedDB behind a stub; false only when
   * nothing could be stored (the user was told to export).
   */
  write(doc: Project | null, vlFile: string | null, guest = false): boolean {
    if (!doc) return true;
    const now = this.deps.now();
    if (guest) {
      doc.updated = now;
      return true;
    }
    const map = this.read();
    if (doc._key && doc._key !== doc.pid) {
      const old = doc._key;
      delete map[old];
      void this.deps.idb.del(old).catch(() => {});
    }
    const wasStub = isStub(map[doc.pid]);
    doc.updated = now;
    let entry: StoredProject;
    try {
      entry = JSON.parse(serialise(doc)) as StoredProject;
    } catch (e) {
      this.deps.say(STORE_MSG.failed(messageOf(e)));
      return false;
    }
    if (vlFile) entry.vlFile = vlFile;
    map[doc.pid] = entry;
    try {
      this.deps.kv.setItem(STORE_KEY, JSON.stringify(map));
      delete doc._key;
      if (wasStub) void this.deps.idb.del(doc.pid).catch(() => {});
      return true;
    } catch {
      return this.writeStub(doc, map, entry, vlFile);
    }
  }

  private writeStub(doc: Project, map: StoredMap, entry: StoredProject, vlFile: string | null): boolean {
    const stub: StoredProject = { _idb: 1, name: doc.name, updated: doc.updated };
    if (vlFile) stub.vlFile = vlFile;
    map[doc.pid] = stub;
    try {
      this.deps.kv.setItem(STORE_KEY, JSON.stringify(map));
    } catch (e) {
      this.deps.say(STORE_MSG.failed(isQuota(e) ? STORE_MSG.quota : messageOf(e)));
      return false;
    }
    delete doc._key;
    if (!this.announced.has(doc.pid)) {
      this.announced.add(doc.pid);
      this.deps.say(STORE_MSG.big);
    }
    this.deps.idb.put(doc.pid, entry).catch((e: unknown) => this.deps.say(STORE_MSG.failed(messageOf(e))));
    return true;
  }

  /** Removes entries, their IndexedDB copies and thumbnails. */
  remove(keys: string[]): void {
    const map = this.read();
    for (const k of keys) {
      delete map[k];
      void this.deps.idb.del(k).catch(() => {});
      void this.deps.idb.del(thumbKey(k)).catch(() => {});
    }
    this.deps.kv.setItem(STORE_KEY, JSON.stringify(map));
  }

  /** Keys of the entries bound to a project file. */
  keysOfFile(path: string): string[] {
    return Object.entries(this.read())
      .filter(([, v]) => isObject(v) && v.vlFile === path)
      .map(([k]) => k);
  }

  /** Binds a stored project to a file (it was just saved there). */
  setFile(key: string, path: string): void {
    const map = this.read();
    const v = map[key];
    if (!isObject(v)) return;
    v.vlFile = path;
    this.deps.kv.setItem(STORE_KEY, JSON.stringify(map));
  }

  async thumbnail(key: string): Promise<string | null> {
    const v = await this.deps.idb.get(thumbKey(key)).catch(() => undefined);
    return typeof v === 'string' ? v : null;
  }

  putThumbnail(keys: string[], dataUrl: string): void {
    for (const k of keys) void this.deps.idb.put(thumbKey(k), dataUrl).catch(() => {});
  }
}

// The Mobile Project Store: IndexedDB `voran_design_m` (version 1, object store `p` keyed by
// `pid`). When IndexedDB cannot be opened a map in memory stands in for the page's life.

import { openDB, type IDBPDatabase } from 'idb';
import type { StoredRecord } from './records';

export const DB_NAME = 'voran_design_m';
export const STORE = 'p';

export interface ProjectStore {
  /** 'idb' or 'memory' (the settings dialog tells the user which). */
  readonly kind: 'idb' | 'memory';
  all(): Promise<unknown[]>;
  get(pid: string): Promise<unknown>;
  has(pid: string): Promise<boolean>;
  put(rec: StoredRecord): Promise<void>;
  remove(pid: string): Promise<void>;
}

export class MemoryStore implements ProjectStore {
  readonly kind = 'memory' as const;
  private map = new Map<string, StoredRecord>();
  async all() { return [...this.map.values()].map((r) => structuredClone(r)); }
  async get(pid: string) { const r = this.map.get(pid); return r ? structuredClone(r) : undefined; }
  async has(pid: string) { return this.map.has(pid); }
  async put(rec: StoredRecord) { this.map.set(rec.pid, structuredClone(rec)); }
  async remove(pid: string) { this.map.delete(pid); }
}

class IdbStore implements ProjectStore {
  readonly kind = 'idb' as const;
  constructor(private db: IDBPDatabase) {}
  async all() { return this.db.getAll(STORE); }
  async get(pid: string) { return this.db.get(STORE, pid); }
  async has(pid: string) { return (await this.db.getKey(STORE, pid)) !== undefined; }
  async put(rec: StoredRecord) { await this.db.put(STORE, rec); }
  async remove(pid: string) { await this.db.delete(STORE, pid); }
}

const OPEN_TIMEOUT_MS = 4000;

/** Opens the device store, or the in-memory stand-in when IndexedDB is missing, refused or blocked. */
export async function openProjectStore(): Promise<ProjectStore> {
  if (typeof indexedDB === 'undefined') return new MemoryStore();
  try {
    const opening = openDB(DB_NAME, 1, {
      upgrade(db) {
        if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE, { keyPath: 'pid' });
      },
    });
    const timeout = new Promise<never>((_, reject) => setTimeout(() => reject(new Error('IndexedDB timed out')), OPEN_TIMEOUT_MS));
    return new IdbStore(await Promise.race([opening, timeout]));
  } catch {
    return new MemoryStore();
  }
}

export function storageLabel(store: ProjectStore): string {
  return store.kind === 'idb' ? 'almacenamiento interno de este dispositivo' : 'no disponible; exporta tu trabajo';
}

// The IndexedDB database `voran_proj` (version 1, one object store `p` with out-of-line keys): the
// full copies of projects too large for local storage, and the project thumbnails.
import { openDB, type IDBPDatabase } from 'idb';
import type { KeyStore } from './project_store';

export const IDB_NAME = 'voran_proj';
const STORE = 'p';

export function indexedDbStore(): KeyStore {
  let db: Promise<IDBPDatabase> | null = null;
  const open = (): Promise<IDBPDatabase> => {
    if (typeof indexedDB === 'undefined') return Promise.reject(new Error('IndexedDB no está disponible'));
    db ??= openDB(IDB_NAME, 1, {
      upgrade(d) {
        if (!d.objectStoreNames.contains(STORE)) d.createObjectStore(STORE);
      },
    }).catch((e: unknown) => {
      db = null; // a refused open is tried again next time
      throw e;
    });
    return db;
  };
  return {
    get: async (key) => (await open()).get(STORE, key),
    put: async (key, value) => void (await (await open()).put(STORE, value, key)),
    del: async (key) => void (await (await open()).delete(STORE, key)),
  };
}

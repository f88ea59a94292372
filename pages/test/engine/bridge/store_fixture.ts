// An in-memory local storage with a size limit and an in-memory IndexedDB store that can be made
// to fail, for the Local Project Store's tests.
import { ProjectStore, type KeyStore, type KeyValue } from '../../../src/engine/bridge';

export function memoryKv(limit = Infinity): KeyValue & { m: Map<string, string>; limit: number } {
  const m = new Map<string, string>();
  const kv = {
    m,
    limit,
    getItem: (k: string) => m.get(k) ?? null,
    setItem: (k: string, v: string) => {
      if (v.length > kv.limit) throw Object.assign(new Error('The quota has been exceeded.'), { name: 'QuotaExceededError' });
      m.set(k, v);
    },
  };
  return kv;
}

export function memoryIdb(): KeyStore & { m: Map<string, unknown>; broken: boolean } {
  const m = new Map<string, unknown>();
  const idb = {
    m,
    broken: false,
    get: async (k: string) => m.get(k),
    put: async (k: string, v: unknown) => {
      if (idb.broken) throw new Error('disco lleno');
      m.set(k, v);
    },
    del: async (k: string) => void m.delete(k),
  };
  return idb;
}

export function storeFixture(limit = Infinity) {
  const kv = memoryKv(limit);
  const idb = memoryIdb();
  const said: string[] = [];
  const clock = { now: 1000 };
  const store = new ProjectStore({ kv, idb, now: () => clock.now, say: (t) => said.push(t) });
  return { kv, idb, said, clock, store };
}

export const settle = () => new Promise((r) => setTimeout(r, 0));

// The Local Project Store: every project kept in the browser under `vyn:projects` (project id →
// stored document). Outside the launcher it is the only storage.
import { serialise } from '../../doc';
import type { Project } from '../../doc';

export const STORE_KEY = 'vyn:projects';

/** The part of Web Storage the store uses (tests pass a map). */
export interface KeyValue {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface StoredEntry {
  key: string;
  name: string;
  updated: number;
}

type Stored = Record<string, Record<string, unknown>>;

export function readStore(kv: KeyValue): Stored {
  try {
    const v = JSON.parse(kv.getItem(STORE_KEY) ?? '{}');
    return v && typeof v === 'object' && !Array.isArray(v) ? (v as Stored) : {};
  } catch {
    return {};
  }
}

const isEntry = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

/** Stored projects, newest first. */
export function listStore(kv: KeyValue): StoredEntry[] {
  return Object.entries(readStore(kv))
    .filter(([, v]) => isEntry(v))
    .map(([key, v]) => ({
      key,
      name: typeof v.name === 'string' && v.name ? v.name : key,
      updated: typeof v.updated === 'number' ? v.updated : 0,
    }))
    .sort((a, b) => b.updated - a.updated);
}

export function loadStored(kv: KeyValue, key: string): Record<string, unknown> | null {
  const v = readStore(kv)[key];
  return isEntry(v) ? v : null;
}

export type WriteResult = { ok: true } | { ok: false; message: string };

const isQuota = (e: unknown) => /quota|exceeded|no space/i.test(`${(e as Error)?.name} ${(e as Error)?.message}`);

/** Writes the project under its id (moving it when it was opened under another key), setting
 * `updated`. */
export function writeProject(kv: KeyValue, doc: Project, now = Date.now()): WriteResult {
  const map = readStore(kv);
  if (doc._key && doc._key !== doc.pid) delete map[doc._key];
  doc.updated = now;
  try {
    map[doc.pid] = JSON.parse(serialise(doc));
    kv.setItem(STORE_KEY, JSON.stringify(map));
    delete doc._key;
    return { ok: true };
  } catch (e) {
    const reason = isQuota(e) ? 'almacenamiento interno lleno' : e instanceof Error ? e.message : String(e);
    return { ok: false, message: `⚠ NO se pudo guardar (${reason}). Usa «Exportar» para no perder el proyecto` };
  }
}

export function removeStored(kv: KeyValue, keys: string[]): void {
  const map = readStore(kv);
  for (const k of keys) delete map[k];
  kv.setItem(STORE_KEY, JSON.stringify(map));
}

// In-memory records shared by the update checker and the launcher page.
import { RequestTimeout } from './deadline';
import type { Manifest } from './manifest';

export type UpdateState = 'updating' | 'pending' | 'ok' | 'offline' | 'nokey' | 'nosupport' | 'error';

export interface UpdateStatus {
  st: UpdateState;
  at: number;
  latest: string | null;
  msg?: string;
  M?: Manifest;
}

export interface Product {
  id: string;
  name: string;
  desc: string;
  version: string | null;
  running: boolean;
  error: string | null;
}

export interface InstallRecord {
  id: string;
  name: string;
  from: string;
  to: string;
  notes: string;
}

// Accepts only a well-formed list_products answer; anything else keeps the previous list.
export function asProductList(value: unknown): Product[] | null {
  if (!Array.isArray(value)) return null;
  const list: Product[] = [];
  for (const p of value) {
    if (typeof p !== 'object' || p === null || typeof p.id !== 'string') return null;
    list.push({
      id: p.id,
      name: typeof p.name === 'string' ? p.name : p.id,
      desc: typeof p.desc === 'string' ? p.desc : '',
      version: typeof p.version === 'string' ? p.version : null,
      running: p.running === true,
      error: typeof p.error === 'string' ? p.error : null,
    });
  }
  return list;
}

// Which status a failure of one product's check becomes.
export function failureState(err: unknown): { st: UpdateState; msg: string } {
  const msg = err instanceof Error ? err.message : String(err);
  if (msg === 'NOKEY') return { st: 'nokey', msg };
  if (msg === 'NOSUPPORT') return { st: 'nosupport', msg };
  // A server that does not answer in time is as good as unreachable; the next sweep tries again.
  if (err instanceof RequestTimeout || err instanceof TypeError || /failed to fetch|networkerror/i.test(msg)) return { st: 'offline', msg };
  return { st: 'error', msg };
}

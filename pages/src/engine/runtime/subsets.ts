// Systems that care about a few instances (those with a state machine, a carry behaviour, a
// scroll behaviour…) would otherwise test every instance of the scene every frame. A subset is
// the scene's instances that pass a fixed test, in scene order, remade only when the instance
// array changes shape (spawns, removals, layout changes and save-game loads all bump
// `rs.version` or replace the array). The test must depend only on what stays fixed for an
// instance's life: its type and which behaviours it carries, never their switches or fields.
// Callers still skip instances marked dead since the last remake.
import type { Inst, RunState } from './types';

interface Cached { arr: Inst[]; len: number; version: number; list: Inst[] }

const caches = new WeakMap<RunState, Map<string, Cached>>();

export function instanceSubset(rs: RunState, key: string, test: (inst: Inst) => boolean): Inst[] {
  let byKey = caches.get(rs);
  if (!byKey) caches.set(rs, (byKey = new Map()));
  const c = byKey.get(key);
  const arr = rs.instances;
  if (c && c.arr === arr && c.len === arr.length && c.version === rs.version) return c.list;
  const list = arr.filter(test);
  byKey.set(key, { arr, len: arr.length, version: rs.version, list });
  return list;
}

// Whether the instance carries a behaviour of that kind (switched on or not).
export function carries(inst: Inst, kind: string): boolean {
  return Array.isArray(inst.bhv) && inst.bhv.some((b) => b && b.t === kind);
}

// Instances that carry any behaviour (the behaviour steps walk these).
export function withBehaviours(rs: RunState): Inst[] {
  return instanceSubset(rs, 'behaviours', (i) => Array.isArray(i.bhv) && i.bhv.length > 0);
}

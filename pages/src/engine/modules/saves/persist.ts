// Persistent layouts and objects: what a layout remembers when the player leaves it, and how it
// is found again on return. The memory lives for the whole game (a game slot).
import { slot, slotOf, type Game, type Json, type RunState } from '../../runtime';
import { captureInstances, hasBehaviour, rebuildInstances, storable, type StoredInstance } from './instances';

interface Entry {
  all: boolean; // the whole layout was remembered
  ent: { objs: StoredInstance[]; uidn: number };
}

interface Memory {
  layouts: Map<number, Entry>;
  discard: Set<number>; // layouts whose memory is dropped at their next start
  leaving: { from: number; to: number } | null; // set when a layout change is on its way
}

const MEMORY = slot<Memory>(() => ({ layouts: new Map(), discard: new Set(), leaving: null }), 'game');

const memoryOf = (game: Game): Memory => slotOf(game.rs, MEMORY);

export function exportMemory(game: Game): Json {
  const m = memoryOf(game);
  return { m: [...m.layouts], d: [...m.discard] };
}

export function importMemory(game: Game, per: Json): void {
  const m = memoryOf(game);
  m.layouts = new Map((per && Array.isArray(per.m) ? per.m : []).filter((e: Json) => Array.isArray(e) && e[1] && e[1].ent));
  m.discard = new Set(per && Array.isArray(per.d) ? per.d : []);
}

const typeHasPersist = (rs: RunState): boolean =>
  [...rs.templates.values()].some((t) => Array.isArray(t.bhv) && t.bhv.some((b: Json) => b && b.t === 'persist'));

// Run at the end of the frame in which a layout change was asked for.
export function rememberOnLeave(rs: RunState): void {
  const next = rs.pendingLayout;
  if (!next) return;
  const m = memoryOf(rs.game);
  const from = rs.layout.id;
  m.leaving = { from, to: next.id };
  if (!next.keep) {
    m.layouts.clear(); // a full restart forgets every layout
    return;
  }
  if (next.id === from) {
    m.layouts.delete(from); // reloading starts the layout clean
    return;
  }
  if (rs.layout.persist) {
    const list = rs.instances.filter((i) => storable(rs, i));
    m.layouts.set(from, { all: true, ent: { objs: captureInstances(rs, list), uidn: rs.nextUid } });
  } else if (typeHasPersist(rs)) {
    const list = rs.instances.filter((i) => storable(rs, i) && hasBehaviour(i, 'persist'));
    m.layouts.set(from, { all: false, ent: { objs: captureInstances(rs, list), uidn: rs.nextUid } });
  }
}

// Run when a layout starts: restores what it remembered, or clears the memory for a new game.
export function restoreOnStart(rs: RunState): void {
  const m = memoryOf(rs.game);
  const leaving = m.leaving;
  m.leaving = null;
  if (!leaving) {
    m.layouts.clear();
    m.discard.clear();
    return;
  }
  const id = rs.layout.id;
  if (m.discard.has(id)) {
    m.discard.delete(id);
    m.layouts.delete(id);
    return;
  }
  const entry = m.layouts.get(id);
  if (!entry) return;
  const fresh = rs.instances;
  const { list } = rebuildInstances(rs, entry.ent.objs, fresh);
  rs.instances = entry.all ? list : [...fresh.filter((i) => !hasBehaviour(i, 'persist')), ...list];
  rs.version++;
  rs.nextUid = Math.max(rs.nextUid, Number(entry.ent.uidn) || 0);
}

export function discardMemory(rs: RunState, all: boolean): void {
  const m = memoryOf(rs.game);
  if (!all) m.discard.add(rs.layout.id);
  else for (const l of rs.game.project.layouts ?? []) if (l) m.discard.add(l.id);
}

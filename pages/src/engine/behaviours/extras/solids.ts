// What blocks the extra behaviours: the solids of the last movement step, or the live instances
// of chosen object types.
import { slot, slotOf, type Inst, type Json, type RunState } from '../../runtime';
import { fillBox, solidIndex } from '../movement';
import { overlaps, proxy, type Box, type Proxy } from '../resolver';

const probe = proxy(0, 0, 0, 0);
const found: Proxy[] = [];

// Would the instance's box, moved to (x, y), overlap a solid other than itself?
export function blockedAt(rs: RunState, inst: Inst, x: number, y: number): boolean {
  if (!fillBox(inst, probe, false)) return false;
  probe.x += x - Number(inst.x);
  probe.y += y - Number(inst.y);
  const hw = probe.w / 2, hh = probe.h / 2;
  for (const s of solidIndex(rs).query(probe.x - hw, probe.y - hh, probe.x + hw, probe.y + hh, found)) {
    if (s.owner !== inst && overlaps(probe, s)) return true;
  }
  return false;
}

// Moves the instance by (dx, dy), one axis at a time, stopping an axis that runs into a solid.
// Returns which axes were blocked.
export function slide(rs: RunState, inst: Inst, dx: number, dy: number): { bx: boolean; by: boolean } {
  const x = Number(inst.x), y = Number(inst.y);
  const bx = dx !== 0 && blockedAt(rs, inst, x + dx, y);
  if (!bx) inst.x = x + dx;
  const by = dy !== 0 && blockedAt(rs, inst, Number(inst.x), y + dy);
  if (!by) inst.y = y + dy;
  return { bx, by };
}

// The solid boxes of live instances on enabled layers, gathered at most once per tick and again
// when instances come or go (actions may ask before the movement step has run this tick).
interface SolidCache {
  tick: number;
  version: number;
  deaths: number;
  boxes: Proxy[];
}
const SOLIDS = slot<SolidCache>(() => ({ tick: -1, version: -1, deaths: -1, boxes: [] }));

export function solidBoxes(rs: RunState): Proxy[] {
  const c = slotOf(rs, SOLIDS);
  if (c.tick === rs.clock.tick && c.version === rs.version && c.deaths === rs.deaths) return c.boxes;
  const off = new Set(rs.layers.filter((l) => !l.enabled).map((l) => l.id));
  const boxes: Proxy[] = [];
  for (const inst of rs.instances) {
    if (inst.dead || inst.gone || off.has(inst.layer) || !Array.isArray(inst.bhv)) continue;
    if (!inst.bhv.some((b: Json) => b && b.t === 'solid' && b.on !== false)) continue;
    const p = proxy(0, 0, 0, 0, { owner: inst });
    if (fillBox(inst, p, false) && p.w > 0 && p.h > 0) boxes.push(p);
  }
  Object.assign(c, { tick: rs.clock.tick, version: rs.version, deaths: rs.deaths, boxes });
  return boxes;
}

// Boxes of the obstacles: the solids when `types` is null, else the live instances of those
// types (never `self`).
export function obstacleBoxes(rs: RunState, types: readonly string[] | null, self: Inst | null): Box[] {
  const out: Box[] = [];
  if (!types) {
    for (const s of solidBoxes(rs)) if (s.owner !== self) out.push(s);
    return out;
  }
  const w = rs.world;
  if (!w) return out;
  for (const key of types) {
    for (const o of w.liveInstances(key)) {
      if (o === self) continue;
      const b = proxy(0, 0, 0, 0);
      if (fillBox(o, b, false) && b.w > 0 && b.h > 0) out.push(b);
    }
  }
  return out;
}

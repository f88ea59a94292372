// CarryPlayer after the camera: carriers that moved since the last tick take their riders along.
import { carries, instanceSubset, slot, slotOf, type Inst, type Json, type RunState } from '../../runtime';
import { badParam, motionOf } from '../movement';
import { readParams } from '../params';
import { carry, type Rider } from './logic';
import { CARRY } from './type';

export interface CarrierRec {
  x: number;
  y: number;
  riders: number; // carried at the last movement
  has: boolean;
  on: boolean; // more riders than at the previous movement
}

const RECS = slot(() => new WeakMap<Inst, CarrierRec>());

export const carrierRec = (rs: RunState, inst: Inst): CarrierRec | undefined => slotOf(rs, RECS).get(inst);

const RIDER_KINDS = [new Set(['platform']), new Set(['platform', 'eight', 'physics'])];

function qualifies(inst: Inst, who: number): boolean {
  if (!Array.isArray(inst.bhv)) return false;
  if (who === 2) return inst.bhv.some((b: Json) => b && b.on !== false && b.t !== 'carry');
  const kinds = RIDER_KINDS[who] ?? RIDER_KINDS[0];
  return inst.bhv.some((b: Json) => b && b.on !== false && kinds.has(b.t));
}

function ridersFor(rs: RunState, carrier: Inst, who: number): { r: Rider; inst: Inst }[] {
  const out: { r: Rider; inst: Inst }[] = [];
  for (const o of rs.instances) {
    if (o === carrier || o.dead || o.gone || !qualifies(o, who)) continue;
    const mo = motionOf(rs, o);
    const x = Number(o.x), y = Number(o.y), w = Math.abs(Number(o.w)), h = Math.abs(Number(o.h));
    if (!Number.isFinite(x + y + w + h)) continue;
    out.push({ r: { x, y, w, h, vy: mo ? mo.m.vy : 0, fl: mo ? mo.m.fl : false }, inst: o });
  }
  return out;
}

export function carryStep(rs: RunState): void {
  const recs = slotOf(rs, RECS);
  for (const c of instanceSubset(rs, 'carry', (i) => carries(i, 'carry'))) {
    if (c.dead || c.gone) continue;
    const b = (c.bhv as Json[]).find((x: Json) => x && x.t === 'carry' && x.on !== false);
    if (!b) continue;
    const x = Number(c.x), y = Number(c.y);
    if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
    let rec = recs.get(c);
    if (!rec) recs.set(c, (rec = { x, y, riders: 0, has: false, on: false }));
    rec.on = false;
    if (rec.x === x && rec.y === y) continue;
    const p = readParams(CARRY, b.p, {}, badParam(rs));
    const riders = ridersFor(rs, c, p.who);
    const moved = new Set(carry({ x, y, w: Math.abs(Number(c.w)) || 0, h: Math.abs(Number(c.h)) || 0 }, rec.x, rec.y, p.tol, riders.map((e) => e.r)));
    for (const e of riders) {
      if (!moved.has(e.r)) continue;
      e.inst.x = e.r.x;
      e.inst.y = e.r.y;
      const mo = motionOf(rs, e.inst);
      if (mo) {
        mo.m.fl = true;
        mo.b._floor = true;
      }
    }
    rec.on = moved.size > rec.riders;
    rec.has = moved.size > 0;
    rec.riders = moved.size;
    rec.x = x;
    rec.y = y;
  }
}

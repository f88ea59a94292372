// "Scroll to": the camera follows the first live instance with an enabled `scroll` behaviour.
import { VIEW_H, VIEW_W, type RunState } from './state';
import { carries, instanceSubset } from './subsets';
import type { Inst, Json } from './types';

function scrollBehaviour(inst: Inst): Json | null {
  for (const b of Array.isArray(inst.bhv) ? inst.bhv : []) if (b && b.t === 'scroll' && b.on !== false) return b;
  return null;
}

function clampAxis(v: number, size: number, half: number): number {
  if (size < half * 2) return size / 2;
  return Math.min(Math.max(v, half), size - half);
}

// Instances that carry a `scroll` behaviour at all (behaviours are not added to running
// instances, only switched on and off).
const scrollCarriers = (rs: RunState): Inst[] => instanceSubset(rs, 'scroll', (i) => carries(i, 'scroll'));

// The first live instance with an enabled `scroll` behaviour (instances on disabled layers are
// skipped), with that behaviour.
export function scrollTarget(rs: RunState): { inst: Inst; bhv: Json } | null {
  const off = rs.layers.some((l) => !l.enabled) ? new Set(rs.layers.filter((l) => !l.enabled).map((l) => l.id)) : null;
  for (const inst of scrollCarriers(rs)) {
    if (inst.dead || inst.gone || (off && off.has(inst.layer))) continue;
    const b = scrollBehaviour(inst);
    if (b) return { inst, bhv: b };
  }
  return null;
}

// Where the camera wants to be for a target: its position plus the behaviour's offsets (mirrored
// with the target), kept inside the layout unless clamping is off. `bhv` may be null (a target
// without "Scroll to": no offsets, clamped).
export function scrollPoint(rs: RunState, target: Inst, bhv: Json): { x: number; y: number } {
  const p: Json = (bhv && bhv.p) ?? {};
  let ox = Number(p.offx) || 0;
  let oy = Number(p.offy) || 0;
  if (p.mirx && target.fx) ox = -ox;
  if (p.miry && target.fy) oy = -oy;
  let tx = (Number(target.x) || 0) + ox;
  let ty = (Number(target.y) || 0) + oy;
  if (p.clamp !== false && p.clamp !== 0) {
    const lw = Number(rs.layout.w) || VIEW_W, lh = Number(rs.layout.h) || VIEW_H;
    tx = clampAxis(tx, lw, VIEW_W / 2);
    ty = clampAxis(ty, lh, VIEW_H / 2);
  }
  return { x: tx, y: ty };
}

// Moves the camera towards a point with the behaviour's smoothing and speed limit; the first
// placement (or a snap) goes the whole way.
export function approachPoint(rs: RunState, tx: number, ty: number, bhv: Json, dt: number, snap = false): void {
  const p: Json = (bhv && bhv.p) ?? {};
  const cam = rs.camera;
  const first = !cam.placed || snap;
  cam.placed = true;
  const s = Math.min(Math.max(Number(p.smooth) || 0, 0), 0.995);
  let dx = tx - cam.x, dy = ty - cam.y;
  if (!first) {
    const k = 1 - Math.pow(s, dt * 60);
    dx *= k;
    dy *= k;
    const max = Number(p.maxspd) || 0;
    const len = Math.hypot(dx, dy);
    if (max > 0 && len > max * dt) {
      dx *= (max * dt) / len;
      dy *= (max * dt) / len;
    }
  }
  cam.x += dx;
  cam.y += dy;
}

export function scrollCamera(rs: RunState, dt: number): void {
  const t = scrollTarget(rs);
  if (!t) return;
  const pt = scrollPoint(rs, t.inst, t.bhv);
  approachPoint(rs, pt.x, pt.y, t.bhv, dt);
}

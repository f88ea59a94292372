// Física in the shared step: the move against the obstacles, then (after every instance moved)
// forces, spin, joints and body collisions.
import { slot, slotOf, type Inst, type Json, type RunState } from '../../runtime';
import { motionFor, syncIn, syncOut, type Motion, type MovementKind } from '../movement';
import { applyJoint, collideAll, physicsExtend, physicsMove, physicsState, type Body, type End, type PhysicsState } from './logic';
import { PHYSICS } from './type';

const STATES = slot(() => new WeakMap<Motion, PhysicsState>());

export function physicsOf(rs: RunState, mo: Motion): PhysicsState {
  const m = slotOf(rs, STATES);
  let st = m.get(mo);
  if (!st) m.set(mo, (st = physicsState(mo.m)));
  return st;
}

const finiteEnd = (e: End) => Number.isFinite(e.x) && Number.isFinite(e.y) && Number.isFinite(e.vx) && Number.isFinite(e.vy);

// The other end of a joint: a body moved this step, or an immovable object.
function endOf(rs: RunState, inst: Inst, moved: Set<Motion>): { end: End; mo: Motion | null } {
  const b = Array.isArray(inst.bhv) ? inst.bhv.find((x: Json) => x && x.t === 'physics' && x.on !== false) : undefined;
  const mo = b ? motionFor(rs, inst, b) : null;
  if (mo && moved.has(mo)) return { end: { x: mo.m.x, y: mo.m.y, vx: mo.m.vx, vy: mo.m.vy, inv: 1 / mo.p.mass }, mo };
  return { end: { x: Number(inst.x), y: Number(inst.y), vx: 0, vy: 0, inv: 0 }, mo: null };
}

function joints(rs: RunState, mo: Motion, moved: Set<Motion>, dt: number): void {
  const st = physicsOf(rs, mo);
  if (!st.joints.length) return;
  st.joints = st.joints.filter((j) => !(j.to as Inst).dead && !(j.to as Inst).gone);
  for (const j of st.joints) {
    const a: End = { x: mo.m.x, y: mo.m.y, vx: mo.m.vx, vy: mo.m.vy, inv: 1 / mo.p.mass };
    const other = endOf(rs, j.to as Inst, moved);
    applyJoint(a, other.end, j, dt);
    if (!finiteEnd(a) || !finiteEnd(other.end)) continue;
    mo.m.x = a.x; mo.m.y = a.y; mo.m.vx = a.vx; mo.m.vy = a.vy;
    if (other.mo) {
      const m = other.mo.m;
      m.x = other.end.x; m.y = other.end.y; m.vx = other.end.vx; m.vy = other.end.vy;
    }
  }
}

export const physicsKind: MovementKind = {
  type: PHYSICS,
  unstick: 'obstacles',
  obstacle: (mo) => Number(mo.b.p?.collide) !== 1,
  step(ctx, mo, dt) {
    physicsMove(physicsOf(ctx.rs, mo), mo.p, { solids: ctx.obstacles, jumpthrus: ctx.S.jumpthrus, slopes: ctx.S.slopes }, dt);
  },
  after(ctx, stepped, dt) {
    const rs = ctx.rs;
    for (const mo of stepped) {
      syncIn(mo);
      const turn = physicsExtend(physicsOf(rs, mo), mo.p, mo.m.w, dt, false);
      if (turn) mo.inst.rot = (Number(mo.inst.rot) || 0) + turn;
    }
    const moved = new Set(stepped);
    for (const mo of stepped) joints(rs, mo, moved, dt);
    const bodies: Body[] = [];
    for (const mo of stepped) {
      const st = physicsOf(rs, mo);
      st.hit = false;
      if (mo.p.collide === 1) bodies.push({ m: mo.m, inv: 1 / mo.p.mass, bounce: mo.p.bounce, st });
    }
    if (bodies.length > 1) collideAll(bodies);
    for (const mo of stepped) syncOut(mo);
  },
};

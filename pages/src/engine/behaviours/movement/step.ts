// The behaviour pre-step, step and post-step of each unpaused tick. Parameters are read (bad
// ones replaced and reported once) at every step, so events may change them at any time.
import { warn, type Inst, type RunState } from '../../runtime';
import { readParams, type BadParam } from '../params';
import { proxy, unstick } from '../resolver';
import { keyboard } from './input';
import type { MovementKind, StepContext } from './kind';
import { motionFor, motionState, movingBehaviours, movementRun, reportOnce, type Motion } from './motion';
import { fillBox, gather, newScene, pooled, type Scene } from './scene';

const scenes = new WeakMap<object, Scene>();
function sceneOf(rs: RunState): Scene {
  const run = movementRun(rs);
  let s = scenes.get(run);
  if (!s) scenes.set(run, (s = newScene()));
  return s;
}

export function badParam(rs: RunState): (b: BadParam) => void {
  return (b) => reportOnce(rs, 'p:' + b.type.key + '.' + b.param.k + ':' + String(b.raw), () =>
    warn(rs.game, `«${b.type.label}»: el valor ${JSON.stringify(b.raw) ?? String(b.raw)} de «${b.param.l}» no es válido; se usa ${b.used}`));
}

const scratch = proxy(0, 0, 0, 0);

// Copies the instance's box into the mover (its first hitbox's bounding box when it has one).
export function syncIn(mo: Motion): boolean {
  if (!fillBox(mo.inst, scratch, false)) return false;
  const m = mo.m;
  mo.ox = scratch.x - Number(mo.inst.x);
  mo.oy = scratch.y - Number(mo.inst.y);
  m.x = scratch.x;
  m.y = scratch.y;
  m.w = scratch.w;
  m.h = scratch.h;
  if (!Number.isFinite(m.vx)) m.vx = 0;
  if (!Number.isFinite(m.vy)) m.vy = 0;
  return true;
}

export function syncOut(mo: Motion): void {
  const m = mo.m;
  if (!Number.isFinite(m.x) || !Number.isFinite(m.y)) return;
  mo.inst.x = m.x - mo.ox;
  mo.inst.y = m.y - mo.oy;
}

function eachMotion(rs: RunState, fn: (mo: Motion) => void): void {
  for (const inst of rs.instances) {
    if (inst.dead || inst.gone || !Array.isArray(inst.bhv)) continue;
    for (const b of movingBehaviours(inst)) fn(motionFor(rs, inst, b));
  }
}

// Pre-step: remember the floor and the motion state at the start of the step.
export function preStep(rs: RunState): void {
  eachMotion(rs, (mo) => {
    mo.fl0 = mo.m.fl;
    mo.m.fl0 = mo.m.fl;
    mo.state0 = motionState(mo);
  });
}

// Post-step: the displacement since the previous post-step and the one-tick flags; the velocity
// and floor are copied onto the behaviour copy, where expressions read them.
export function postStep(rs: RunState): void {
  eachMotion(rs, (mo) => {
    const x = Number(mo.inst.x) || 0, y = Number(mo.inst.y) || 0;
    mo.dx = mo.seen ? x - mo.lastX : 0;
    mo.dy = mo.seen ? y - mo.lastY : 0;
    mo.lastX = x;
    mo.lastY = y;
    mo.seen = true;
    mo.landed = mo.m.fl && !mo.fl0;
    mo.jumped = mo.jumpedNow || (mo.fl0 && !mo.m.fl && mo.m.vy < 0);
    mo.jumpedNow = false;
    mo.b._vx = mo.m.vx;
    mo.b._vy = mo.m.vy;
    mo.b._floor = mo.m.fl;
  });
}

function stepOne(ctx: StepContext, kind: MovementKind, inst: Inst, mo: Motion, dt: number): boolean {
  const rs = ctx.rs;
  readParams(kind.type, mo.b.p, mo.p, badParam(rs));
  if (!syncIn(mo)) {
    reportOnce(rs, 'box:' + inst.tid + ':' + mo.kind, () =>
      warn(rs.game, `«${String(inst.name ?? '')}»: «${kind.type.label}» necesita una posición y un tamaño válidos; no se mueve`));
    return false;
  }
  if (kind.unstick) {
    const solids = kind.unstick === 'obstacles' ? ctx.obstacles : ctx.S.solids;
    const free = unstick(mo.m, solids, inst, Number(rs.layout.w) || 1920, Number(rs.layout.h) || 1080);
    mo.stuck = free === 'stuck';
    if (free !== 'free') {
      mo.m.vx = 0;
      if (free !== 'moved') mo.m.vy = 0;
    }
    if (mo.stuck) return false;
  }
  kind.step(ctx, mo, dt);
  syncOut(mo);
  return true;
}

export function behaviourStep(rs: RunState, kinds: ReadonlyMap<string, MovementKind>, dt: number): void {
  const sc = sceneOf(rs);
  gather(rs, sc, dt);
  const ctx: StepContext = { rs, S: sc.S, obstacles: sc.obstacles, ladders: sc.ladders, keys: keyboard(rs) };
  // Moving instances that are obstacles for physics bodies, where they stand at the start.
  for (const inst of sc.movers) {
    for (const b of movingBehaviours(inst)) {
      const kind = kinds.get(b.t);
      if (!kind?.obstacle?.(motionFor(rs, inst, b))) continue;
      const p = pooled(sc, b, inst);
      if (fillBox(inst, p, false) && p.w > 0 && p.h > 0) sc.obstacles.add(p);
    }
  }
  const stepped = new Map<MovementKind, Motion[]>();
  for (const inst of sc.movers) {
    for (const b of movingBehaviours(inst)) {
      const kind = kinds.get(b.t);
      if (!kind) continue;
      const mo = motionFor(rs, inst, b);
      if (!stepOne(ctx, kind, inst, mo, dt)) continue;
      const l = stepped.get(kind);
      if (l) l.push(mo);
      else stepped.set(kind, [mo]);
    }
  }
  for (const [kind, list] of stepped) kind.after?.(ctx, list, dt);
}

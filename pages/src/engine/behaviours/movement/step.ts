// The behaviour pre-step, step and post-step of each unpaused tick. Parameters are read (bad
// ones replaced and reported once) at every step, so events may change them at any time.
import { inOwnHitStop, warn, type Inst, type RunState } from '../../runtime';
import { readParams, type BadParam } from '../params';
import { proxy, unstick, type BoxIndex, type Proxy } from '../resolver';
import { keyboard } from './input';
import type { MovementKind, StepContext } from './kind';
import { motionState, movementRun, reportOnce, type Motion } from './motion';
import { fillBox, gather, indexObstacles, newScene, pooled, type Scene } from './scene';

const scenes = new WeakMap<object, Scene>();
function sceneOf(rs: RunState): Scene {
  const run = movementRun(rs);
  let s = scenes.get(run);
  if (!s) scenes.set(run, (s = newScene()));
  return s;
}

// The solids of the last movement step (behaviours that move after it test against them).
export const solidIndex = (rs: RunState): BoxIndex<Proxy> => sceneOf(rs).S.solids;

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

// Pre-step: remember the floor and the motion state at the start of the step.
function preStep(list: Motion[]): void {
  for (const mo of list) {
    mo.fl0 = mo.m.fl;
    mo.m.fl0 = mo.m.fl;
    mo.state0 = motionState(mo);
  }
}

// Post-step: the displacement since the previous post-step and the one-tick flags; the velocity
// and floor are copied onto the behaviour copy, where expressions read them.
function postStep(list: Motion[]): void {
  for (const mo of list) {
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
  }
}

function stepOne(ctx: StepContext, kind: MovementKind, inst: Inst, mo: Motion, dt: number): boolean {
  const rs = ctx.rs;
  // Parameters change only through the behaviour actions, which mark the copy (`_pv`).
  if (mo.pSrc !== mo.b.p || mo.pv !== mo.b._pv) {
    readParams(kind.type, mo.b.p, mo.p, ctx.bad);
    mo.pSrc = mo.b.p;
    mo.pv = mo.b._pv;
  }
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

// One unpaused tick of movement: gather, pre-step, every behaviour in scene order, the kinds'
// work after everyone moved, post-step.
export function movementStep(rs: RunState, kinds: ReadonlyMap<string, MovementKind>, dt: number): void {
  const sc = sceneOf(rs);
  gather(rs, sc, dt);
  preStep(sc.all);
  const extra: Proxy[] = [];
  for (const mo of sc.active) {
    if (!kinds.get(mo.kind)?.obstacle?.(mo)) continue;
    const p = pooled(sc, mo.b, mo.inst);
    if (fillBox(mo.inst, p, false) && p.w > 0 && p.h > 0) extra.push(p);
  }
  indexObstacles(sc, extra);
  const ctx: StepContext = { rs, S: sc.S, obstacles: sc.obstacles, ladders: sc.ladders, keys: keyboard(rs), bad: badParam(rs) };
  const stepped = new Map<MovementKind, Motion[]>();
  // A global hit-stop holds everyone still; an instance in its own hit-stop is left out of its
  // behaviours' step and of what the kinds do afterwards (forces, spin, joints, body collisions),
  // so nothing moves it. The pre- and post-step still run: the conditions see it standing.
  const frozen = rs.clock.frozen;
  for (const mo of sc.active) {
    if (frozen || inOwnHitStop(mo.inst)) continue;
    const kind = kinds.get(mo.kind);
    if (!kind || !stepOne(ctx, kind, mo.inst, mo, dt)) continue;
    const l = stepped.get(kind);
    if (l) l.push(mo);
    else stepped.set(kind, [mo]);
  }
  for (const [kind, list] of stepped) kind.after?.(ctx, list, dt);
  postStep(sc.all);
}

// The behaviour pre-step, step and post-step of each unpaused tick, and CarryPlayer after the
// camera. Parameters are read (and bad ones replaced and reported once) every step, so events
// may change them at any time.
import { warn, type Inst, type Json, type RunState } from '../../runtime';
import { stateAllows } from '../../modules/states';
import { bulletState, bulletStep } from '../bullet/logic';
import { BULLET } from '../bullet/type';
import { carry, type Rider } from '../carry/logic';
import { CARRY } from '../carry/type';
import { eightExtended, eightSimple } from '../eight/logic';
import { EIGHT } from '../eight/type';
import { readParams, type BadParam, type BehaviourType, type Params } from '../params';
import { applyJoint, collideAll, physicsExtend, physicsMove, physicsState, type Body, type End } from '../physics/logic';
import { PHYSICS } from '../physics/type';
import { platformState, platformStep, updateDrops } from '../platform/logic';
import { PLATFORM } from '../platform/type';
import { proxy, type Proxy } from '../resolver/boxes';
import type { Surfaces } from '../resolver/resolver';
import { unstick } from '../resolver/unstick';
import { keyboard, platformKeys } from './input';
import { motionFor, motionState, movingBehaviours, runOf, type BehaviourRun, type Motion } from './motion';
import { fillBox, gather, newScene, type Scene } from './scene';

const TYPES: Record<string, BehaviourType> = { platform: PLATFORM, eight: EIGHT, physics: PHYSICS, bullet: BULLET };

const scenes = new WeakMap<BehaviourRun, Scene>();
const sceneOf = (run: BehaviourRun): Scene => {
  let s = scenes.get(run);
  if (!s) scenes.set(run, (s = newScene()));
  return s;
};

function reportOnce(rs: RunState, run: BehaviourRun, key: string, message: string): void {
  if (run.reported.has(key)) return;
  run.reported.add(key);
  warn(rs.game, message);
}

function badParam(rs: RunState, run: BehaviourRun): (b: BadParam) => void {
  return (b) => reportOnce(rs, run, 'p:' + b.type.key + '.' + b.param.k + ':' + String(b.raw),
    `«${b.type.label}»: el valor ${JSON.stringify(b.raw) ?? String(b.raw)} de «${b.param.l}» no es válido; se usa ${b.used}`);
}

const scratchBox = proxy(0, 0, 0, 0);

// Copies the instance's box into the mover (its first hitbox's bounding box when it has one).
function syncIn(mo: Motion): boolean {
  if (!fillBox(mo.inst, scratchBox, false)) return false;
  const m = mo.m;
  mo.ox = scratchBox.x - (Number(mo.inst.x) || 0);
  mo.oy = scratchBox.y - (Number(mo.inst.y) || 0);
  m.x = scratchBox.x;
  m.y = scratchBox.y;
  m.w = scratchBox.w;
  m.h = scratchBox.h;
  if (!Number.isFinite(m.vx)) m.vx = 0;
  if (!Number.isFinite(m.vy)) m.vy = 0;
  return true;
}

function syncOut(mo: Motion): void {
  const m = mo.m;
  if (!Number.isFinite(m.x) || !Number.isFinite(m.y)) return;
  mo.inst.x = m.x - mo.ox;
  mo.inst.y = m.y - mo.oy;
}

// ---- pre-step and post-step ----------------------------------------------------------------------

function eachMotion(rs: RunState, fn: (mo: Motion) => void): void {
  const run = runOf(rs);
  for (const inst of rs.instances) {
    if (inst.dead || inst.gone || !Array.isArray(inst.bhv)) continue;
    for (const b of movingBehaviours(inst)) fn(motionFor(run, inst, b));
  }
}

export function preStep(rs: RunState): void {
  eachMotion(rs, (mo) => {
    mo.fl0 = mo.m.fl;
    mo.m.fl0 = mo.m.fl;
    mo.state0 = motionState(mo);
  });
}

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
    const v = velocity(mo);
    mo.b._vx = v.vx;
    mo.b._vy = v.vy;
    mo.b._floor = mo.m.fl;
  });
}

export function velocity(mo: Motion): { vx: number; vy: number } {
  if (mo.bullet) return { vx: mo.bullet.vx, vy: mo.bullet.vy };
  return { vx: mo.m.vx, vy: mo.m.vy };
}

// ---- the step ----------------------------------------------------------------------------------

function clearRequests(mo: Motion): void {
  mo.sim.left = mo.sim.right = mo.sim.up = mo.sim.down = mo.sim.jump = false;
  mo.simX = mo.simY = 0;
  mo.simUsed = false;
  mo.dropReq = false;
}

function stepPlatform(rs: RunState, sc: Scene, mo: Motion, p: Params, dt: number): void {
  const st = (mo.plat ??= platformState(mo.m));
  const kbd = keyboard(rs);
  const keys = platformKeys(rs, mo.inst, kbd, p.kb === 1, mo.sim);
  const drop = mo.dropReq || (p.dropk === 1 && keys.down);
  updateDrops(mo.m, drop, sc.S.jumpthrus);
  const h = (keys.right ? 1 : 0) - (keys.left ? 1 : 0);
  platformStep(st, p, keys, h, { S: sc.S, ladders: sc.ladders }, dt);
  if (st.jumped) mo.jumpedNow = true;
}

function stepEight(rs: RunState, sc: Scene, mo: Motion, p: Params, dt: number): void {
  let x = 0, y = 0;
  const blocked = mo.ignore || !stateAllows(rs, mo.inst, 'mv');
  if (!blocked) {
    if (p.ctl === 1) {
      const k = keyboard(rs);
      x = (k.right ? 1 : 0) - (k.left ? 1 : 0);
      y = (k.down ? 1 : 0) - (k.up ? 1 : 0);
    }
    x += mo.simX;
    y += mo.simY;
    x = Math.max(-1, Math.min(1, x));
    y = Math.max(-1, Math.min(1, y));
  }
  if (p.acc !== 0 || p.dec !== 0 || p.dirs !== 0 || p.ctl === 0 || mo.simUsed) eightExtended(mo.m, p, x, y, sc.S, dt);
  else eightSimple(mo.m, x, y, p.speed, sc.S, dt);
}

function physicsSurfaces(sc: Scene): Surfaces {
  return { solids: sc.obstacles, jumpthrus: sc.S.jumpthrus, slopes: sc.S.slopes };
}

function stepOne(rs: RunState, run: BehaviourRun, sc: Scene, inst: Inst, b: Json, dt: number, bodies: Motion[]): void {
  const mo = motionFor(run, inst, b);
  const type = TYPES[mo.kind];
  const p = readParams(type, b.p, mo.p, badParam(rs, run));
  if (!syncIn(mo)) {
    reportOnce(rs, run, 'box:' + inst.tid + ':' + mo.kind, `«${String(inst.name ?? '')}»: «${type.label}» necesita una posición y un tamaño válidos; no se mueve`);
    clearRequests(mo);
    return;
  }
  if (mo.kind !== 'bullet') {
    const solids = mo.kind === 'physics' ? sc.obstacles : sc.S.solids;
    const free = unstick(mo.m, solids, inst, Number(rs.layout.w) || 1920, Number(rs.layout.h) || 1080);
    mo.stuck = free === 'stuck';
    if (free !== 'free') {
      mo.m.vx = 0;
      if (free !== 'moved') mo.m.vy = 0;
    }
    if (mo.stuck) {
      clearRequests(mo);
      return;
    }
  }
  if (mo.kind === 'platform') stepPlatform(rs, sc, mo, p, dt);
  else if (mo.kind === 'eight') stepEight(rs, sc, mo, p, dt);
  else if (mo.kind === 'physics') {
    mo.phys ??= physicsState(mo.m);
    physicsMove(mo.phys, p, physicsSurfaces(sc), dt);
    bodies.push(mo);
  } else if (mo.kind === 'bullet') bulletStep(mo.m, (mo.bullet ??= bulletState()), p, sc.S.solids, inst, dt);
  syncOut(mo);
  clearRequests(mo);
}

// Physics bodies that take no part in body collisions are obstacles for the other bodies.
function addBodyObstacles(sc: Scene): void {
  for (const inst of sc.movers) {
    for (const b of movingBehaviours(inst)) {
      if (b.t !== 'physics' || Number(b.p?.collide) === 1) continue;
      let px = sc.pool.get(b);
      if (!px) sc.pool.set(b, (px = proxy(0, 0, 0, 0, { owner: inst })));
      if (fillBox(inst, px, false) && px.w > 0 && px.h > 0) sc.obstacles.add(px);
    }
  }
}

export function behaviourStep(rs: RunState, dt: number): void {
  const run = runOf(rs);
  const sc = sceneOf(run);
  gather(rs, sc, (inst) => solidSpeed(run, inst, dt));
  addBodyObstacles(sc);
  const bodies: Motion[] = [];
  for (const inst of sc.movers) {
    for (const b of movingBehaviours(inst)) stepOne(rs, run, sc, inst, b, dt, bodies);
  }
  physicsAfter(rs, run, bodies, dt);
}

// A solid's own vertical speed (for wall slides), from its position at the previous step.
function solidSpeed(run: BehaviourRun, inst: Inst, dt: number): number {
  const y = Number(inst.y) || 0;
  const prev = run.prevSolid.get(inst);
  if (!prev) run.prevSolid.set(inst, { x: Number(inst.x) || 0, y });
  const vy = prev && dt > 0 ? (y - prev.y) / dt : 0;
  if (prev) prev.y = y;
  return Number.isFinite(vy) ? vy : 0;
}

// ---- physics after every instance moved: forces, spin, joints, body collisions ---------------------

function physicsAfter(rs: RunState, run: BehaviourRun, bodies: Motion[], dt: number): void {
  if (!bodies.length) return;
  for (const mo of bodies) {
    syncIn(mo);
    const turn = physicsExtend(mo.phys!, mo.p, mo.m.w, dt, false);
    if (turn) mo.inst.rot = (Number(mo.inst.rot) || 0) + turn;
  }
  const moved = new Set(bodies);
  for (const mo of bodies) joints(run, mo, moved, dt);
  const colliding: Body[] = [];
  for (const mo of bodies) {
    if (mo.p.collide !== 1) continue;
    mo.phys!.hit = false;
    colliding.push({ m: mo.m, inv: 1 / mo.p.mass, bounce: mo.p.bounce, st: mo.phys! });
  }
  if (colliding.length > 1) collideAll(colliding);
  for (const mo of bodies) syncOut(mo);
}

function endOf(run: BehaviourRun, inst: Inst, moved: Set<Motion>): { end: End; mo: Motion | null } {
  const b = Array.isArray(inst.bhv) ? inst.bhv.find((x: Json) => x && x.t === 'physics' && x.on !== false) : undefined;
  const mo = b ? run.byBhv.get(b) ?? null : null;
  if (mo && mo.phys && moved.has(mo)) return { end: { x: mo.m.x, y: mo.m.y, vx: mo.m.vx, vy: mo.m.vy, inv: 1 / mo.p.mass }, mo };
  return { end: { x: Number(inst.x) || 0, y: Number(inst.y) || 0, vx: 0, vy: 0, inv: 0 }, mo: null };
}

function joints(run: BehaviourRun, mo: Motion, moved: Set<Motion>, dt: number): void {
  const st = mo.phys!;
  if (!st.joints.length) return;
  st.joints = st.joints.filter((j) => !(j.to as Inst).dead && !(j.to as Inst).gone);
  for (const j of st.joints) {
    const a: End = { x: mo.m.x, y: mo.m.y, vx: mo.m.vx, vy: mo.m.vy, inv: 1 / mo.p.mass };
    const other = endOf(run, j.to as Inst, moved);
    applyJoint(a, other.end, j, dt);
    if (!finiteEnd(a) || !finiteEnd(other.end)) continue;
    mo.m.x = a.x; mo.m.y = a.y; mo.m.vx = a.vx; mo.m.vy = a.vy;
    if (other.mo) {
      const m = other.mo.m;
      m.x = other.end.x; m.y = other.end.y; m.vx = other.end.vx; m.vy = other.end.vy;
    }
  }
}

const finiteEnd = (e: End) => Number.isFinite(e.x) && Number.isFinite(e.y) && Number.isFinite(e.vx) && Number.isFinite(e.vy);

// ---- CarryPlayer, after the camera -----------------------------------------------------------------

const RIDER_KINDS = [new Set(['platform']), new Set(['platform', 'eight', 'physics'])];

function qualifies(inst: Inst, who: number): boolean {
  if (!Array.isArray(inst.bhv)) return false;
  if (who === 2) return inst.bhv.some((b: Json) => b && b.on !== false && b.t !== 'carry');
  const kinds = RIDER_KINDS[who] ?? RIDER_KINDS[0];
  return inst.bhv.some((b: Json) => b && b.on !== false && kinds.has(b.t));
}

export function carryStep(rs: RunState): void {
  const run = runOf(rs);
  const sc = sceneOf(run);
  if (!sc.carriers.length) return;
  for (const c of sc.carriers) {
    if (c.dead || c.gone) continue;
    const b = c.bhv.find((x: Json) => x && x.t === 'carry');
    const p = readParams(CARRY, b?.p, {}, badParam(rs, run));
    const x = Number(c.x), y = Number(c.y);
    if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
    const rec = run.carried.get(c) ?? { x, y, riders: 0, has: false, on: false };
    run.carried.set(c, rec);
    rec.on = false;
    if (rec.x === x && rec.y === y) continue;
    const riders: { r: Rider; inst: Inst; mo: Motion | null }[] = [];
    for (const o of rs.instances) {
      if (o === c || o.dead || o.gone || !qualifies(o, p.who)) continue;
      const mo = run.byInst.get(o) ?? null;
      const r: Rider = { x: Number(o.x) || 0, y: Number(o.y) || 0, w: Math.abs(Number(o.w)) || 0, h: Math.abs(Number(o.h)) || 0, vy: mo ? velocity(mo).vy : 0, fl: mo ? mo.m.fl : false };
      riders.push({ r, inst: o, mo });
    }
    const box = { x, y, w: Math.abs(Number(c.w)) || 0, h: Math.abs(Number(c.h)) || 0 };
    const moved = carry(box, rec.x, rec.y, p.tol, riders.map((e) => e.r));
    for (const e of riders) {
      if (!moved.includes(e.r)) continue;
      e.inst.x = e.r.x;
      e.inst.y = e.r.y;
      if (e.mo) {
        e.mo.m.fl = true;
        e.mo.b._floor = true;
      }
    }
    rec.has = moved.length > 0;
    rec.on = moved.length > rec.riders;
    rec.riders = moved.length;
    rec.x = x;
    rec.y = y;
  }
}

// The movement state of behaviour copies while a layout runs: one record per moving behaviour
// (platform, eight, physics, bullet), kept in the behaviours' run-state slot and never saved with
// the project.
import type { Inst, Json, RunState } from '../../runtime';
import { slot, slotOf } from '../../runtime';
import type { BulletState } from '../bullet/logic';
import type { Params } from '../params';
import { noKeys, type Keys, type PlatformState } from '../platform/logic';
import type { PhysicsState } from '../physics/logic';
import { mover, type Mover } from '../resolver/resolver';

export type MotionState = 'idle' | 'run' | 'jump' | 'fall';

export const MOVING = new Set(['platform', 'eight', 'physics', 'bullet']);

export interface Motion {
  kind: string;
  inst: Inst;
  b: Json; // the behaviour copy
  m: Mover; // box of the first hitbox (or the rectangle), velocity, floor
  ox: number; // box centre − instance position
  oy: number;
  p: Params; // parameters as read for this step
  // Pre-step and post-step bookkeeping.
  fl0: boolean;
  state0: MotionState;
  lastX: number;
  lastY: number;
  seen: boolean;
  dx: number;
  dy: number;
  landed: boolean;
  jumped: boolean;
  jumpedNow: boolean; // the `jump` action or a behaviour jumped during this tick
  stuck: boolean;
  // Per-tick requests from actions.
  sim: Keys;
  simX: number;
  simY: number;
  simUsed: boolean;
  dropReq: boolean;
  ignore: boolean; // 8 direcciones: input ignored
  plat: PlatformState | null;
  bullet: BulletState | null;
  phys: PhysicsState | null;
}

export interface BehaviourRun {
  byBhv: WeakMap<object, Motion>;
  byInst: WeakMap<Inst, Motion>; // the instance's first moving behaviour
  reported: Set<string>;
  carried: WeakMap<Inst, { x: number; y: number; riders: number; has: boolean; on: boolean }>;
  prevSolid: WeakMap<Inst, { x: number; y: number }>;
}

export const RUN = slot<BehaviourRun>(() => ({
  byBhv: new WeakMap(), byInst: new WeakMap(), reported: new Set(), carried: new WeakMap(), prevSolid: new WeakMap(),
}));

export const runOf = (rs: RunState): BehaviourRun => slotOf(rs, RUN);

export function motionFor(run: BehaviourRun, inst: Inst, b: Json): Motion {
  let mo = run.byBhv.get(b);
  if (mo) return mo;
  const x = Number(inst.x) || 0, y = Number(inst.y) || 0;
  mo = {
    kind: String(b.t), inst, b, m: mover(x, y, Math.abs(Number(inst.w)) || 0, Math.abs(Number(inst.h)) || 0, { owner: inst }),
    ox: 0, oy: 0, p: {}, fl0: false, state0: 'idle', lastX: x, lastY: y, seen: false, dx: 0, dy: 0,
    landed: false, jumped: false, jumpedNow: false, stuck: false,
    sim: noKeys(), simX: 0, simY: 0, simUsed: false, dropReq: false, ignore: false,
    plat: null, bullet: null, phys: null,
  };
  run.byBhv.set(b, mo);
  if (!run.byInst.has(inst)) run.byInst.set(inst, mo);
  return mo;
}

// The enabled moving behaviours of an instance, in its order.
export function movingBehaviours(inst: Inst): Json[] {
  const out: Json[] = [];
  if (!Array.isArray(inst.bhv)) return out;
  for (const b of inst.bhv) if (b && b.on !== false && MOVING.has(b.t)) out.push(b);
  return out;
}

// The motion conditions read: the instance's first moving behaviour (made on first use).
export function primaryMotion(rs: RunState, inst: Inst): Motion | null {
  const run = runOf(rs);
  const known = run.byInst.get(inst);
  if (known) return known;
  const b = Array.isArray(inst.bhv) ? inst.bhv.find((x: Json) => x && MOVING.has(x.t)) : undefined;
  return b ? motionFor(run, inst, b) : null;
}

export function motionState(mo: Motion): MotionState {
  if (mo.m.fl) return Math.abs(mo.dx) > 0.05 ? 'run' : 'idle';
  return mo.m.vy < 0 ? 'jump' : 'fall';
}

export const hasBehaviour = (inst: Inst, key: string): boolean =>
  Array.isArray(inst.bhv) && inst.bhv.some((b: Json) => b && b.t === key && b.on !== false);

export const behaviourOf = (inst: Inst, key: string): Json | undefined =>
  Array.isArray(inst.bhv) ? inst.bhv.find((b: Json) => b && b.t === key) : undefined;

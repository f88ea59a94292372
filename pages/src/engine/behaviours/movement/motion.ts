// The movement state of behaviour copies while a layout runs: one record per moving behaviour
// (platform, eight, physics, bullet), kept in the movement run-state slot and never saved with
// the project. Each behaviour keeps its own extras in its own slot, keyed by the record.
import { slot, slotOf, type Inst, type Json, type RunState } from '../../runtime';
import type { Params } from '../params';
import { mover, type Mover } from '../resolver';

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
  pSrc: unknown; // the parameter object and version (`_pv`) they were read from
  pv: unknown;
  fl0: boolean; // on the floor at the start of the step
  state0: MotionState;
  lastX: number; // position at the previous post-step
  lastY: number;
  seen: boolean;
  dx: number; // displacement of the tick
  dy: number;
  landed: boolean;
  jumped: boolean;
  jumpedNow: boolean; // a jump was made during this tick
  stuck: boolean;
}

export interface MovementRun {
  byBhv: WeakMap<object, Motion>;
  reported: Set<string>;
}

const RUN = slot<MovementRun>(() => ({ byBhv: new WeakMap(), reported: new Set() }));

export const movementRun = (rs: RunState): MovementRun => slotOf(rs, RUN);

export function motionFor(rs: RunState, inst: Inst, b: Json): Motion {
  const run = movementRun(rs);
  let mo = run.byBhv.get(b);
  if (mo) return mo;
  const x = Number(inst.x) || 0, y = Number(inst.y) || 0;
  mo = {
    kind: String(b.t), inst, b, m: mover(x, y, Math.abs(Number(inst.w)) || 0, Math.abs(Number(inst.h)) || 0, { owner: inst }),
    ox: 0, oy: 0, p: {}, pSrc: null, pv: undefined, fl0: false, state0: 'idle', lastX: x, lastY: y, seen: false, dx: 0, dy: 0,
    landed: false, jumped: false, jumpedNow: false, stuck: false,
  };
  run.byBhv.set(b, mo);
  return mo;
}

// The record conditions and actions read: the instance's first moving behaviour (or the first
// of the given kind).
export function motionOf(rs: RunState, inst: Inst, kind?: string): Motion | null {
  if (!Array.isArray(inst.bhv)) return null;
  const b = inst.bhv.find((x: Json) => x && (kind ? x.t === kind : MOVING.has(x.t)));
  return b ? motionFor(rs, inst, b) : null;
}

export function motionState(mo: Motion): MotionState {
  if (mo.m.fl) return Math.abs(mo.dx) > 0.05 ? 'run' : 'idle';
  return mo.m.vy < 0 ? 'jump' : 'fall';
}

// Changes a parameter of a behaviour copy from an action: the step reads it again next time.
export function setBehaviourParam(b: Json, key: string, value: number): void {
  (b.p ??= {})[key] = value;
  b._pv = (Number(b._pv) || 0) + 1;
}

export function reportOnce(rs: RunState, key: string, report: () => void): void {
  const run = movementRun(rs);
  if (run.reported.has(key)) return;
  run.reported.add(key);
  report();
}

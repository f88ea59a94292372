// The shared movement step: the module that runs the pre-step, the behaviour step and the
// post-step after the events, with the moving behaviours it is given.
import type { EngineModule, Inst, Json, RunState } from '../../runtime';
import { movementDefs } from './defs';
import type { MovementKind } from './kind';
import { motionOf } from './motion';
import { movementStep } from './step';

export function movementModule(kinds: readonly MovementKind[]): EngineModule {
  const byKey = new Map(kinds.map((k) => [k.type.key, k]));
  const defs = movementDefs(byKey);
  return {
    id: 'movement',
    conditions: defs.conditions,
    actions: defs.actions,
    systems: [{
      phase: 'afterEvents',
      run: (rs, dt) => movementStep(rs, byKey, dt),
    }],
    inspect: (rs: RunState, inst: Inst): Record<string, Json> => {
      const mo = motionOf(rs, inst);
      return mo ? { vx: round(mo.m.vx), vy: round(mo.m.vy), floor: mo.m.fl } : {};
    },
  };
}

const round = (v: number) => Math.round(v * 1000) / 1000;

export type { MovementKind, StepContext } from './kind';
export { keyboard } from './input';
export { motionFor, motionOf, motionState, movementRun, reportOnce, setBehaviourParam, MOVING, type Motion, type MotionState } from './motion';
export { syncIn, syncOut, badParam, solidIndex } from './step';
export { fillBox } from './scene';

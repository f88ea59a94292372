// The platform behaviour in the shared step: its keys (keyboard with default controls, simulated
// keys, the state's blocks), drop-through requests, and its state kept beside the motion record.
import { slot, slotOf, type RunState } from '../../runtime';
import { stateAllows } from '../../modules/states';
import { noKeys, type Keys } from '../keys';
import type { Motion, MovementKind, StepContext } from '../movement';
import { platformState, platformStep, updateDrops, type PlatformState } from './logic';
import { PLATFORM } from './type';

export interface PlatformRec {
  st: PlatformState;
  sim: Keys; // simulated keys of this tick
  keys: Keys; // the keys of this step (reused)
  dropReq: boolean; // "Caer a través de plataforma" this tick
}

const RECS = slot(() => new WeakMap<Motion, PlatformRec>());

export function platformRec(rs: RunState, mo: Motion): PlatformRec {
  const recs = slotOf(rs, RECS);
  let r = recs.get(mo);
  if (!r) recs.set(mo, (r = { st: platformState(mo.m), sim: noKeys(), keys: noKeys(), dropReq: false }));
  return r;
}

function keysFor(ctx: StepContext, mo: Motion, rec: PlatformRec): Keys {
  const kb = mo.p.kb === 1, k = rec.keys, sim = rec.sim, c = ctx.keys;
  k.left = (kb && c.left) || sim.left;
  k.right = (kb && c.right) || sim.right;
  k.up = (kb && c.up) || sim.up;
  k.down = (kb && c.down) || sim.down;
  k.jump = (kb && c.jump) || sim.jump;
  if (!stateAllows(ctx.rs, mo.inst, 'mv')) k.left = k.right = false;
  if (!stateAllows(ctx.rs, mo.inst, 'jp')) k.up = k.jump = false;
  return k;
}

export const platformKind: MovementKind = {
  type: PLATFORM,
  unstick: 'solids',
  step(ctx, mo, dt) {
    const rec = platformRec(ctx.rs, mo);
    const keys = keysFor(ctx, mo, rec);
    updateDrops(mo.m, rec.dropReq || (mo.p.dropk === 1 && keys.down), ctx.S.jumpthrus);
    platformStep(rec.st, mo.p, keys, (keys.right ? 1 : 0) - (keys.left ? 1 : 0), { S: ctx.S, ladders: ctx.ladders }, dt);
    if (rec.st.jumped) mo.jumpedNow = true;
    rec.sim.left = rec.sim.right = rec.sim.up = rec.sim.down = rec.sim.jump = false;
    rec.dropReq = false;
  },
};

// 8 direcciones in the shared step: keyboard (default controls), simulated directions, the
// state's block on moving and "ignore input".
import { slot, slotOf, type RunState } from '../../runtime';
import { stateAllows } from '../../modules/states';
import type { Motion, MovementKind } from '../movement';
import { eightExtended, eightSimple } from './logic';
import { EIGHT } from './type';

export interface EightRec {
  simX: number;
  simY: number;
  simUsed: boolean; // simulated input makes the step the extended one
  ignore: boolean;
}

const RECS = slot(() => new WeakMap<Motion, EightRec>());

export function eightRec(rs: RunState, mo: Motion): EightRec {
  const recs = slotOf(rs, RECS);
  let r = recs.get(mo);
  if (!r) recs.set(mo, (r = { simX: 0, simY: 0, simUsed: false, ignore: false }));
  return r;
}

const clamp1 = (v: number) => Math.max(-1, Math.min(1, v));

export const eightKind: MovementKind = {
  type: EIGHT,
  unstick: 'solids',
  step(ctx, mo, dt) {
    const rec = eightRec(ctx.rs, mo);
    const p = mo.p;
    let x = 0, y = 0;
    if (!rec.ignore && stateAllows(ctx.rs, mo.inst, 'mv')) {
      if (p.ctl === 1) {
        x = (ctx.keys.right ? 1 : 0) - (ctx.keys.left ? 1 : 0);
        y = (ctx.keys.down ? 1 : 0) - (ctx.keys.up ? 1 : 0);
      }
      x = clamp1(x + rec.simX);
      y = clamp1(y + rec.simY);
    }
    if (p.acc !== 0 || p.dec !== 0 || p.dirs !== 0 || p.ctl === 0 || rec.simUsed) eightExtended(mo.m, p, x, y, ctx.S, dt);
    else eightSimple(mo.m, x, y, p.speed, ctx.S, dt);
    rec.simX = rec.simY = 0;
    rec.simUsed = false;
  },
};

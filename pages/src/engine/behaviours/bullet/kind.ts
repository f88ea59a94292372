// Proyectil in the shared step; its velocity is mirrored on the motion record.
import { slot, slotOf, type RunState } from '../../runtime';
import type { Motion, MovementKind } from '../movement';
import { bulletState, bulletStep, type BulletState } from './logic';
import { BULLET } from './type';

const STATES = slot(() => new WeakMap<Motion, BulletState>());

export function bulletOf(rs: RunState, mo: Motion): BulletState {
  const m = slotOf(rs, STATES);
  let st = m.get(mo);
  if (!st) m.set(mo, (st = bulletState()));
  return st;
}

export const bulletKind: MovementKind = {
  type: BULLET,
  unstick: null,
  step(ctx, mo, dt) {
    const st = bulletOf(ctx.rs, mo);
    bulletStep(mo.m, st, mo.p, ctx.S.solids, mo.inst, dt);
    mo.m.vx = st.vx;
    mo.m.vy = st.vy;
  },
  setVelocity(rs, mo, vx, vy) {
    const st = bulletOf(rs, mo);
    st.ext = true;
    st.vx = mo.m.vx = vx;
    st.vy = mo.m.vy = vy;
  },
};

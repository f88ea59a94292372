// Física actions (impulses, forces, spin, mass, joints) and conditions (moving, hit, jointed).
import { Definitions, filter, forEachPicked, num, numOf, P, type CItem, type Inst, type Sol, type World } from '../../runtime';
import { motionOf, setBehaviourParam, type Motion } from '../movement';
import { physicsOf } from './kind';
import { ROD, ROPE, SPRING } from './logic';

export const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const RAD = Math.PI / 180;

const each = (run: (w: World, it: CItem, sol: Sol, inst: Inst, mo: Motion) => void) => (w: World, it: CItem, sol: Sol) =>
  forEachPicked(w, it, sol, (inst) => {
    const mo = motionOf(w.rs, inst, 'physics');
    if (mo) run(w, it, sol, inst, mo);
  });
const n = (w: World, it: CItem, key: string, sol: Sol, inst: Inst, d: number) => {
  const v = num(w, it, key, sol, inst, String(d));
  return Number.isFinite(v) ? v : 0;
};
const massOf = (mo: Motion) => {
  const m = Number(mo.b.p?.mass);
  return Number.isFinite(m) && m > 0 ? m : 1;
};

defs.action({ id: 'phImpulse', bh: 'physics', s: 'obj', l: 'Dar impulso con ángulo (Física)', ic: '⚽', ps: [P.expr('angle', 'Ángulo (grados)', '-90'), P.expr('force', 'Fuerza por unidad de masa', '400')], cat: BHV },
  each((w, it, sol, inst, mo) => {
    const a = n(w, it, 'angle', sol, inst, -90) * RAD, f = n(w, it, 'force', sol, inst, 400);
    mo.m.vx += Math.cos(a) * f;
    mo.m.vy += Math.sin(a) * f;
    if (mo.m.vy < 0) mo.m.fl = false;
  }));
defs.action({ id: 'phImpulseXY', bh: 'physics', s: 'obj', l: 'Dar impulso X / Y (Física)', ic: '⚽', ps: [P.expr('x', 'X (px/s)', '0'), P.expr('y', 'Y (px/s)', '-400')], cat: BHV },
  each((w, it, sol, inst, mo) => {
    mo.m.vx += n(w, it, 'x', sol, inst, 0);
    mo.m.vy += n(w, it, 'y', sol, inst, -400);
    if (mo.m.vy < 0) mo.m.fl = false;
  }));
defs.action({ id: 'phForce', bh: 'physics', s: 'obj', l: 'Aplicar fuerza este tick (Física)', ic: '🌬', ps: [P.expr('angle', 'Ángulo (grados)', '0'), P.expr('force', 'Fuerza', '600')], cat: BHV },
  each((w, it, sol, inst, mo) => {
    const a = n(w, it, 'angle', sol, inst, 0) * RAD, f = n(w, it, 'force', sol, inst, 600);
    const st = physicsOf(w.rs, mo);
    st.fx += Math.cos(a) * f;
    st.fy += Math.sin(a) * f;
  }));
defs.action({ id: 'phSpin', bh: 'physics', s: 'obj', l: 'Establecer giro (Física)', ic: '⟳', ps: [P.expr('v', 'Grados por segundo', '180')], cat: BHV },
  each((w, it, sol, inst, mo) => {
    physicsOf(w.rs, mo).spin = n(w, it, 'v', sol, inst, 180);
  }));
defs.action({ id: 'phTorque', bh: 'physics', s: 'obj', l: 'Dar par de giro (Física)', ic: '⟳', ps: [P.expr('v', 'Grados por segundo', '180')], cat: BHV },
  each((w, it, sol, inst, mo) => {
    physicsOf(w.rs, mo).spin += n(w, it, 'v', sol, inst, 180) / massOf(mo);
  }));
defs.action({ id: 'phMass', bh: 'physics', s: 'obj', l: 'Cambiar masa (Física)', ic: '⚖', ps: [P.expr('mass', 'Masa', '1')], cat: BHV },
  each((w, it, sol, inst, mo) => {
    const m = num(w, it, 'mass', sol, inst, '1');
    if (Number.isFinite(m) && m > 0) setBehaviourParam(mo.b, 'mass', m);
  }));
defs.action({ id: 'phStopAll', bh: 'physics', s: 'obj', l: 'Detener todo movimiento (Física)', ic: '■', cat: BHV }, each((w, _it, _sol, _i, mo) => {
  const st = physicsOf(w.rs, mo);
  mo.m.vx = mo.m.vy = 0;
  st.spin = st.fx = st.fy = 0;
}));

const KINDS = [ROD, ROPE, SPRING];
defs.action({
  id: 'phJoint', bh: 'physics', s: 'obj', l: 'Unir con una articulación (Física)', ic: '🔗', cat: BHV,
  ps: [P.obj('what', 'Unir con'), P.sel('kind', 'Tipo', ['Barra', 'Cuerda', 'Muelle'], 0), P.expr('len', 'Longitud (0 = la distancia actual)', '0'), P.expr('k', 'Rigidez del muelle', '60'), P.expr('damp', 'Amortiguación del muelle', '4')],
}, (w, it, sol) => {
  const key = it.p.what == null || it.p.what === '' ? null : 't' + it.p.what;
  if (!key) return;
  const others = w.picked(sol, key);
  forEachPicked(w, it, sol, (inst) => {
    const mo = motionOf(w.rs, inst, 'physics');
    if (!mo) return;
    let best: Inst | null = null, bestD = Infinity;
    for (const o of others) {
      const d = Math.hypot(o.x - inst.x, o.y - inst.y);
      if (o !== inst && d < bestD) [best, bestD] = [o, d];
    }
    if (!best || !Number.isFinite(bestD)) return;
    const len = n(w, it, 'len', sol, inst, 0);
    physicsOf(w.rs, mo).joints.push({
      to: best, kind: KINDS[Number(it.p.kind)] ?? ROD, len: len > 0 ? len : bestD,
      k: Math.max(0, n(w, it, 'k', sol, inst, 60)), damp: Math.max(0, n(w, it, 'damp', sol, inst, 4)),
    });
  });
});
defs.action({ id: 'phJointOff', bh: 'physics', s: 'obj', l: 'Quitar articulaciones (Física)', ic: '✂', ps: [{ k: 'what', t: 'obj', l: 'Con (vacío = todas)', zero: true }], cat: BHV },
  each((w, it, _sol, _i, mo) => {
    const st = physicsOf(w.rs, mo);
    const key = it.p.what == null || it.p.what === '' || Number(it.p.what) === 0 ? null : 't' + it.p.what;
    const matches = (o: Inst) => o.tid === key || (o.fam != null && 't' + o.fam === key);
    st.joints = key ? st.joints.filter((j) => !matches(j.to as Inst)) : [];
  }));

defs.condition({ id: 'phMoving', bh: 'physics', s: 'obj', l: 'Se mueve más rápido que… (Física)', ic: '⚽', ps: [P.expr('v', 'Velocidad (px/s)', '10')], cat: 'Movimiento' },
  (w, it, sol) => {
    const v = numOf(w, it, 'v', sol, '10');
    return filter(w, it, sol, (inst) => {
      const mo = motionOf(w.rs, inst, 'physics');
      return mo !== null && Math.hypot(mo.m.vx, mo.m.vy) > v(inst);
    });
  });
const test = (fn: (w: World, mo: Motion) => boolean) => (w: World, it: CItem, sol: Sol) =>
  filter(w, it, sol, (inst) => {
    const mo = motionOf(w.rs, inst, 'physics');
    return mo !== null && fn(w, mo);
  });
defs.condition({ id: 'phHit', bh: 'physics', s: 'obj', l: 'Chocó con otro cuerpo (Física)', ic: '💥', cat: 'Movimiento' }, test((w, mo) => physicsOf(w.rs, mo).hit));
defs.condition({ id: 'phJointed', bh: 'physics', s: 'obj', l: 'Tiene articulaciones (Física)', ic: '🔗', cat: 'Movimiento' }, test((w, mo) => physicsOf(w.rs, mo).joints.length > 0));

// Órbita: the object circles (or follows an ellipse) around its starting place, a point or
// another instance, at a speed in degrees per second.
import { Definitions, num, P, type EngineModule, type Inst } from '../../runtime';
import { alive, angleTo, eachRec, nearestOf, setParam, typeParam, type ExtraKind } from '../extras';
import type { BehaviourType } from '../params';
import { orbitPoint } from './logic';

export const ORBIT: BehaviourType = {
  key: 'orbit',
  label: 'Órbita',
  icon: '🪐',
  params: [
    { k: 'speed', l: 'Velocidad (grados/s)', d: 90 },
    { k: 'acc', l: 'Aceleración (grados/s²)', d: 0 },
    { k: 'rx', l: 'Radio principal (px)', d: 100, min: 0 },
    { k: 'ry', l: 'Radio secundario (px)', d: 100, min: 0 },
    { k: 'off', l: 'Giro de la elipse (grados)', d: 0 },
    { k: 'start', l: 'Ángulo inicial (grados)', d: 0 },
    { k: 'face', l: 'Girar con el movimiento', d: 0, t: 'b' },
  ],
};

interface OrbitState {
  cx: number;
  cy: number;
  a: number; // current angle on the orbit (degrees)
  host: Inst | null; // the centre follows this instance
}

const n = (v: unknown): number => Number(v) || 0;

export const orbitKind: ExtraKind<OrbitState> = {
  type: ORBIT,
  state: (inst, p) => ({ cx: n(inst.x), cy: n(inst.y), a: p.start, host: null }),
  step(_ctx, rec, dt) {
    const { st, p, inst } = rec;
    if (st.host) {
      if (alive(st.host)) {
        st.cx = n(st.host.x);
        st.cy = n(st.host.y);
      } else st.host = null; // the centre stays where the instance was last
    }
    if (p.acc !== 0) setParam(rec, 'speed', p.speed + p.acc * dt);
    st.a += p.speed * dt;
    const to = orbitPoint(st.cx, st.cy, st.a, p.rx, p.ry, p.off);
    if (p.face === 1 && (to.x !== inst.x || to.y !== inst.y)) inst.rot = angleTo(n(inst.x), n(inst.y), to.x, to.y);
    inst.x = to.x;
    inst.y = to.y;
  },
};

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const setter = (key: string, min = -Infinity) => eachRec(orbitKind, (w, it, sol, rec) => {
  const v = num(w, it, key, sol, rec.inst);
  if (Number.isFinite(v)) setParam(rec, key, Math.max(min, v));
});
defs.action({ id: 'obSpeed', bh: 'orbit', s: 'obj', l: 'Cambiar velocidad (Órbita)', ic: '🪐', ps: [P.expr('speed', 'Velocidad (grados/s)', '90')], cat: BHV }, setter('speed'));
defs.action({ id: 'obAccel', bh: 'orbit', s: 'obj', l: 'Cambiar aceleración (Órbita)', ic: '🪐', ps: [P.expr('acc', 'Aceleración (grados/s²)', '0')], cat: BHV }, setter('acc'));
defs.action({ id: 'obRadius', bh: 'orbit', s: 'obj', l: 'Cambiar radios (Órbita)', ic: '🪐', ps: [P.expr('rx', 'Radio principal (px)', '100'), P.expr('ry', 'Radio secundario (px)', '100')], cat: BHV },
  eachRec(orbitKind, (w, it, sol, rec) => {
    for (const k of ['rx', 'ry']) {
      const v = num(w, it, k, sol, rec.inst);
      if (Number.isFinite(v)) setParam(rec, k, Math.max(0, v));
    }
  }));
defs.action({ id: 'obAngle', bh: 'orbit', s: 'obj', l: 'Cambiar ángulo en la órbita', ic: '🪐', ps: [P.expr('angle', 'Ángulo (grados)', '0')], cat: BHV },
  eachRec(orbitKind, (w, it, sol, rec) => {
    const v = num(w, it, 'angle', sol, rec.inst);
    if (Number.isFinite(v)) rec.st.a = v;
  }));
defs.action({ id: 'obCenter', bh: 'orbit', s: 'obj', l: 'Cambiar centro (Órbita)', ic: '🪐', ps: [P.expr('x', 'X', '0'), P.expr('y', 'Y', '0')], cat: BHV },
  eachRec(orbitKind, (w, it, sol, rec) => {
    const x = num(w, it, 'x', sol, rec.inst), y = num(w, it, 'y', sol, rec.inst);
    if (!Number.isFinite(x) || !Number.isFinite(y)) return;
    Object.assign(rec.st, { cx: x, cy: y, host: null });
  }));
defs.action({ id: 'obPin', bh: 'orbit', s: 'obj', l: 'Orbitar alrededor de otro objeto', ic: '🪐', ps: [P.obj('ref', 'Objeto')], cat: BHV },
  eachRec(orbitKind, (w, it, sol, rec) => {
    const host = nearestOf(w, sol, typeParam(w, it, 'ref'), n(rec.inst.x), n(rec.inst.y), rec.inst);
    if (host) rec.st.host = host;
  }));
defs.action({ id: 'obUnpin', bh: 'orbit', s: 'obj', l: 'Dejar de orbitar alrededor del objeto', ic: '🪐', cat: BHV }, eachRec(orbitKind, (_w, _it, _sol, rec) => void (rec.st.host = null)));

export const orbitModule: EngineModule = { id: 'orbit', actions: defs.actions };

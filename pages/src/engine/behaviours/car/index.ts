// Coche: top-down car driven with ↑ (accelerate), ↓ (brake, then reverse), ← → (steer); it moves
// along its angle and stops when it runs into a solid.
import { compare, Definitions, num, numOf, P, truthyParam, type EngineModule } from '../../runtime';
import { eachRec, filterRec, RAD, recTest, setParam, showVelocity, slide, type ExtraKind } from '../extras';
import { keyboard } from '../movement';
import type { BehaviourType } from '../params';
import { carSpeed, carTurn, type CarInput, type CarParams } from './logic';

export const CAR: BehaviourType = {
  key: 'car',
  label: 'Coche',
  icon: '🚗',
  params: [
    { k: 'speed', l: 'Velocidad máxima (px/s)', d: 400, min: 0 },
    { k: 'acc', l: 'Aceleración (px/s²)', d: 300, min: 0 },
    { k: 'dec', l: 'Frenada (px/s²)', d: 600, min: 0 },
    { k: 'fric', l: 'Rozamiento (px/s²)', d: 150, min: 0 },
    { k: 'steer', l: 'Giro (grados/s)', d: 120, min: 0 },
    { k: 'ctl', l: 'Controles por defecto (flechas / WASD)', d: 1, t: 'b' },
  ],
};

const CONTROLS = ['Acelerar', 'Frenar o marcha atrás', 'Girar a la izquierda', 'Girar a la derecha'];

interface CarState {
  v: number;
  ignore: boolean;
  sim: CarInput; // simulated for this tick
}

const none = (): CarInput => ({ gas: false, brake: false, left: false, right: false });
const n = (v: unknown): number => Number(v) || 0;

export const carKind: ExtraKind<CarState> = {
  type: CAR,
  state: () => ({ v: 0, ignore: false, sim: none() }),
  step(ctx, rec, dt) {
    const { st, p, inst } = rec;
    const input = st.sim;
    if (p.ctl === 1 && !st.ignore) {
      const k = keyboard(ctx.rs);
      input.gas ||= k.up;
      input.brake ||= k.down;
      input.left ||= k.left;
      input.right ||= k.right;
    }
    const cp = p as unknown as CarParams;
    inst.rot = n(inst.rot) + carTurn(st.v, input, cp, dt);
    st.v = carSpeed(st.v, input, cp, dt);
    st.sim = none();
    const a = n(inst.rot) * RAD;
    const x = n(inst.x), y = n(inst.y);
    const hit = slide(ctx.rs, inst, Math.cos(a) * st.v * dt, Math.sin(a) * st.v * dt);
    if (hit.bx || hit.by) st.v = 0;
    showVelocity(rec, dt > 0 ? (n(inst.x) - x) / dt : 0, dt > 0 ? (n(inst.y) - y) / dt : 0);
  },
};

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
defs.action({ id: 'caCtl', bh: 'car', s: 'obj', l: 'Controles por defecto (Coche)', ic: '⌨', ps: [P.sel('on', 'Controles', ['Desactivados', 'Activados'], 1)], cat: BHV },
  eachRec(carKind, (w, it, sol, rec) => setParam(rec, 'ctl', num(w, it, 'on', sol, rec.inst) ? 1 : 0)));
defs.action({ id: 'caIgn', bh: 'car', s: 'obj', l: 'Ignorar los controles (Coche)', ic: '⛔', ps: [P.sel('on', 'Controles', ['Obedecer', 'Ignorar'], 1)], cat: BHV },
  eachRec(carKind, (_w, it, _sol, rec) => void (rec.st.ignore = truthyParam(it.p.on, true))));
defs.action({ id: 'caSim', bh: 'car', s: 'obj', l: 'Simular control (Coche)', ic: '🎮', ps: [P.sel('ctl', 'Control', CONTROLS, 0)], cat: BHV },
  eachRec(carKind, (w, it, sol, rec) => {
    const k = (['gas', 'brake', 'left', 'right'] as const)[Math.round(num(w, it, 'ctl', sol, rec.inst))];
    if (k) rec.st.sim[k] = true;
  }));
defs.action({ id: 'caSpeed', bh: 'car', s: 'obj', l: 'Cambiar velocidad actual (Coche)', ic: '🚗', ps: [P.expr('speed', 'Velocidad (px/s)', '0')], cat: BHV },
  eachRec(carKind, (w, it, sol, rec) => {
    const v = num(w, it, 'speed', sol, rec.inst);
    if (Number.isFinite(v)) rec.st.v = Math.max(-rec.p.speed / 2, Math.min(rec.p.speed, v));
  }));
defs.action({ id: 'caMax', bh: 'car', s: 'obj', l: 'Cambiar velocidad máxima (Coche)', ic: '🚗', ps: [P.expr('speed', 'Velocidad máxima (px/s)', '400')], cat: BHV },
  eachRec(carKind, (w, it, sol, rec) => {
    const v = num(w, it, 'speed', sol, rec.inst);
    if (Number.isFinite(v)) setParam(rec, 'speed', Math.max(0, v));
  }));
defs.action({ id: 'caStop', bh: 'car', s: 'obj', l: 'Detener (Coche)', ic: '■', cat: BHV }, eachRec(carKind, (_w, _it, _sol, rec) => {
  rec.st.v = 0;
  showVelocity(rec, 0, 0);
}));
defs.condition({ id: 'caMoving', bh: 'car', s: 'obj', l: 'Se está moviendo (Coche)', ic: '🚗', cat: 'Movimiento' }, recTest(carKind, (rec) => Math.abs(rec.st.v) > 1));
defs.condition({ id: 'caSpeedCmp', bh: 'car', s: 'obj', l: 'Comparar velocidad (Coche)', ic: '🚗', ps: [P.op(), P.expr('value', 'Velocidad (px/s)', '0')], cat: 'Movimiento' },
  filterRec(carKind, (w, it, sol) => {
    const value = numOf(w, it, 'value', sol, '0');
    return (rec) => compare(rec.st.v, it.p.op, value(rec.inst));
  }));

export const carModule: EngineModule = { id: 'car', actions: defs.actions, conditions: defs.conditions };

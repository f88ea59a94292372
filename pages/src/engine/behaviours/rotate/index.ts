// Rotar: turns the object at a speed in degrees per second, with an optional acceleration.
import { Definitions, num, P, type EngineModule } from '../../runtime';
import { eachRec, recTest, setParam, type ExtraKind } from '../extras';
import type { BehaviourType } from '../params';

export const ROTATE: BehaviourType = {
  key: 'rotate',
  label: 'Rotar',
  icon: '⟳',
  params: [
    { k: 'speed', l: 'Velocidad (grados/s)', d: 180 },
    { k: 'acc', l: 'Aceleración (grados/s²)', d: 0 },
  ],
};

export const rotateKind: ExtraKind<null> = {
  type: ROTATE,
  state: () => null,
  step(_ctx, rec, dt) {
    const p = rec.p;
    if (p.acc !== 0) setParam(rec, 'speed', p.speed + p.acc * dt);
    rec.inst.rot = (Number(rec.inst.rot) || 0) + p.speed * dt;
  },
};

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const setter = (key: string) => eachRec(rotateKind, (w, it, sol, rec) => {
  const v = num(w, it, key, sol, rec.inst);
  if (Number.isFinite(v)) setParam(rec, key, v);
});
defs.action({ id: 'rtSpeed', bh: 'rotate', s: 'obj', l: 'Cambiar velocidad de giro (Rotar)', ic: '⟳', ps: [P.expr('speed', 'Velocidad (grados/s)', '180')], cat: BHV }, setter('speed'));
defs.action({ id: 'rtAccel', bh: 'rotate', s: 'obj', l: 'Cambiar aceleración de giro (Rotar)', ic: '⟳', ps: [P.expr('acc', 'Aceleración (grados/s²)', '0')], cat: BHV }, setter('acc'));
defs.condition({ id: 'rtSpinning', bh: 'rotate', s: 'obj', l: 'Está girando (Rotar)', ic: '⟳', cat: 'Movimiento' },
  recTest(rotateKind, (rec) => rec.p.speed !== 0));

export const rotateModule: EngineModule = { id: 'rotate', actions: defs.actions, conditions: defs.conditions };

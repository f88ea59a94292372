// Proyectil actions (acceleration, angle, gravity, speed) and the distance travelled.
import { compare, Definitions, filter, forEachPicked, num, numOf, P, type CItem, type Inst, type Sol, type World } from '../../runtime';
import { motionOf, setBehaviourParam, type Motion } from '../movement';
import { bulletOf } from './kind';
import { setBulletAngle, setBulletSpeed } from './logic';

export const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';

const each = (run: (w: World, it: CItem, sol: Sol, inst: Inst, mo: Motion) => void) => (w: World, it: CItem, sol: Sol) =>
  forEachPicked(w, it, sol, (inst) => {
    const mo = motionOf(w.rs, inst, 'bullet');
    if (mo) run(w, it, sol, inst, mo);
  });

// Sets a parameter from a field; a value that is not a number leaves it as it was.
const setParam = (key: string, field: string, then?: (w: World, mo: Motion, v: number) => void) =>
  each((w, it, sol, inst, mo) => {
    const v = num(w, it, field, sol, inst);
    if (!Number.isFinite(v)) return;
    setBehaviourParam(mo.b, key, v);
    then?.(w, mo, v);
  });

defs.action({ id: 'buAccel', bh: 'bullet', s: 'obj', l: 'Cambiar aceleración (Proyectil)', ic: '➹', ps: [P.expr('acc', 'Aceleración (px/s²)', '0')], cat: BHV }, setParam('acc', 'acc'));
defs.action({ id: 'buGrav', bh: 'bullet', s: 'obj', l: 'Cambiar gravedad (Proyectil)', ic: '➹', ps: [P.expr('grav', 'Gravedad (px/s²)', '0')], cat: BHV }, setParam('grav', 'grav'));
defs.action({ id: 'buAngle', bh: 'bullet', s: 'obj', l: 'Cambiar ángulo de movimiento (Proyectil)', ic: '➹', ps: [P.expr('angle', 'Ángulo (grados)', '0')], cat: BHV },
  setParam('angle', 'angle', (w, mo, v) => setBulletAngle(bulletOf(w.rs, mo), v)));
defs.action({ id: 'buSpeed', bh: 'bullet', s: 'obj', l: 'Cambiar velocidad (Proyectil)', ic: '➹', ps: [P.expr('speed', 'Velocidad (px/s)', '400')], cat: BHV },
  setParam('speed', 'speed', (w, mo, v) => setBulletSpeed(bulletOf(w.rs, mo), mo.p, Math.max(0, v))));

defs.condition({ id: 'buDist', bh: 'bullet', s: 'obj', l: 'Distancia recorrida (Proyectil)', ic: '📏', ps: [P.op(), P.expr('value', 'Distancia (px)', '500')], cat: 'Movimiento' },
  (w, it, sol) => {
    const value = numOf(w, it, 'value', sol, '500');
    return filter(w, it, sol, (inst) => {
      const mo = motionOf(w.rs, inst, 'bullet');
      return mo !== null && compare(bulletOf(w.rs, mo).dist, it.p.op, value(inst));
    });
  });

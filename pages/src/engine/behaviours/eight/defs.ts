// 8 direcciones actions: acceleration, controls, ignoring input, simulated directions, speed, stop.
import { Definitions, forEachPicked, num, P, type CItem, type Inst, type Sol, type World } from '../../runtime';
import { motionOf, setBehaviourParam, type Motion } from '../movement';
import { eightRec, type EightRec } from './kind';

export const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';

const each = (run: (w: World, it: CItem, sol: Sol, inst: Inst, mo: Motion, rec: EightRec) => void) => (w: World, it: CItem, sol: Sol) =>
  forEachPicked(w, it, sol, (inst) => {
    const mo = motionOf(w.rs, inst, 'eight');
    if (mo) run(w, it, sol, inst, mo, eightRec(w.rs, mo));
  });

const nonNegative = (v: number, d: number) => (Number.isFinite(v) && v >= 0 ? v : d);
const DIRS: [number, number][] = [[-1, 0], [1, 0], [0, -1], [0, 1]];

defs.action({ id: 'e8Accel', bh: 'eight', s: 'obj', l: 'Cambiar aceleración (8 direcciones)', ic: '✥', ps: [P.expr('acc', 'Aceleración (px/s²)', '0'), P.expr('dec', 'Deceleración (px/s²)', '0')], cat: BHV },
  each((w, it, sol, inst, mo) => {
    const p = mo.b.p ?? {};
    setBehaviourParam(mo.b, 'acc', nonNegative(num(w, it, 'acc', sol, inst), Number(p.acc) || 0));
    setBehaviourParam(mo.b, 'dec', nonNegative(num(w, it, 'dec', sol, inst), Number(p.dec) || 0));
  }));
defs.action({ id: 'e8Ctl', bh: 'eight', s: 'obj', l: 'Controles por defecto (8 direcciones)', ic: '⌨', ps: [P.sel('on', 'Controles', ['Desactivados', 'Activados'], 1)], cat: BHV },
  each((_w, it, _sol, _i, mo) => {
    setBehaviourParam(mo.b, 'ctl', Number(it.p.on) === 0 ? 0 : 1);
  }));
defs.action({ id: 'e8Ign', bh: 'eight', s: 'obj', l: 'Ignorar los controles (8 direcciones)', ic: '⛔', ps: [P.sel('on', 'Controles', ['Obedecer', 'Ignorar'], 1)], cat: BHV },
  each((_w, it, _sol, _i, _mo, rec) => {
    rec.ignore = Number(it.p.on) !== 0;
  }));
defs.action({ id: 'e8Sim', bh: 'eight', s: 'obj', l: 'Simular dirección (8 direcciones)', ic: '🎮', ps: [P.sel('dir', 'Dirección', ['Izquierda', 'Derecha', 'Arriba', 'Abajo'], 1)], cat: BHV },
  each((_w, it, _sol, _i, _mo, rec) => {
    const d = DIRS[Number(it.p.dir)];
    if (!d) return;
    rec.simX += d[0];
    rec.simY += d[1];
    rec.simUsed = true;
  }));
defs.action({ id: 'e8Speed', bh: 'eight', s: 'obj', l: 'Cambiar velocidad máxima (8 direcciones)', ic: '✥', ps: [P.expr('speed', 'Velocidad (px/s)', '300')], cat: BHV },
  each((w, it, sol, inst, mo) => {
    setBehaviourParam(mo.b, 'speed', nonNegative(num(w, it, 'speed', sol, inst), Number(mo.b.p?.speed) || 0));
  }));
defs.action({ id: 'e8Stop', bh: 'eight', s: 'obj', l: 'Detener (8 direcciones)', ic: '■', cat: BHV }, each((_w, _it, _sol, _i, mo) => {
  mo.m.vx = 0;
  mo.m.vy = 0;
}));

// "Selección de instancias": conditions that choose which instances the actions affect.
import { toNumber } from '../expr';
import { Definitions, type EngineModule } from '../module';
import { filter, idParam, num, pickOnly } from '../picking';
import type { CItem, Inst, Sol } from '../types';
import type { World } from '../types';
import { P, compare, ivarName, truthyParam } from './common';
import { refPoint } from './objects';

const defs = new Definitions();

const cat = 'Selección de instancias';
const dist2 = (i: Inst, x: number, y: number) => (i.x - x) ** 2 + (i.y - y) ** 2;

function pickNearest(w: World, it: CItem, sol: Sol, x: number, y: number): boolean {
  if (!it.target) return false;
  const far = truthyParam(it.p.far);
  const r = num(w, it, 'radius', sol);
  let list = w.picked(sol, it.target);
  if (r > 0) list = list.filter((i) => dist2(i, x, y) <= r * r);
  let best: Inst | null = null;
  let bd = far ? -1 : Infinity;
  for (const i of list) {
    const d = dist2(i, x, y);
    if (far ? d > bd : d < bd) {
      bd = d;
      best = i;
    }
  }
  return pickOnly(it, sol, best ? [best] : []);
}
const nearPs = [P.sel('far', 'Cuál', ['La más cercana', 'La más lejana']), P.expr('radius', 'Radio máximo (0 = sin límite)', '0')];
defs.condition({ id: 'pickNearObj', s: 'obj', l: 'Elegir la más cercana a un objeto', ic: '🎯', ps: [P.obj('ref', 'Objeto'), ...nearPs], cat }, (w, it, sol) => {
  const p = refPoint(w, it, sol);
  return p ? pickNearest(w, it, sol, p.x, p.y) : pickOnly(it, sol, []);
});
defs.condition({ id: 'pickNearXY', s: 'obj', l: 'Elegir la más cercana a un punto', ic: '🎯', ps: [P.expr('x', 'X', '0'), P.expr('y', 'Y', '0'), ...nearPs], cat }, (w, it, sol) =>
  pickNearest(w, it, sol, num(w, it, 'x', sol), num(w, it, 'y', sol)));

function pickRadius(w: World, it: CItem, sol: Sol, x: number, y: number): boolean {
  const r = num(w, it, 'radius', sol, null, 200);
  return filter(w, it, sol, (i) => dist2(i, x, y) <= r * r);
}
defs.condition({ id: 'pickRadiusObj', s: 'obj', l: 'Elegir las que están cerca de un objeto', ic: '◎', ps: [P.obj('ref', 'Objeto'), P.expr('radius', 'Radio', '200')], cat }, (w, it, sol) => {
  const p = refPoint(w, it, sol);
  return p ? pickRadius(w, it, sol, p.x, p.y) : pickOnly(it, sol, []);
});
defs.condition({ id: 'pickRadiusXY', s: 'obj', l: 'Elegir las que están cerca de un punto', ic: '◎', ps: [P.expr('x', 'X', '0'), P.expr('y', 'Y', '0'), P.expr('radius', 'Radio', '200')], cat }, (w, it, sol) =>
  pickRadius(w, it, sol, num(w, it, 'x', sol), num(w, it, 'y', sol)));
defs.condition({ id: 'pickUID', s: 'obj', l: 'Elegir por UID', ic: '#', ps: [P.expr('uid', 'UID', '0')], cat }, (w, it, sol) => {
  const uid = num(w, it, 'uid', sol);
  return filter(w, it, sol, (i) => i.uid === uid);
});
defs.condition({ id: 'pickRandom', s: 'obj', l: 'Elegir una al azar', ic: '🎲', cat }, (w, it, sol) => {
  if (!it.target) return false;
  const list = w.picked(sol, it.target);
  return pickOnly(it, sol, list.length ? [list[Math.floor(w.random() * list.length)]] : []);
});
defs.condition({ id: 'pickIdx', s: 'obj', l: 'Elegir por posición', ic: '#', ps: [P.expr('idx', 'Índice (0 = la primera)', '0')], cat }, (w, it, sol) => {
  if (!it.target) return false;
  const list = w.picked(sol, it.target);
  const i = Math.floor(num(w, it, 'idx', sol));
  return pickOnly(it, sol, i >= 0 && i < list.length ? [list[i]] : []);
});
defs.condition({ id: 'pickIV', s: 'obj', l: 'Elegir por variable de instancia', ic: '🔢', ps: [P.iv(), P.sel('mode', 'Cuál', ['Mayor', 'Menor'])], cat }, (w, it, sol) => {
  if (!it.target) return false;
  const smallest = idParam(it, 'mode') === 1;
  let best: Inst | null = null;
  let bv = 0;
  for (const i of w.picked(sol, it.target)) {
    const iv = ivarName(w, it, i, it.p.ivar);
    if (!iv) continue;
    const v = toNumber(i.iv[iv.name]);
    if (!best || (smallest ? v < bv : v > bv)) {
      best = i;
      bv = v;
    }
  }
  return pickOnly(it, sol, best ? [best] : []);
});
defs.condition({ id: 'pickAll', s: 'obj', l: 'Elegir todas', ic: '∀', cat }, (w, it, sol) => {
  if (!it.target) return false;
  sol.delete(it.target);
  return true;
});
// The loop itself is run by the event runner; as a condition it keeps the picked list.
defs.condition({ id: 'forEachObj', s: 'obj', l: 'Para cada instancia', ic: '🔁', cat }, (w, it, sol) => (it.target ? w.picked(sol, it.target).length > 0 : false));
defs.condition({ id: 'cmpCount', s: 'obj', l: 'Comparar cantidad', ic: '#', ps: [P.sel('mode', 'Contar', ['Todas', 'Solo las elegidas']), P.op(), P.expr('value', 'Cantidad', '0')], cat }, (w, it, sol) => {
  if (!it.target) return false;
  const n = idParam(it, 'mode') === 1 ? w.picked(sol, it.target).length : w.liveInstances(it.target).length;
  return compare(n, it.p.op, num(w, it, 'value', sol));
});

export const pickingModule: EngineModule = { id: 'core.picking', conditions: defs.conditions, actions: defs.actions };

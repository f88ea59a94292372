// Mover a: the object goes to a point, or through a list of waypoints, in straight lines, at a
// speed with optional acceleration and braking; it can face where it goes and stop at solids.
import { compare, Definitions, num, numOf, P, type CItem, type EngineModule, type Inst, type Sol, type World } from '../../runtime';
import { angleTo, blockedAt, eachRec, filterRec, fired, nearestOf, raise, recTest, setParam, showVelocity, typeParam, type ExtraKind, type Rec } from '../extras';
import type { BehaviourType } from '../params';
import { approach } from './logic';

export const MOVETO: BehaviourType = {
  key: 'moveto',
  label: 'Mover a',
  icon: '🎯',
  params: [
    { k: 'speed', l: 'Velocidad máxima (px/s)', d: 400, min: 0 },
    { k: 'acc', l: 'Aceleración (px/s², 0 = instantánea)', d: 0, min: 0 },
    { k: 'dec', l: 'Frenada (px/s², 0 = en seco)', d: 0, min: 0 },
    { k: 'rot', l: 'Girar hacia donde va', d: 1, t: 'b' },
    { k: 'stop', l: 'Se detiene en sólidos', d: 0, t: 'b' },
  ],
};

interface MoveToState {
  way: { x: number; y: number }[];
  v: number;
}

const n = (v: unknown): number => Number(v) || 0;

export const movetoKind: ExtraKind<MoveToState> = {
  type: MOVETO,
  state: () => ({ way: [], v: 0 }),
  step(ctx, rec, dt) {
    const { st, p, inst } = rec;
    const t = st.way[0];
    if (!t) {
      st.v = 0;
      showVelocity(rec, 0, 0);
      return;
    }
    const x0 = n(inst.x), y0 = n(inst.y);
    const to = approach(st, x0, y0, t.x, t.y, p.speed, p.acc, p.dec, st.way.length === 1, dt);
    if (p.stop === 1 && blockedAt(ctx.rs, inst, to.x, to.y)) {
      st.way.length = 0;
      st.v = 0;
      showVelocity(rec, 0, 0);
      raise(ctx.rs, rec, 'blocked');
      return;
    }
    if (p.rot === 1 && (to.x !== x0 || to.y !== y0)) inst.rot = angleTo(x0, y0, to.x, to.y);
    inst.x = to.x;
    inst.y = to.y;
    showVelocity(rec, dt > 0 ? (to.x - x0) / dt : 0, dt > 0 ? (to.y - y0) / dt : 0);
    if (!to.there) return;
    st.way.shift();
    if (st.way.length === 0) {
      st.v = 0;
      raise(ctx.rs, rec, 'arrived');
    }
  },
};

type Point = { x: number; y: number };

function pointField(w: World, it: CItem, sol: Sol, inst: Inst): Point | null {
  const x = num(w, it, 'x', sol, inst), y = num(w, it, 'y', sol, inst);
  return Number.isFinite(x) && Number.isFinite(y) ? { x, y } : null;
}

function objectPoint(w: World, it: CItem, sol: Sol, inst: Inst): Point | null {
  const o = nearestOf(w, sol, typeParam(w, it, 'ref'), n(inst.x), n(inst.y), inst);
  return o ? { x: n(o.x), y: n(o.y) } : null;
}

const go = (where: typeof pointField, replace: boolean) => eachRec(movetoKind, (w, it, sol, rec: Rec<MoveToState>) => {
  const pt = where(w, it, sol, rec.inst);
  if (!pt) return;
  if (replace) rec.st.way = [pt];
  else rec.st.way.push(pt);
});

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const XY = [P.expr('x', 'X', '0'), P.expr('y', 'Y', '0')];
const REF = [P.obj('ref', 'Objeto')];
defs.action({ id: 'mtGo', bh: 'moveto', s: 'obj', l: 'Mover a una posición', ic: '🎯', ps: XY, cat: BHV }, go(pointField, true));
defs.action({ id: 'mtAdd', bh: 'moveto', s: 'obj', l: 'Añadir punto de paso', ic: '🎯', ps: XY, cat: BHV }, go(pointField, false));
defs.action({ id: 'mtGoObj', bh: 'moveto', s: 'obj', l: 'Mover a otro objeto', ic: '🎯', ps: REF, cat: BHV }, go(objectPoint, true));
defs.action({ id: 'mtAddObj', bh: 'moveto', s: 'obj', l: 'Añadir otro objeto como punto de paso', ic: '🎯', ps: REF, cat: BHV }, go(objectPoint, false));
defs.action({ id: 'mtClear', bh: 'moveto', s: 'obj', l: 'Borrar los puntos de paso pendientes', ic: '🎯', cat: BHV },
  eachRec(movetoKind, (_w, _it, _sol, rec) => void rec.st.way.splice(1)));
defs.action({ id: 'mtStop', bh: 'moveto', s: 'obj', l: 'Detener (Mover a)', ic: '■', cat: BHV }, eachRec(movetoKind, (_w, _it, _sol, rec) => {
  rec.st.way.length = 0;
  rec.st.v = 0;
  showVelocity(rec, 0, 0);
}));
defs.action({ id: 'mtSpeed', bh: 'moveto', s: 'obj', l: 'Cambiar velocidad máxima (Mover a)', ic: '🎯', ps: [P.expr('speed', 'Velocidad (px/s)', '400')], cat: BHV },
  eachRec(movetoKind, (w, it, sol, rec) => {
    const v = num(w, it, 'speed', sol, rec.inst);
    if (Number.isFinite(v)) setParam(rec, 'speed', Math.max(0, v));
  }));
defs.condition({ id: 'mtArrived', bh: 'moveto', s: 'obj', l: 'Al llegar (Mover a)', ic: '🏁', cat: 'Movimiento' }, recTest(movetoKind, (rec, w) => fired(w.rs, rec, 'arrived')));
defs.condition({ id: 'mtBlocked', bh: 'moveto', s: 'obj', l: 'Al chocar con un sólido (Mover a)', ic: '⛔', cat: 'Movimiento' }, recTest(movetoKind, (rec, w) => fired(w.rs, rec, 'blocked')));
defs.condition({ id: 'mtMoving', bh: 'moveto', s: 'obj', l: 'Se está moviendo (Mover a)', ic: '🎯', cat: 'Movimiento' }, recTest(movetoKind, (rec) => rec.st.way.length > 0));
defs.condition({ id: 'mtLeft', bh: 'moveto', s: 'obj', l: 'Puntos de paso pendientes', ic: '🎯', ps: [P.op(), P.expr('value', 'Cantidad', '0')], cat: 'Movimiento' },
  filterRec(movetoKind, (w, it, sol) => {
    const value = numOf(w, it, 'value', sol, '0');
    return (rec) => compare(rec.st.way.length, it.p.op, value(rec.inst));
  }));

export const movetoModule: EngineModule = { id: 'moveto', actions: defs.actions, conditions: defs.conditions };

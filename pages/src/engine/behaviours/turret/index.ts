// Torreta: picks the nearest instance of its target types within range (or keeps the first one
// it saw), turns towards it (aiming ahead of it when predictive) and fires at a rate; events
// hear "Al adquirir objetivo" and "Al disparar".
import { Definitions, num, P, truthyParam, type EngineModule, type Inst, type RunState } from '../../runtime';
import { alive, angleDiff, angleTo, eachRec, fired, raise, recTest, setParam, turnTowards, typeParam, type ExtraKind, type Rec } from '../extras';
import type { BehaviourType } from '../params';

export const TURRET: BehaviourType = {
  key: 'turret',
  label: 'Torreta',
  icon: '🗼',
  params: [
    { k: 'range', l: 'Alcance (px)', d: 400, min: 0 },
    { k: 'rate', l: 'Segundos entre disparos', d: 1, min: 0.001 },
    { k: 'rot', l: 'Girar hacia el objetivo', d: 1, t: 'b' },
    { k: 'rspeed', l: 'Velocidad de giro (grados/s, 0 = instantánea)', d: 180, min: 0 },
    { k: 'pred', l: 'Apuntar por delante (predictivo)', d: 0, t: 'b' },
    { k: 'pspeed', l: 'Velocidad del proyectil (px/s)', d: 600, min: 1 },
    { k: 'mode', l: 'Objetivo', d: 0, t: 's', o: ['El más cercano', 'El primero que entra'] },
  ],
};

// Fires only when the aim is this close to the target's direction (with rotation on).
const AIMED = 5;

interface TurretState {
  types: string[];
  target: Inst | null;
  cool: number; // seconds until it may fire again
}

const n = (v: unknown): number => Number(v) || 0;
const dist2 = (a: Inst, b: Inst): number => (n(a.x) - n(b.x)) ** 2 + (n(a.y) - n(b.y)) ** 2;

function nearestTarget(rs: RunState, st: TurretState, self: Inst, range: number): Inst | null {
  const w = rs.world;
  if (!w) return null;
  let best: Inst | null = null, bd = range * range;
  for (const key of st.types) {
    for (const o of w.liveInstances(key)) {
      if (o === self) continue;
      const d = dist2(self, o);
      if (d <= bd) {
        bd = d;
        best = o;
      }
    }
  }
  return best;
}

// Where to aim: the target, or where it will be when a projectile gets there.
function aimPoint(rs: RunState, rec: Rec<TurretState>, t: Inst): { x: number; y: number } {
  const x = n(t.x), y = n(t.y);
  if (rec.p.pred !== 1) return { x, y };
  const v = rs.world?.motion?.(t);
  if (!v) return { x, y };
  const time = Math.sqrt(dist2(rec.inst, t)) / rec.p.pspeed;
  return { x: x + v.vx * time, y: y + v.vy * time };
}

export const turretKind: ExtraKind<TurretState> = {
  type: TURRET,
  state: () => ({ types: [], target: null, cool: 0 }),
  step(ctx, rec, dt) {
    const { st, p, inst } = rec;
    st.cool = Math.max(0, st.cool - dt);
    const keep = st.target && alive(st.target) && dist2(inst, st.target) <= p.range * p.range ? st.target : null;
    const next = p.mode === 1 && keep ? keep : nearestTarget(ctx.rs, st, inst, p.range);
    if (next && next !== st.target) raise(ctx.rs, rec, 'acq');
    st.target = next;
    if (!next) return;
    const aim = aimPoint(ctx.rs, rec, next);
    const want = angleTo(n(inst.x), n(inst.y), aim.x, aim.y);
    if (p.rot === 1) inst.rot = turnTowards(n(inst.rot), want, p.rspeed > 0 ? p.rspeed * dt : Infinity);
    const aimed = p.rot !== 1 || Math.abs(angleDiff(n(inst.rot), want)) <= AIMED;
    if (aimed && st.cool <= 0) {
      raise(ctx.rs, rec, 'shoot');
      st.cool = p.rate;
    }
  },
};

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const setter = (key: string, field: string, min: number) => eachRec(turretKind, (w, it, sol, rec) => {
  const v = num(w, it, field, sol, rec.inst);
  if (Number.isFinite(v)) setParam(rec, key, Math.max(min, v));
});
const flag = (key: string) => eachRec(turretKind, (_w, it, _sol, rec) => setParam(rec, key, truthyParam(it.p.on, true) ? 1 : 0));
defs.action({ id: 'tuAdd', bh: 'turret', s: 'obj', l: 'Añadir tipo de objetivo (Torreta)', ic: '🗼', ps: [P.obj('ref', 'Objeto')], cat: BHV },
  eachRec(turretKind, (w, it, _sol, rec) => {
    const key = typeParam(w, it, 'ref');
    if (!rec.st.types.includes(key)) rec.st.types.push(key);
  }));
defs.action({ id: 'tuClear', bh: 'turret', s: 'obj', l: 'Quitar todos los objetivos (Torreta)', ic: '🗼', cat: BHV }, eachRec(turretKind, (_w, _it, _sol, rec) => {
  rec.st.types = [];
  rec.st.target = null;
}));
defs.action({ id: 'tuDrop', bh: 'turret', s: 'obj', l: 'Soltar el objetivo actual (Torreta)', ic: '🗼', cat: BHV }, eachRec(turretKind, (_w, _it, _sol, rec) => void (rec.st.target = null)));
defs.action({ id: 'tuRange', bh: 'turret', s: 'obj', l: 'Cambiar alcance (Torreta)', ic: '🗼', ps: [P.expr('range', 'Alcance (px)', '400')], cat: BHV }, setter('range', 'range', 0));
defs.action({ id: 'tuRate', bh: 'turret', s: 'obj', l: 'Cambiar cadencia (Torreta)', ic: '🗼', ps: [P.expr('rate', 'Segundos entre disparos', '1')], cat: BHV }, setter('rate', 'rate', 0.001));
defs.action({ id: 'tuRotate', bh: 'turret', s: 'obj', l: 'Girar hacia el objetivo (Torreta)', ic: '🗼', ps: [P.chk('on', 'Activado', 1)], cat: BHV }, flag('rot'));
defs.action({ id: 'tuPred', bh: 'turret', s: 'obj', l: 'Apuntar por delante (Torreta)', ic: '🗼', ps: [P.chk('on', 'Activado', 1)], cat: BHV }, flag('pred'));
defs.condition({ id: 'tuHas', bh: 'turret', s: 'obj', l: 'Tiene objetivo (Torreta)', ic: '🗼', cat: 'Interacción' }, recTest(turretKind, (rec) => alive(rec.st.target)));
defs.condition({ id: 'tuAcq', bh: 'turret', s: 'obj', l: 'Al adquirir objetivo (Torreta)', ic: '🗼', cat: 'Interacción' }, recTest(turretKind, (rec, w) => fired(w.rs, rec, 'acq')));
defs.condition({ id: 'tuShoot', bh: 'turret', s: 'obj', l: 'Al disparar (Torreta)', ic: '🗼', cat: 'Interacción' }, recTest(turretKind, (rec, w) => fired(w.rs, rec, 'shoot')));

export const turretModule: EngineModule = { id: 'turret', actions: defs.actions, conditions: defs.conditions };

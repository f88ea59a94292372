// Línea de visión: what an object can see within its range and cone, with solids (or chosen
// object types) in the way; it can keep an eye on a type and hear when it gets or loses sight.
import { Definitions, num, P, type CItem, type EngineModule, type Inst, type RunState, type Sol, type World } from '../../runtime';
import { alive, eachRec, fired, obstacleBoxes, raise, recOf, recTest, setParam, typeParam, type ExtraKind, type Rec } from '../extras';
import type { BehaviourType } from '../params';
import type { Box } from '../resolver';
import { canSee, type Viewer } from './logic';

export const LOS: BehaviourType = {
  key: 'los',
  label: 'Línea de visión',
  icon: '👁',
  params: [
    { k: 'range', l: 'Alcance (px)', d: 500, min: 0 },
    { k: 'cone', l: 'Cono de visión (grados)', d: 360, min: 0, max: 360 },
    { k: 'obs', l: 'Obstáculos', d: 0, t: 's', o: ['Sólidos', 'Objetos elegidos'] },
  ],
};

interface LosState {
  obs: string[]; // obstacle types when `obs` is 1
  track: string; // type key kept an eye on ('' = none)
  seeing: boolean;
}

const n = (v: unknown): number => Number(v) || 0;

const viewer = (rec: Rec<LosState>): Viewer => ({ x: n(rec.inst.x), y: n(rec.inst.y), rot: n(rec.inst.rot), range: rec.p.range, cone: rec.p.cone });

function obstaclesFor(rs: RunState, rec: Rec<LosState>): Box[] {
  return obstacleBoxes(rs, rec.p.obs === 1 ? rec.st.obs : null, rec.inst);
}

// The instances of a type the viewer sees (never itself); an instance that is an obstacle does
// not hide itself.
function seen(rs: RunState, rec: Rec<LosState>, list: readonly Inst[], boxes: Box[]): Inst[] {
  const v = viewer(rec);
  return list.filter((o) => o !== rec.inst && alive(o) && canSee(v, n(o.x), n(o.y), boxes.filter((b) => !inside(b, o))));
}

const inside = (b: Box, o: Inst): boolean => Math.abs(b.x - n(o.x)) * 2 < b.w && Math.abs(b.y - n(o.y)) * 2 < b.h;

export const losKind: ExtraKind<LosState> = {
  type: LOS,
  state: () => ({ obs: [], track: '', seeing: false }),
  step(ctx, rec) {
    const { st } = rec;
    if (!st.track) return;
    const w = ctx.rs.world;
    const now = !!w && seen(ctx.rs, rec, w.liveInstances(st.track), obstaclesFor(ctx.rs, rec)).length > 0;
    if (now && !st.seeing) raise(ctx.rs, rec, 'got');
    if (!now && st.seeing) raise(ctx.rs, rec, 'lost');
    st.seeing = now;
  },
};

// Viewers that see at least one instance of the chosen type; with `pickSeen` the seen ones
// become that type's picked instances too.
function seesObject(pickSeen: boolean) {
  return (w: World, it: CItem, sol: Sol): boolean => {
    if (!it.target) return false;
    const key = typeParam(w, it, 'ref');
    const others = w.picked(sol, key);
    const seenAll = new Set<Inst>();
    const viewers = w.picked(sol, it.target).filter((inst) => {
      const rec = recOf(w.rs, losKind, inst, true);
      if (!rec) return false;
      const s = seen(w.rs, rec, others, obstaclesFor(w.rs, rec));
      for (const o of s) seenAll.add(o);
      return s.length > 0;
    });
    sol.set(it.target, viewers);
    if (pickSeen && viewers.length && key !== it.target) sol.set(key, others.filter((o) => seenAll.has(o)));
    return viewers.length > 0;
  };
}

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const REF = [P.obj('ref', 'Objeto')];
defs.condition({ id: 'losObj', bh: 'los', s: 'obj', l: 'Tiene línea de visión a un objeto', ic: '👁', ps: REF, cat: 'Interacción' }, seesObject(true));
defs.condition({ id: 'losSees', bh: 'los', s: 'obj', l: 'Ve a algún objeto de un tipo', ic: '👁', ps: REF, cat: 'Interacción' }, seesObject(false));
defs.condition({ id: 'losPos', bh: 'los', s: 'obj', l: 'Tiene línea de visión a una posición', ic: '👁', ps: [P.expr('x', 'X', '0'), P.expr('y', 'Y', '0')], cat: 'Interacción' },
  (w, it, sol) => {
    if (!it.target) return false;
    const kept = w.picked(sol, it.target).filter((inst) => {
      const rec = recOf(w.rs, losKind, inst, true);
      return !!rec && canSee(viewer(rec), num(w, it, 'x', sol, inst), num(w, it, 'y', sol, inst), obstaclesFor(w.rs, rec));
    });
    sol.set(it.target, kept);
    return kept.length > 0;
  });
defs.condition({ id: 'losSeeing', bh: 'los', s: 'obj', l: 'Está viendo al objeto vigilado', ic: '👁', cat: 'Interacción' }, recTest(losKind, (rec) => rec.st.seeing));
defs.condition({ id: 'losAtLast', bh: 'los', s: 'obj', l: 'Al ver por fin al objeto vigilado', ic: '👁', cat: 'Interacción' }, recTest(losKind, (rec, w) => fired(w.rs, rec, 'got')));
defs.condition({ id: 'losLost', bh: 'los', s: 'obj', l: 'Al perder de vista al objeto vigilado', ic: '👁', cat: 'Interacción' }, recTest(losKind, (rec, w) => fired(w.rs, rec, 'lost')));
defs.action({ id: 'losRange', bh: 'los', s: 'obj', l: 'Cambiar alcance (Línea de visión)', ic: '👁', ps: [P.expr('range', 'Alcance (px)', '500')], cat: BHV },
  eachRec(losKind, (w, it, sol, rec) => {
    const v = num(w, it, 'range', sol, rec.inst);
    if (Number.isFinite(v)) setParam(rec, 'range', Math.max(0, v));
  }));
defs.action({ id: 'losCone', bh: 'los', s: 'obj', l: 'Cambiar cono de visión', ic: '👁', ps: [P.expr('cone', 'Cono (grados)', '360')], cat: BHV },
  eachRec(losKind, (w, it, sol, rec) => {
    const v = num(w, it, 'cone', sol, rec.inst);
    if (Number.isFinite(v)) setParam(rec, 'cone', Math.min(360, Math.max(0, v)));
  }));
defs.action({ id: 'losObsAdd', bh: 'los', s: 'obj', l: 'Añadir tipo de obstáculo (Línea de visión)', ic: '🧱', ps: REF, cat: BHV },
  eachRec(losKind, (w, it, _sol, rec) => {
    const key = typeParam(w, it, 'ref');
    if (!rec.st.obs.includes(key)) rec.st.obs.push(key);
    setParam(rec, 'obs', 1);
  }));
defs.action({ id: 'losObsClear', bh: 'los', s: 'obj', l: 'Quitar los tipos de obstáculo (Línea de visión)', ic: '🧱', cat: BHV },
  eachRec(losKind, (_w, _it, _sol, rec) => void (rec.st.obs = [])));
defs.action({ id: 'losTrack', bh: 'los', s: 'obj', l: 'Vigilar un tipo de objeto', ic: '👁', ps: REF, cat: BHV },
  eachRec(losKind, (w, it, _sol, rec) => void (rec.st.track = typeParam(w, it, 'ref'))));
defs.action({ id: 'losUntrack', bh: 'los', s: 'obj', l: 'Dejar de vigilar', ic: '👁', cat: BHV }, eachRec(losKind, (_w, _it, _sol, rec) => {
  rec.st.track = '';
  rec.st.seeing = false;
}));

export const losModule: EngineModule = { id: 'los', actions: defs.actions, conditions: defs.conditions };

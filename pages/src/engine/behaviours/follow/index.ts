// Seguir (rastro): the object retraces another instance's path a few seconds behind it, like the
// members of a snake or a queue of ducks.
import { Definitions, num, P, truthyParam, type EngineModule, type Inst } from '../../runtime';
import { alive, eachRec, nearestOf, recTest, setParam, typeParam, type ExtraKind } from '../extras';
import type { BehaviourType } from '../params';
import { Trail } from './logic';

export const FOLLOW: BehaviourType = {
  key: 'follow',
  label: 'Seguir (rastro)',
  icon: '🐾',
  params: [
    { k: 'delay', l: 'Retraso (s)', d: 0.5, min: 0 },
    { k: 'rot', l: 'Copiar el ángulo', d: 1, t: 'b' },
  ],
};

interface FollowState {
  to: Inst | null;
  trail: Trail;
  time: number;
  paused: boolean;
}

const n = (v: unknown): number => Number(v) || 0;

export const followKind: ExtraKind<FollowState> = {
  type: FOLLOW,
  state: () => ({ to: null, trail: new Trail(), time: 0, paused: false }),
  step(_ctx, rec, dt) {
    const { st, p, inst } = rec;
    if (st.paused) return;
    st.time += dt;
    // A leader that is gone leaves its last stretch of path to finish.
    if (st.to && !alive(st.to)) st.to = null;
    if (st.to) st.trail.push(st.time, n(st.to.x), n(st.to.y), n(st.to.rot));
    const at = st.trail.at(st.time - p.delay);
    if (!at) return;
    inst.x = at.x;
    inst.y = at.y;
    if (p.rot === 1) inst.rot = at.r;
  },
};

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
defs.action({ id: 'foObj', bh: 'follow', s: 'obj', l: 'Seguir a otro objeto', ic: '🐾', ps: [P.obj('ref', 'Objeto')], cat: BHV },
  eachRec(followKind, (w, it, sol, rec) => {
    const to = nearestOf(w, sol, typeParam(w, it, 'ref'), n(rec.inst.x), n(rec.inst.y), rec.inst);
    if (!to || to === rec.st.to) return;
    rec.st.to = to;
    rec.st.trail.clear();
  }));
defs.action({ id: 'foDelay', bh: 'follow', s: 'obj', l: 'Cambiar retraso (Seguir)', ic: '🐾', ps: [P.expr('delay', 'Retraso (s)', '0.5')], cat: BHV },
  eachRec(followKind, (w, it, sol, rec) => {
    const v = num(w, it, 'delay', sol, rec.inst);
    if (Number.isFinite(v)) setParam(rec, 'delay', Math.max(0, v));
  }));
defs.action({ id: 'foPause', bh: 'follow', s: 'obj', l: 'Pausar o reanudar (Seguir)', ic: '🐾', ps: [P.chk('on', 'Pausado', 1)], cat: BHV },
  eachRec(followKind, (_w, it, _sol, rec) => void (rec.st.paused = truthyParam(it.p.on, true))));
defs.action({ id: 'foStop', bh: 'follow', s: 'obj', l: 'Dejar de seguir', ic: '🐾', cat: BHV }, eachRec(followKind, (_w, _it, _sol, rec) => {
  rec.st.to = null;
  rec.st.trail.clear();
}));
defs.action({ id: 'foClear', bh: 'follow', s: 'obj', l: 'Borrar el rastro (Seguir)', ic: '🐾', cat: BHV }, eachRec(followKind, (_w, _it, _sol, rec) => rec.st.trail.clear()));
defs.condition({ id: 'foHas', bh: 'follow', s: 'obj', l: 'Tiene a quién seguir', ic: '🐾', cat: 'Movimiento' }, recTest(followKind, (rec) => alive(rec.st.to)));

export const followModule: EngineModule = { id: 'follow', actions: defs.actions, conditions: defs.conditions };

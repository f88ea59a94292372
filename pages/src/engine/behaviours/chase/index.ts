// Perseguir: the object runs after the nearest live instance of a chosen type within its range,
// stopping at a distance; it can pause, cool down for a while (after an attack) and be blocked by
// solids (sliding along them).
import { Definitions, num, P, truthyParam, type EngineModule, type Inst, type RunState } from '../../runtime';
import { alive, angleTo, eachRec, recTest, showVelocity, slide, typeParam, type ExtraKind, type Rec } from '../extras';
import type { BehaviourType } from '../params';

export const CHASE: BehaviourType = {
  key: 'chase',
  label: 'Perseguir',
  icon: '🐺',
  params: [
    { k: 'speed', l: 'Velocidad (px/s)', d: 200, min: 0 },
    { k: 'range', l: 'Alcance (px, 0 = sin límite)', d: 600, min: 0 },
    { k: 'near', l: 'Distancia a la que se detiene (px)', d: 40, min: 0 },
    { k: 'rot', l: 'Girar hacia el objetivo', d: 1, t: 'b' },
    { k: 'solid', l: 'Se detiene en sólidos', d: 1, t: 'b' },
  ],
};

interface ChaseState {
  key: string; // type key of what it chases ('' = nothing)
  target: Inst | null; // the one chosen in the last step
  paused: boolean;
  cool: number; // seconds left of the cool-down
  near: boolean;
}

const n = (v: unknown): number => Number(v) || 0;

function nearestInRange(rs: RunState, key: string, self: Inst, range: number): Inst | null {
  const w = rs.world;
  if (!w || !key) return null;
  const x = n(self.x), y = n(self.y);
  let best: Inst | null = null, bd = range > 0 ? range * range : Infinity;
  for (const o of w.liveInstances(key)) {
    if (o === self) continue;
    const d = (n(o.x) - x) ** 2 + (n(o.y) - y) ** 2;
    if (d <= bd) {
      bd = d;
      best = o;
    }
  }
  return best;
}

export const chaseKind: ExtraKind<ChaseState> = {
  type: CHASE,
  state: () => ({ key: '', target: null, paused: false, cool: 0, near: false }),
  step(ctx, rec, dt) {
    const { st, p, inst } = rec;
    st.cool = Math.max(0, st.cool - dt);
    st.target = nearestInRange(ctx.rs, st.key, inst, p.range);
    st.near = false;
    showVelocity(rec, 0, 0);
    const t = st.target;
    if (!t) return;
    const x = n(inst.x), y = n(inst.y);
    const d = Math.hypot(n(t.x) - x, n(t.y) - y);
    st.near = d <= p.near + 1e-6;
    if (p.rot === 1 && d > 0) inst.rot = angleTo(x, y, n(t.x), n(t.y));
    if (st.paused || st.cool > 0 || st.near) return;
    const step = Math.min(p.speed * dt, d - p.near);
    const dx = ((n(t.x) - x) / d) * step, dy = ((n(t.y) - y) / d) * step;
    if (p.solid === 1) slide(ctx.rs, inst, dx, dy);
    else {
      inst.x = x + dx;
      inst.y = y + dy;
    }
    showVelocity(rec, dt > 0 ? (n(inst.x) - x) / dt : 0, dt > 0 ? (n(inst.y) - y) / dt : 0);
    st.near = Math.hypot(n(t.x) - n(inst.x), n(t.y) - n(inst.y)) <= p.near + 1e-6;
  },
};

const hasTarget = (rec: Rec<ChaseState>) => alive(rec.st.target);

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
defs.action({ id: 'chTarget', bh: 'chase', s: 'obj', l: 'Perseguir a un objeto', ic: '🐺', ps: [P.obj('ref', 'Objeto')], cat: BHV },
  eachRec(chaseKind, (w, it, _sol, rec) => {
    rec.st.key = typeParam(w, it, 'ref');
    rec.st.target = nearestInRange(w.rs, rec.st.key, rec.inst, rec.p.range);
  }));
defs.action({ id: 'chStop', bh: 'chase', s: 'obj', l: 'Dejar de perseguir', ic: '■', cat: BHV }, eachRec(chaseKind, (_w, _it, _sol, rec) => {
  Object.assign(rec.st, { key: '', target: null, near: false });
  showVelocity(rec, 0, 0);
}));
defs.action({ id: 'chPause', bh: 'chase', s: 'obj', l: 'Pausar o reanudar la persecución', ic: '⏸', ps: [P.chk('on', 'Pausada', 1)], cat: BHV },
  eachRec(chaseKind, (_w, it, _sol, rec) => void (rec.st.paused = truthyParam(it.p.on, true))));
defs.action({ id: 'chCool', bh: 'chase', s: 'obj', l: 'Descansar unos segundos (Perseguir)', ic: '⏲', ps: [P.expr('sec', 'Segundos', '1')], cat: BHV },
  eachRec(chaseKind, (w, it, sol, rec) => {
    const v = num(w, it, 'sec', sol, rec.inst);
    if (Number.isFinite(v)) rec.st.cool = Math.max(0, v);
  }));
defs.condition({ id: 'chHas', bh: 'chase', s: 'obj', l: 'Tiene a quién perseguir', ic: '🐺', cat: 'Movimiento' }, recTest(chaseKind, hasTarget));
defs.condition({ id: 'chNear', bh: 'chase', s: 'obj', l: 'Ha alcanzado a su objetivo', ic: '🐺', cat: 'Movimiento' }, recTest(chaseKind, (rec) => hasTarget(rec) && rec.st.near));
defs.condition({ id: 'chCan', bh: 'chase', s: 'obj', l: 'Puede perseguir ahora', ic: '🐺', cat: 'Movimiento' },
  recTest(chaseKind, (rec) => hasTarget(rec) && !rec.st.paused && rec.st.cool <= 0));

export const chaseModule: EngineModule = { id: 'chase', actions: defs.actions, conditions: defs.conditions };

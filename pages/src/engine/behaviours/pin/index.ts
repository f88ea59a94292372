// Anclar: the object keeps its place (and angle) relative to another instance, as if nailed to
// it. When that instance goes, the pin is let go (or the object goes with it).
import { Definitions, markDead, num, P, type EngineModule, type Inst } from '../../runtime';
import { alive, angleDiff, eachRec, filterRec, nearestOf, RAD, recTest, stepKind, typeParam, type ExtraKind } from '../extras';
import type { BehaviourType } from '../params';

const MODES = ['Posición y ángulo', 'Solo posición', 'Solo ángulo'];

export const PIN: BehaviourType = {
  key: 'pin',
  label: 'Anclar',
  icon: '📌',
  params: [
    { k: 'mode', l: 'Modo', d: 0, t: 's', o: MODES },
    { k: 'die', l: 'Destruir con el objeto', d: 0, t: 'b' },
  ],
};

interface PinState {
  to: Inst | null;
  mode: number;
  dist: number; // distance and angle of the offset, in the host's turned frame
  ang: number;
  dx: number; // offset without turning (mode 1)
  dy: number;
  drot: number; // own angle − host's angle
}

const n = (v: unknown): number => Number(v) || 0;

export const pinKind: ExtraKind<PinState> = {
  type: PIN,
  state: () => ({ to: null, mode: 0, dist: 0, ang: 0, dx: 0, dy: 0, drot: 0 }),
  step(ctx, rec) {
    const { st, inst } = rec;
    const to = st.to;
    if (!to) return;
    if (!alive(to)) {
      st.to = null;
      if (rec.p.die === 1) markDead(ctx.rs, inst);
      return;
    }
    const hr = n(to.rot);
    if (st.mode === 0) {
      const a = (hr + st.ang) * RAD;
      inst.x = n(to.x) + st.dist * Math.cos(a);
      inst.y = n(to.y) + st.dist * Math.sin(a);
    } else if (st.mode === 1) {
      inst.x = n(to.x) + st.dx;
      inst.y = n(to.y) + st.dy;
    }
    if (st.mode !== 1) inst.rot = hr + st.drot;
  },
};

export function pin(st: PinState, inst: Inst, to: Inst, mode: number): void {
  const dx = n(inst.x) - n(to.x), dy = n(inst.y) - n(to.y);
  st.to = to;
  st.mode = mode >= 0 && mode < MODES.length ? mode : 0;
  st.dx = dx;
  st.dy = dy;
  st.dist = Math.hypot(dx, dy);
  st.ang = Math.atan2(dy, dx) / RAD - n(to.rot);
  st.drot = angleDiff(n(to.rot), n(inst.rot));
}

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
defs.action({ id: 'pinTo', bh: 'pin', s: 'obj', l: 'Anclar a otro objeto', ic: '📌', ps: [P.obj('ref', 'Objeto'), P.sel('mode', 'Modo', MODES, 0)], cat: BHV },
  eachRec(pinKind, (w, it, sol, rec) => {
    const key = typeParam(w, it, 'ref');
    const to = nearestOf(w, sol, key, n(rec.inst.x), n(rec.inst.y), rec.inst);
    if (to) pin(rec.st, rec.inst, to, Math.round(num(w, it, 'mode', sol, rec.inst)));
  }));
defs.action({ id: 'unpin', bh: 'pin', s: 'obj', l: 'Soltar el anclaje', ic: '📌', cat: BHV }, eachRec(pinKind, (_w, _it, _sol, rec) => void (rec.st.to = null)));
defs.condition({ id: 'isPinned', bh: 'pin', s: 'obj', l: 'Está anclado', ic: '📌', cat: 'Movimiento' }, recTest(pinKind, (rec) => alive(rec.st.to)));
defs.condition({ id: 'pinnedTo', bh: 'pin', s: 'obj', l: 'Está anclado a', ic: '📌', ps: [P.obj('ref', 'Objeto')], cat: 'Movimiento' },
  filterRec(pinKind, (w, it, sol) => {
    const hosts = new Set(w.picked(sol, typeParam(w, it, 'ref')));
    return (rec) => alive(rec.st.to) && hosts.has(rec.st.to);
  }));

export const pinModule: EngineModule = {
  id: 'pin',
  actions: defs.actions,
  conditions: defs.conditions,
  systems: [{ phase: 'afterEvents', run: (rs, dt) => stepKind(rs, pinKind, dt) }],
};

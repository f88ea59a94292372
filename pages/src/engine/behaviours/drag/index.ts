// Arrastrar y soltar: pressing the left button over the object picks it up (the top-most one
// when several are under the pointer), it follows the pointer (on both axes or one) and is
// dropped when the button is released.
import { Definitions, slot, slotOf, type EngineModule, type Inst, type RunState } from '../../runtime';
import { eachRec, fired, raise, recFor, recTest, type ExtraKind, type Rec } from '../extras';
import { motionOf } from '../movement';
import type { BehaviourType } from '../params';

export const DRAG: BehaviourType = {
  key: 'drag',
  label: 'Arrastrar y soltar',
  icon: '✋',
  params: [{ k: 'axes', l: 'Ejes', d: 0, t: 's', o: ['Ambos ejes', 'Solo horizontal', 'Solo vertical'] }],
};

interface DragState {
  on: boolean;
  ox: number; // object − pointer when picked up
  oy: number;
  px: number; // where the drag put it last tick
  py: number;
}

const n = (v: unknown): number => Number(v) || 0;

export const dragKind: ExtraKind<DragState> = { type: DRAG, state: () => ({ on: false, ox: 0, oy: 0, px: 0, py: 0 }) };

const under = (i: Inst, x: number, y: number): boolean =>
  Math.abs(x - n(i.x)) * 2 <= Math.abs(n(i.w)) && Math.abs(y - n(i.y)) * 2 <= Math.abs(n(i.h));

function pickUp(rs: RunState, rec: Rec<DragState>): void {
  rec.st.on = true;
  slotOf(rs, DRAGGING).add(rec);
  rec.st.ox = n(rec.inst.x) - rs.input.lx;
  rec.st.oy = n(rec.inst.y) - rs.input.ly;
  rec.st.px = n(rec.inst.x);
  rec.st.py = n(rec.inst.y);
  raise(rs, rec, 'start');
}

function drop(rs: RunState, rec: Rec<DragState>): void {
  rec.st.on = false;
  raise(rs, rec, 'drop');
}

// The enabled copies of live, visible instances on enabled layers, bottom layer first.
function draggables(rs: RunState): Rec<DragState>[] {
  const order = new Map(rs.layers.map((l, i) => [l.id, l.enabled ? i : -1]));
  const out: { rec: Rec<DragState>; layer: number; k: number }[] = [];
  rs.instances.forEach((inst, k) => {
    if (inst.dead || inst.gone || !Array.isArray(inst.bhv)) return;
    const layer = order.get(inst.layer) ?? -1;
    if (layer < 0) return;
    const b = inst.bhv.find((x) => x && x.t === 'drag' && x.on !== false);
    if (b) out.push({ rec: recFor(rs, dragKind, inst, b), layer, k });
  });
  out.sort((a, b) => a.layer - b.layer || a.k - b.k);
  return out.map((e) => e.rec);
}

// Objects being dragged, so that a tick without a press and without a drag costs nothing.
const DRAGGING = slot(() => new Set<Rec<DragState>>());

// A Física body being dragged takes its velocity from the drag (smoothed over 0.06 s), so it
// flies on when it is let go, and it is never on the floor.
const SMOOTH = 0.06;

function carryBody(rs: RunState, r: Rec<DragState>, dt: number): void {
  const mo = motionOf(rs, r.inst, 'physics');
  if (mo && dt > 0) {
    const k = 1 - Math.exp(-dt / SMOOTH);
    mo.m.vx += ((n(r.inst.x) - r.st.px) / dt - mo.m.vx) * k;
    mo.m.vy += ((n(r.inst.y) - r.st.py) / dt - mo.m.vy) * k;
    mo.m.fl = false;
    mo.b._vx = mo.m.vx;
    mo.b._vy = mo.m.vy;
    mo.b._floor = false;
  }
  r.st.px = n(r.inst.x);
  r.st.py = n(r.inst.y);
}

export function dragStep(rs: RunState, dt: number): void {
  const active = slotOf(rs, DRAGGING);
  for (const r of active) if (!r.st.on || r.inst.dead || r.inst.gone) active.delete(r);
  if (!rs.input.mPressed.has(0) && active.size === 0) return;
  const list = draggables(rs);
  if (!list.length) return;
  const inp = rs.input;
  if (inp.mPressed.has(0) && !list.some((r) => r.st.on)) {
    for (let i = list.length - 1; i >= 0; i--) {
      const r = list[i];
      if (r.inst.hid || !under(r.inst, inp.lx, inp.ly)) continue;
      pickUp(rs, r);
      break;
    }
  }
  for (const r of list) {
    if (!r.st.on) continue;
    if (!inp.mHeld.has(0)) {
      drop(rs, r);
      continue;
    }
    if (r.p.axes !== 2) r.inst.x = inp.lx + r.st.ox;
    if (r.p.axes !== 1) r.inst.y = inp.ly + r.st.oy;
    carryBody(rs, r, dt);
  }
}

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
defs.action({ id: 'dragStart', bh: 'drag', s: 'obj', l: 'Empezar a arrastrar', ic: '✋', cat: BHV }, eachRec(dragKind, (w, _it, _sol, rec) => {
  if (!rec.st.on) pickUp(w.rs, rec);
}));
defs.action({ id: 'dragDrop', bh: 'drag', s: 'obj', l: 'Soltar', ic: '✋', cat: BHV }, eachRec(dragKind, (w, _it, _sol, rec) => {
  if (rec.st.on) drop(w.rs, rec);
}));
defs.condition({ id: 'isDragging', bh: 'drag', s: 'obj', l: 'Se está arrastrando', ic: '✋', cat: 'Interacción' }, recTest(dragKind, (rec) => rec.st.on));
defs.condition({ id: 'onDragStart', bh: 'drag', s: 'obj', l: 'Al empezar a arrastrarlo', ic: '✋', cat: 'Interacción' }, recTest(dragKind, (rec, w) => fired(w.rs, rec, 'start')));
defs.condition({ id: 'onDrop', bh: 'drag', s: 'obj', l: 'Al soltarlo', ic: '✋', cat: 'Interacción' }, recTest(dragKind, (rec, w) => fired(w.rs, rec, 'drop')));

export const dragModule: EngineModule = {
  id: 'drag',
  actions: defs.actions,
  conditions: defs.conditions,
  systems: [{ phase: 'afterEvents', run: (rs, dt) => dragStep(rs, dt) }],
};

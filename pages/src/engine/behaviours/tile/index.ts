// Movimiento por casillas: the object steps from cell to cell of a grid (4 or 8 directions),
// gliding at a speed, never stopping between cells and never stepping into a solid.
import { Definitions, num, P, truthyParam, type CItem, type EngineModule, type RunState, type Sol, type World } from '../../runtime';
import { blockedAt, eachRec, filterRec, recTest, setParam, showVelocity, type ExtraKind, type Rec } from '../extras';
import { keyboard } from '../movement';
import type { BehaviourType } from '../params';

export const TILE: BehaviourType = {
  key: 'tile',
  label: 'Movimiento por casillas',
  icon: '▦',
  params: [
    { k: 'gw', l: 'Ancho de casilla (px)', d: 32, min: 1 },
    { k: 'gh', l: 'Alto de casilla (px)', d: 32, min: 1 },
    { k: 'speed', l: 'Velocidad (px/s)', d: 200, min: 1 },
    { k: 'dirs', l: 'Direcciones', d: 0, t: 's', o: ['4 direcciones', '8 direcciones'] },
    { k: 'ctl', l: 'Controles por defecto (flechas / WASD)', d: 1, t: 'b' },
    { k: 'solid', l: 'Se detiene en sólidos', d: 1, t: 'b' },
  ],
};

const DIRS = ['Izquierda', 'Derecha', 'Arriba', 'Abajo'];
const STEP: readonly [number, number][] = [[-1, 0], [1, 0], [0, -1], [0, 1]];

interface TileState {
  to: { x: number; y: number } | null; // the cell centre it is gliding to
  dx: number; // direction of the current step
  dy: number;
  ignore: boolean;
  sx: number; // simulated direction for this tick
  sy: number;
  queued: [number, number] | null; // asked by "Mover casillas"
}

const n = (v: unknown): number => Number(v) || 0;

function wanted(rs: RunState, rec: Rec<TileState>): [number, number] {
  const { st, p } = rec;
  let x = st.sx, y = st.sy;
  if (p.ctl === 1 && !st.ignore) {
    const k = keyboard(rs);
    x += (k.right ? 1 : 0) - (k.left ? 1 : 0);
    y += (k.down ? 1 : 0) - (k.up ? 1 : 0);
  }
  x = Math.sign(x);
  y = Math.sign(y);
  if (p.dirs === 0 && x !== 0 && y !== 0) y = 0; // 4 directions: horizontal wins
  return [x, y];
}

function target(rec: Rec<TileState>, cx: number, cy: number): { x: number; y: number } {
  return { x: n(rec.inst.x) + cx * rec.p.gw, y: n(rec.inst.y) + cy * rec.p.gh };
}

function canStep(rs: RunState, rec: Rec<TileState>, cx: number, cy: number): boolean {
  if (cx === 0 && cy === 0) return false;
  if (rec.p.solid !== 1) return true;
  const t = target(rec, cx, cy);
  return !blockedAt(rs, rec.inst, t.x, t.y);
}

export const tileKind: ExtraKind<TileState> = {
  type: TILE,
  state: () => ({ to: null, dx: 0, dy: 0, ignore: false, sx: 0, sy: 0, queued: null }),
  step(ctx, rec, dt) {
    const { st, p, inst } = rec;
    if (!st.to) {
      const [cx, cy] = st.queued ?? wanted(ctx.rs, rec);
      st.queued = null;
      if (canStep(ctx.rs, rec, cx, cy)) {
        st.to = target(rec, cx, cy);
        st.dx = cx;
        st.dy = cy;
      }
    }
    st.sx = st.sy = 0;
    if (!st.to) {
      showVelocity(rec, 0, 0);
      return;
    }
    const x = n(inst.x), y = n(inst.y);
    const d = Math.hypot(st.to.x - x, st.to.y - y), step = p.speed * dt;
    if (step >= d - 1e-9) {
      inst.x = st.to.x;
      inst.y = st.to.y;
      st.to = null;
    } else {
      inst.x = x + ((st.to.x - x) / d) * step;
      inst.y = y + ((st.to.y - y) / d) * step;
    }
    showVelocity(rec, dt > 0 ? (n(inst.x) - x) / dt : 0, dt > 0 ? (n(inst.y) - y) / dt : 0);
  },
};

const dirOf = (w: World, it: CItem, sol: Sol, rec: Rec<TileState>): [number, number] | null => STEP[Math.round(num(w, it, 'dir', sol, rec.inst))] ?? null;

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const DIR = P.sel('dir', 'Dirección', DIRS, 1);
defs.action({ id: 'tlCtl', bh: 'tile', s: 'obj', l: 'Controles por defecto (Casillas)', ic: '⌨', ps: [P.sel('on', 'Controles', ['Desactivados', 'Activados'], 1)], cat: BHV },
  eachRec(tileKind, (w, it, sol, rec) => setParam(rec, 'ctl', num(w, it, 'on', sol, rec.inst) ? 1 : 0)));
defs.action({ id: 'tlIgn', bh: 'tile', s: 'obj', l: 'Ignorar los controles (Casillas)', ic: '⛔', ps: [P.sel('on', 'Controles', ['Obedecer', 'Ignorar'], 1)], cat: BHV },
  eachRec(tileKind, (_w, it, _sol, rec) => void (rec.st.ignore = truthyParam(it.p.on, true))));
defs.action({ id: 'tlSim', bh: 'tile', s: 'obj', l: 'Simular dirección (Casillas)', ic: '🎮', ps: [DIR], cat: BHV },
  eachRec(tileKind, (w, it, sol, rec) => {
    const d = dirOf(w, it, sol, rec);
    if (!d) return;
    rec.st.sx += d[0];
    rec.st.sy += d[1];
  }));
defs.action({ id: 'tlGo', bh: 'tile', s: 'obj', l: 'Mover casillas', ic: '▦', ps: [P.expr('cx', 'Casillas en X', '1'), P.expr('cy', 'Casillas en Y', '0')], cat: BHV },
  eachRec(tileKind, (w, it, sol, rec) => {
    const cx = Math.round(num(w, it, 'cx', sol, rec.inst)), cy = Math.round(num(w, it, 'cy', sol, rec.inst));
    if (Number.isFinite(cx) && Number.isFinite(cy) && (cx || cy)) rec.st.queued = [cx, cy];
  }));
defs.action({ id: 'tlGrid', bh: 'tile', s: 'obj', l: 'Cambiar tamaño de casilla', ic: '▦', ps: [P.expr('gw', 'Ancho (px)', '32'), P.expr('gh', 'Alto (px)', '32')], cat: BHV },
  eachRec(tileKind, (w, it, sol, rec) => {
    for (const k of ['gw', 'gh']) {
      const v = num(w, it, k, sol, rec.inst);
      if (Number.isFinite(v)) setParam(rec, k, Math.max(1, v));
    }
  }));
defs.action({ id: 'tlSpeed', bh: 'tile', s: 'obj', l: 'Cambiar velocidad (Casillas)', ic: '▦', ps: [P.expr('speed', 'Velocidad (px/s)', '200')], cat: BHV },
  eachRec(tileKind, (w, it, sol, rec) => {
    const v = num(w, it, 'speed', sol, rec.inst);
    if (Number.isFinite(v)) setParam(rec, 'speed', Math.max(1, v));
  }));
defs.condition({ id: 'tlMoving', bh: 'tile', s: 'obj', l: 'Se está moviendo (Casillas)', ic: '▦', cat: 'Movimiento' }, recTest(tileKind, (rec) => rec.st.to !== null));
defs.condition({ id: 'tlMovingDir', bh: 'tile', s: 'obj', l: 'Se mueve en una dirección (Casillas)', ic: '▦', ps: [DIR], cat: 'Movimiento' },
  filterRec(tileKind, (w, it, sol) => (rec) => {
    const d = dirOf(w, it, sol, rec);
    return !!d && rec.st.to !== null && (d[0] !== 0 ? rec.st.dx === d[0] : rec.st.dy === d[1]);
  }));
defs.condition({ id: 'tlCanMove', bh: 'tile', s: 'obj', l: 'Puede moverse en una dirección (Casillas)', ic: '▦', ps: [DIR], cat: 'Movimiento' },
  filterRec(tileKind, (w, it, sol) => (rec) => {
    const d = dirOf(w, it, sol, rec);
    return !!d && canStep(w.rs, rec, d[0], d[1]);
  }));
defs.condition({ id: 'tlAtCell', bh: 'tile', s: 'obj', l: 'Está en la casilla', ic: '▦', ps: [P.expr('col', 'Columna', '0'), P.expr('row', 'Fila', '0')], cat: 'Movimiento' },
  filterRec(tileKind, (w, it, sol) => (rec) =>
    rec.st.to === null && Math.floor(n(rec.inst.x) / rec.p.gw) === Math.round(num(w, it, 'col', sol, rec.inst)) &&
    Math.floor(n(rec.inst.y) / rec.p.gh) === Math.round(num(w, it, 'row', sol, rec.inst))));

export const tileModule: EngineModule = { id: 'tile', actions: defs.actions, conditions: defs.conditions };

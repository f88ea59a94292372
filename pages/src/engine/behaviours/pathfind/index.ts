// Búsqueda de camino: finds a way round solids (or chosen object types) on a grid with A* and
// walks it; events hear whether a path was found, and when the object gets there.
import { Definitions, num, P, slot, slotOf, type CItem, type EngineModule, type Inst, type RunState, type Sol, type World } from '../../runtime';
import { angleTo, eachRec, fired, nearestOf, obstacleBoxes, raise, solidBoxes, recTest, setParam, showVelocity, typeParam, type ExtraKind, type Rec } from '../extras';
import type { BehaviourType } from '../params';
import type { Box } from '../resolver';
import { buildGrid, cellAt, findPath, waypoints, type Grid } from './logic';

export const PATHFIND: BehaviourType = {
  key: 'pathfind',
  label: 'Búsqueda de camino',
  icon: '🧭',
  params: [
    { k: 'cell', l: 'Tamaño de celda (px)', d: 32, min: 4 },
    { k: 'speed', l: 'Velocidad (px/s)', d: 200, min: 0 },
    { k: 'diag', l: 'Moverse en diagonal', d: 1, t: 'b' },
    { k: 'rot', l: 'Girar hacia donde va', d: 1, t: 'b' },
    { k: 'obs', l: 'Obstáculos', d: 0, t: 's', o: ['Sólidos', 'Objetos elegidos'] },
  ],
};

interface PathState {
  obs: string[];
  path: { x: number; y: number }[];
}

const n = (v: unknown): number => Number(v) || 0;

// Grids are shared by every agent with the same cell size and obstacles, and made again only
// when an obstacle appeared, went or moved. With the solids as obstacles the list is the tick's
// shared one (an agent that is itself a solid walks out of its own cell).
interface GridCache {
  sig: string;
  grid: Grid;
  boxes: readonly Box[] | null; // the solid list the signature was taken from
}
const GRIDS = slot(() => new Map<string, GridCache>());

function signature(boxes: readonly Box[]): string {
  let s = 0, t = 0;
  for (const b of boxes) {
    s += b.x * 3 + b.y * 7 + b.w * 11 + b.h * 13;
    t += b.x * b.y + b.w * b.h;
  }
  return boxes.length + ':' + s + ':' + t;
}

export function gridFor(rs: RunState, rec: Rec<PathState>): Grid {
  const types = rec.p.obs === 1 ? rec.st.obs : null;
  const key = rec.p.cell + '|' + (types ? types.join(',') : '*');
  const cache = slotOf(rs, GRIDS);
  const hit = cache.get(key);
  const boxes = types ? obstacleBoxes(rs, types, rec.inst) : solidBoxes(rs);
  // The solid list is remade only when something changed within the tick or the tick moved on.
  if (hit && !types && hit.boxes === boxes) return hit.grid;
  const sig = signature(boxes);
  if (hit && hit.sig === sig) {
    hit.boxes = types ? null : boxes;
    return hit.grid;
  }
  const grid = buildGrid(Math.max(1, n(rs.layout.w) || 1920), Math.max(1, n(rs.layout.h) || 1080), rec.p.cell, boxes);
  cache.set(key, { sig, grid, boxes: types ? null : boxes });
  return grid;
}

// Plans a path to (x, y) now: "Al encontrar camino" or "Al no encontrar camino" on the next tick.
export function plan(rs: RunState, rec: Rec<PathState>, x: number, y: number): boolean {
  const g = gridFor(rs, rec);
  const cells = findPath(g, cellAt(g, n(rec.inst.x), n(rec.inst.y)), cellAt(g, x, y), rec.p.diag === 1);
  if (!cells) {
    rec.st.path = [];
    showVelocity(rec, 0, 0);
    raise(rs, rec, 'fail');
    return false;
  }
  const way = waypoints(g, cells);
  if (way.length) way[way.length - 1] = { x, y };
  else way.push({ x, y });
  rec.st.path = way;
  raise(rs, rec, 'found');
  return true;
}

export const pathfindKind: ExtraKind<PathState> = {
  type: PATHFIND,
  state: () => ({ obs: [], path: [] }),
  step(ctx, rec, dt) {
    const { st, p, inst } = rec;
    if (!st.path.length) return;
    const x0 = n(inst.x), y0 = n(inst.y);
    let x = x0, y = y0, left = p.speed * dt;
    while (st.path.length && left > 0) {
      const t = st.path[0];
      const d = Math.hypot(t.x - x, t.y - y);
      if (d <= left + 1e-9) {
        x = t.x;
        y = t.y;
        left -= d;
        st.path.shift();
      } else {
        x += ((t.x - x) / d) * left;
        y += ((t.y - y) / d) * left;
        left = 0;
      }
    }
    if (p.rot === 1 && (x !== x0 || y !== y0)) inst.rot = angleTo(x0, y0, x, y);
    inst.x = x;
    inst.y = y;
    showVelocity(rec, st.path.length && dt > 0 ? (x - x0) / dt : 0, st.path.length && dt > 0 ? (y - y0) / dt : 0);
    if (!st.path.length) raise(ctx.rs, rec, 'arrived');
  },
};

const goTo = (where: (w: World, it: CItem, sol: Sol, inst: Inst) => { x: number; y: number } | null) =>
  eachRec(pathfindKind, (w, it, sol, rec) => {
    const pt = where(w, it, sol, rec.inst);
    if (pt) plan(w.rs, rec, pt.x, pt.y);
    else raise(w.rs, rec, 'fail');
  });

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const REF = [P.obj('ref', 'Objeto')];
defs.action({ id: 'pfGo', bh: 'pathfind', s: 'obj', l: 'Buscar camino a una posición', ic: '🧭', ps: [P.expr('x', 'X', '0'), P.expr('y', 'Y', '0')], cat: BHV },
  goTo((w, it, sol, inst) => {
    const x = num(w, it, 'x', sol, inst), y = num(w, it, 'y', sol, inst);
    return Number.isFinite(x) && Number.isFinite(y) ? { x, y } : null;
  }));
defs.action({ id: 'pfGoObj', bh: 'pathfind', s: 'obj', l: 'Buscar camino a otro objeto', ic: '🧭', ps: REF, cat: BHV },
  goTo((w, it, sol, inst) => {
    const o = nearestOf(w, sol, typeParam(w, it, 'ref'), n(inst.x), n(inst.y), inst);
    return o ? { x: n(o.x), y: n(o.y) } : null;
  }));
defs.action({ id: 'pfStop', bh: 'pathfind', s: 'obj', l: 'Detener (Búsqueda de camino)', ic: '■', cat: BHV }, eachRec(pathfindKind, (_w, _it, _sol, rec) => {
  rec.st.path = [];
  showVelocity(rec, 0, 0);
}));
defs.action({ id: 'pfObsAdd', bh: 'pathfind', s: 'obj', l: 'Añadir tipo de obstáculo (Búsqueda de camino)', ic: '🧱', ps: REF, cat: BHV },
  eachRec(pathfindKind, (w, it, _sol, rec) => {
    const key = typeParam(w, it, 'ref');
    if (!rec.st.obs.includes(key)) rec.st.obs.push(key);
    setParam(rec, 'obs', 1);
  }));
defs.action({ id: 'pfObsClear', bh: 'pathfind', s: 'obj', l: 'Quitar los tipos de obstáculo (Búsqueda de camino)', ic: '🧱', cat: BHV },
  eachRec(pathfindKind, (_w, _it, _sol, rec) => void (rec.st.obs = [])));
defs.condition({ id: 'pfFound', bh: 'pathfind', s: 'obj', l: 'Al encontrar camino', ic: '🧭', cat: 'Movimiento' }, recTest(pathfindKind, (rec, w) => fired(w.rs, rec, 'found')));
defs.condition({ id: 'pfFail', bh: 'pathfind', s: 'obj', l: 'Al no encontrar camino', ic: '🧭', cat: 'Movimiento' }, recTest(pathfindKind, (rec, w) => fired(w.rs, rec, 'fail')));
defs.condition({ id: 'pfArrived', bh: 'pathfind', s: 'obj', l: 'Al llegar al final del camino', ic: '🏁', cat: 'Movimiento' }, recTest(pathfindKind, (rec, w) => fired(w.rs, rec, 'arrived')));
defs.condition({ id: 'pfMoving', bh: 'pathfind', s: 'obj', l: 'Está siguiendo un camino', ic: '🧭', cat: 'Movimiento' }, recTest(pathfindKind, (rec) => rec.st.path.length > 0));

export const pathfindModule: EngineModule = { id: 'pathfind', actions: defs.actions, conditions: defs.conditions };

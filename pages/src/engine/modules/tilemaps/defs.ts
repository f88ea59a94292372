// The tilemap's actions, conditions and expression functions.
import {
  Definitions, idParam, P, textField, toNumber,
  type CItem, type Inst, type ModuleFunction, type RunState, type Sol, type World,
} from '../../runtime';
import { cellAt, getCell, gridLeft, gridOf, gridTop, isSolid, tileAt, tileNumber } from './grid';
import { clearCells, markSolid, writeCells } from './cells';
import { isTilemap } from './solids';

export const defs = new Definitions();
export const NO_TILEMAP = 'Elige un objeto de tipo Tilemap';
const CAT = 'Tilemap';

// Numeric fields follow the text-field rule and are rounded.
function int(w: World, it: CItem, key: string, sol: Sol, dflt: number): number {
  const raw = it.p[key];
  if (raw === undefined || raw === null || raw === '') return dflt;
  const n = toNumber(textField(w, it, key, sol));
  return Number.isFinite(n) ? Math.round(n) : dflt;
}

function real(w: World, it: CItem, key: string, sol: Sol): number {
  const n = toNumber(textField(w, it, key, sol));
  return Number.isFinite(n) ? n : NaN;
}

// The picked instances of the chosen type that are tilemaps; none is an error of the event.
function maps(w: World, it: CItem, sol: Sol): Inst[] {
  const id = idParam(it, 'map');
  const list = id == null ? [] : w.picked(sol, 't' + id).filter(isTilemap);
  if (!list.length) throw new Error(NO_TILEMAP);
  return list;
}

const mapParam = { k: 'map', t: 'obj', l: 'Tilemap' };
const tileParam = P.expr('tile', 'Tile (−1 = vacío)', '0');

defs.action({ id: 'tmSet', s: 'sys', l: 'Tilemap: poner tile en una celda', ic: '🧱', cat: CAT,
  ps: [mapParam, P.expr('col', 'Columna', '0'), P.expr('row', 'Fila', '0'), tileParam] }, (w, it, sol) => {
  const col = int(w, it, 'col', sol, 0), row = int(w, it, 'row', sol, 0), tile = tileNumber(int(w, it, 'tile', sol, 0));
  for (const m of maps(w, it, sol)) writeCells(w.rs, m, col, row, 1, 1, tile);
});

defs.action({ id: 'tmSetAt', s: 'sys', l: 'Tilemap: poner tile en una posición', ic: '🧱', cat: CAT,
  ps: [mapParam, P.expr('x', 'X', '0'), P.expr('y', 'Y', '0'), tileParam] }, (w, it, sol) => {
  const x = real(w, it, 'x', sol), y = real(w, it, 'y', sol), tile = tileNumber(int(w, it, 'tile', sol, 0));
  for (const m of maps(w, it, sol)) {
    const c = cellAt(m, gridOf(m.tm), x, y);
    if (c) writeCells(w.rs, m, c.col, c.row, 1, 1, tile);
  }
});

defs.action({ id: 'tmRect', s: 'sys', l: 'Tilemap: rellenar un rectángulo de celdas', ic: '🧱', cat: CAT,
  ps: [mapParam, P.expr('col', 'Columna', '0'), P.expr('row', 'Fila', '0'), P.expr('w', 'Ancho (celdas)', '3'), P.expr('h', 'Alto (celdas)', '3'), tileParam] }, (w, it, sol) => {
  const col = int(w, it, 'col', sol, 0), row = int(w, it, 'row', sol, 0);
  const cw = int(w, it, 'w', sol, 3), ch = int(w, it, 'h', sol, 3), tile = tileNumber(int(w, it, 'tile', sol, 0));
  for (const m of maps(w, it, sol)) writeCells(w.rs, m, col, row, cw, ch, tile);
});

defs.action({ id: 'tmClear', s: 'sys', l: 'Tilemap: vaciar todo el mapa', ic: '🧱', cat: CAT, ps: [mapParam] }, (w, it, sol) => {
  for (const m of maps(w, it, sol)) clearCells(m);
});

defs.action({ id: 'tmSolid', s: 'sys', l: 'Tilemap: marcar un tile como sólido o no', ic: '🧱', cat: CAT,
  ps: [mapParam, P.expr('tile', 'Tile', '0'), P.expr('solid', 'Sólido (1 = sí, 0 = no)', '1')] }, (w, it, sol) => {
  const tile = tileNumber(int(w, it, 'tile', sol, 0)), solid = int(w, it, 'solid', sol, 1) !== 0;
  for (const m of maps(w, it, sol)) markSolid(m, tile, solid);
});

defs.condition({ id: 'tmCell', s: 'sys', l: 'Tilemap: la celda tiene este tile', ic: '🧱', cat: CAT,
  ps: [mapParam, P.expr('col', 'Columna', '0'), P.expr('row', 'Fila', '0'), tileParam] }, (w, it, sol) => {
  const col = int(w, it, 'col', sol, 0), row = int(w, it, 'row', sol, 0), tile = int(w, it, 'tile', sol, 0);
  return maps(w, it, sol).some((m) => getCell(gridOf(m.tm), col, row) === tile);
});

defs.condition({ id: 'tmAt', s: 'sys', l: 'Tilemap: la posición tiene este tile', ic: '🧱', cat: CAT,
  ps: [mapParam, P.expr('x', 'X', '0'), P.expr('y', 'Y', '0'), tileParam] }, (w, it, sol) => {
  const x = real(w, it, 'x', sol), y = real(w, it, 'y', sol), tile = int(w, it, 'tile', sol, 0);
  return maps(w, it, sol).some((m) => tileAt(m, gridOf(m.tm), x, y) === tile);
});

defs.condition({ id: 'tmSolidAt', s: 'sys', l: 'Tilemap: hay un tile sólido en la posición', ic: '🧱', cat: CAT,
  ps: [mapParam, P.expr('x', 'X', '0'), P.expr('y', 'Y', '0')] }, (w, it, sol) => {
  const x = real(w, it, 'x', sol), y = real(w, it, 'y', sol);
  return maps(w, it, sol).some((m) => {
    const g = gridOf(m.tm);
    return isSolid(g, tileAt(m, g, x, y));
  });
});

// ---- expression functions: the first live tilemap of the running layout -------------------------

function firstMap(rs: RunState): Inst | null {
  for (const i of rs.instances) if (isTilemap(i) && !i.dead && !i.gone) return i;
  return null;
}

const arg = (a: unknown[], i: number): number => toNumber(a[i] as never);

// A function of the first tilemap, or `none` without one.
function onMap(none: number, f: (m: Inst, a: unknown[]) => number): ModuleFunction {
  return (args, ctx) => {
    const m = firstMap((ctx.W as unknown as World).rs);
    if (!m) return none;
    const v = f(m, args);
    return Number.isFinite(v) ? v : none;
  };
}

export const functions: Record<string, ModuleFunction> = {
  tileat: onMap(-1, (m, a) => tileAt(m, gridOf(m.tm), arg(a, 0), arg(a, 1))),
  tilecell: onMap(-1, (m, a) => getCell(gridOf(m.tm), Math.round(arg(a, 0)), Math.round(arg(a, 1)))),
  tilesolid: onMap(0, (m, a) => {
    const g = gridOf(m.tm);
    return isSolid(g, tileAt(m, g, arg(a, 0), arg(a, 1))) ? 1 : 0;
  }),
  tilecol: onMap(0, (m, a) => {
    const g = gridOf(m.tm);
    return Math.floor((arg(a, 0) - gridLeft(m, g)) / g.tw);
  }),
  tilerow: onMap(0, (m, a) => {
    const g = gridOf(m.tm);
    return Math.floor((arg(a, 0) - gridTop(m, g)) / g.th);
  }),
  tilex: onMap(0, (m, a) => {
    const g = gridOf(m.tm);
    return gridLeft(m, g) + (Math.round(arg(a, 0)) + 0.5) * g.tw;
  }),
  tiley: onMap(0, (m, a) => {
    const g = gridOf(m.tm);
    return gridTop(m, g) + (Math.round(arg(a, 0)) + 0.5) * g.th;
  }),
};

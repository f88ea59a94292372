// Painting geometry for the editor's tools: the cells of a line between two pointer positions,
// of a dragged rectangle, and of a flood fill. Pure: grids in, cell indices out.
import { EMPTY, type TileGrid } from './grid';

export const LINE_MAX_STEPS = 2000;
export const FILL_MAX_CELLS = 250_000;

// Cells on the Bresenham line from (c0, r0) to (c1, r1), both ends included, at most
// LINE_MAX_STEPS steps (a longer line stops there).
export function lineCells(c0: number, r0: number, c1: number, r1: number): [number, number][] {
  const out: [number, number][] = [];
  let c = Math.floor(c0), r = Math.floor(r0);
  const ce = Math.floor(c1), re = Math.floor(r1);
  if (![c, r, ce, re].every(Number.isFinite)) return out;
  const dc = Math.abs(ce - c), dr = -Math.abs(re - r);
  const sc = c < ce ? 1 : -1, sr = r < re ? 1 : -1;
  let err = dc + dr;
  for (let steps = 0; steps <= LINE_MAX_STEPS; steps++) {
    out.push([c, r]);
    if (c === ce && r === re) break;
    const e2 = 2 * err;
    if (e2 >= dr) {
      err += dr;
      c += sc;
    }
    if (e2 <= dc) {
      err += dc;
      r += sr;
    }
  }
  return out;
}

// Cell indices of the rectangle between two cells (any corners), clipped to the grid.
export function rectCells(g: TileGrid, c0: number, r0: number, c1: number, r1: number): number[] {
  const cl = Math.max(0, Math.min(c0, c1)), cr = Math.min(g.cols - 1, Math.max(c0, c1));
  const rt = Math.max(0, Math.min(r0, r1)), rb = Math.min(g.rows - 1, Math.max(r0, r1));
  const out: number[] = [];
  for (let r = rt; r <= rb; r++) for (let c = cl; c <= cr; c++) out.push(r * g.cols + c);
  return out;
}

// The 4-connected region of cells holding the same tile as (col, row), at most `max` cells;
// empty outside the grid.
export function floodRegion(g: TileGrid, col: number, row: number, max = FILL_MAX_CELLS): number[] {
  if (!(col >= 0 && row >= 0 && col < g.cols && row < g.rows)) return [];
  const { cols, rows, d } = g;
  const start = Math.floor(row) * cols + Math.floor(col);
  const tile = d[start] ?? EMPTY;
  const seen = new Uint8Array(cols * rows);
  const out: number[] = [];
  const stack = [start];
  seen[start] = 1;
  while (stack.length && out.length < max) {
    const i = stack.pop()!;
    out.push(i);
    const c = i % cols;
    const visit = (j: number) => {
      if (!seen[j] && d[j] === tile) {
        seen[j] = 1;
        stack.push(j);
      }
    };
    if (c > 0) visit(i - 1);
    if (c < cols - 1) visit(i + 1);
    if (i >= cols) visit(i - cols);
    if (i + cols < cols * rows) visit(i + cols);
  }
  return out;
}

// Writes `tile` into the cells; the indices that actually changed.
export function paintCells(g: TileGrid, cells: readonly number[], tile: number): number[] {
  const changed: number[] = [];
  for (const i of cells) {
    if (i < 0 || i >= g.d.length || g.d[i] === tile) continue;
    g.d[i] = tile;
    changed.push(i);
  }
  return changed;
}

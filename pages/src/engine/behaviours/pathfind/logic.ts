// Búsqueda de camino: a grid of blocked cells over the layout and A* through it (8 neighbours
// without cutting corners, or 4), with an octile (or Manhattan) estimate. Pure.
import type { Box } from '../resolver';

export interface Grid {
  cols: number;
  rows: number;
  cell: number;
  blocked: Uint8Array; // 1 = an obstacle covers part of the cell
}

// Cells that an obstacle box covers (boxes that only touch a cell's edge leave it free).
export function buildGrid(width: number, height: number, cell: number, obstacles: readonly Box[]): Grid {
  const cols = Math.max(1, Math.ceil(width / cell)), rows = Math.max(1, Math.ceil(height / cell));
  const blocked = new Uint8Array(cols * rows);
  const eps = 1e-6;
  for (const b of obstacles) {
    if (!(b.w > 0 && b.h > 0)) continue;
    const c0 = Math.max(0, Math.floor((b.x - b.w / 2 + eps) / cell)), c1 = Math.min(cols - 1, Math.floor((b.x + b.w / 2 - eps) / cell));
    const r0 = Math.max(0, Math.floor((b.y - b.h / 2 + eps) / cell)), r1 = Math.min(rows - 1, Math.floor((b.y + b.h / 2 - eps) / cell));
    for (let r = r0; r <= r1; r++) for (let c = c0; c <= c1; c++) blocked[r * cols + c] = 1;
  }
  return { cols, rows, cell, blocked };
}

export const cellAt = (g: Grid, x: number, y: number): number => {
  const c = Math.floor(x / g.cell), r = Math.floor(y / g.cell);
  return c < 0 || r < 0 || c >= g.cols || r >= g.rows ? -1 : r * g.cols + c;
};

// Scratch arrays reused between searches on grids of the same size.
let cap = 0;
let gScore = new Float64Array(0);
let from = new Int32Array(0);
let stamp = new Uint32Array(0);
let closed = new Uint32Array(0);
let heap = new Int32Array(0);
let fHeap = new Float64Array(0);
let run = 0;

function ensure(n: number): void {
  if (n <= cap) return;
  cap = n;
  gScore = new Float64Array(n);
  from = new Int32Array(n);
  stamp = new Uint32Array(n);
  closed = new Uint32Array(n);
  heap = new Int32Array(n * 8 + 8);
  fHeap = new Float64Array(n * 8 + 8);
  run = 0;
}

const SQRT2 = Math.SQRT2;

// The cells from start to goal (both included), or null when the goal cannot be reached. The
// start cell is walked out of even when it is blocked (an agent standing on an obstacle's edge).
export function findPath(g: Grid, start: number, goal: number, diagonal: boolean): number[] | null {
  const { cols, rows, blocked } = g;
  const n = cols * rows;
  if (start < 0 || goal < 0 || start >= n || goal >= n || blocked[goal]) return null;
  if (start === goal) return [start];
  ensure(n);
  if (++run === 0xffffffff) {
    stamp.fill(0);
    closed.fill(0);
    run = 1;
  }
  const gc = goal % cols, gr = (goal / cols) | 0;
  const h = (i: number): number => {
    const dx = Math.abs((i % cols) - gc), dy = Math.abs(((i / cols) | 0) - gr);
    return diagonal ? Math.max(dx, dy) + (SQRT2 - 1) * Math.min(dx, dy) : dx + dy;
  };
  let size = 0;
  const push = (i: number, f: number): void => {
    let k = size++;
    while (k > 0) {
      const p = (k - 1) >> 1;
      if (fHeap[p] <= f) break;
      heap[k] = heap[p];
      fHeap[k] = fHeap[p];
      k = p;
    }
    heap[k] = i;
    fHeap[k] = f;
  };
  const pop = (): number => {
    const top = heap[0];
    const li = heap[--size], lf = fHeap[size];
    let k = 0;
    for (;;) {
      let c = 2 * k + 1;
      if (c >= size) break;
      if (c + 1 < size && fHeap[c + 1] < fHeap[c]) c++;
      if (fHeap[c] >= lf) break;
      heap[k] = heap[c];
      fHeap[k] = fHeap[c];
      k = c;
    }
    heap[k] = li;
    fHeap[k] = lf;
    return top;
  };
  stamp[start] = run;
  gScore[start] = 0;
  from[start] = -1;
  push(start, h(start));
  while (size > 0) {
    const cur = pop();
    if (closed[cur] === run) continue;
    closed[cur] = run;
    if (cur === goal) return trace(goal);
    const c = cur % cols, r = (cur / cols) | 0;
    const base = gScore[cur];
    for (let dy = -1; dy <= 1; dy++) {
      const nr = r + dy;
      if (nr < 0 || nr >= rows) continue;
      for (let dx = -1; dx <= 1; dx++) {
        if ((dx === 0 && dy === 0) || (!diagonal && dx !== 0 && dy !== 0)) continue;
        const nc = c + dx;
        if (nc < 0 || nc >= cols) continue;
        const ni = nr * cols + nc;
        if (blocked[ni] || closed[ni] === run) continue;
        // No squeezing diagonally between two blocked cells or round a blocked corner.
        if (dx !== 0 && dy !== 0 && (blocked[r * cols + nc] || blocked[nr * cols + c])) continue;
        const cost = base + (dx !== 0 && dy !== 0 ? SQRT2 : 1);
        if (stamp[ni] === run && cost >= gScore[ni]) continue;
        stamp[ni] = run;
        gScore[ni] = cost;
        from[ni] = cur;
        push(ni, cost + h(ni));
      }
    }
  }
  return null;
}

function trace(goal: number): number[] {
  const out: number[] = [];
  for (let i = goal; i !== -1; i = from[i]) out.push(i);
  return out.reverse();
}

// Cell centres of a path, without the start cell and without the middle of straight runs.
export function waypoints(g: Grid, cells: readonly number[]): { x: number; y: number }[] {
  const out: { x: number; y: number }[] = [];
  const centre = (i: number) => ({ c: i % g.cols, r: (i / g.cols) | 0 });
  for (let k = 1; k < cells.length; k++) {
    const a = centre(cells[k - 1]), b = centre(cells[k]);
    const next = k + 1 < cells.length ? centre(cells[k + 1]) : null;
    if (next && next.c - b.c === b.c - a.c && next.r - b.r === b.r - a.r) continue;
    out.push({ x: (b.c + 0.5) * g.cell, y: (b.r + 0.5) * g.cell });
  }
  return out;
}

// The tile grid of a tilemap: its fields, their limits, and reading and changing cells. Pure: no
// DOM, no runtime. A grid is the `tm` record of a tilemap object, repaired in place so every
// reader can trust it after `readGrid`.

export interface TileGrid {
  tw: number; // one cell in the layout, px
  th: number;
  sw: number; // one tile in the tileset image, px
  sh: number;
  cols: number;
  rows: number;
  d: number[]; // cols × rows tile numbers, row by row; −1 = empty
  sol: number[]; // solid tile numbers, sorted ascending
}

export const EMPTY = -1;
export const CELL_MIN = 4, CELL_MAX = 256;
export const TILE_MIN = 4, TILE_MAX = 1024;
export const GRID_MAX = 500;
export const CELLS_MAX = 250_000;
// Tile numbers beyond this are nonsense for any image a browser can decode; they read as empty.
const TILE_NUMBER_MAX = 1 << 24;

const num = (v: unknown): number => (typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN);

export function clampInt(v: unknown, lo: number, hi: number, dflt: number): number {
  const n = num(v);
  if (!Number.isFinite(n)) return dflt;
  return Math.min(hi, Math.max(lo, Math.round(n)));
}

// A stored cell value as a tile number: whole numbers from 0 up, anything else is empty.
export function tileNumber(v: unknown): number {
  const n = num(v);
  if (!Number.isFinite(n)) return EMPTY;
  const t = Math.round(n);
  return t < 0 || t > TILE_NUMBER_MAX ? EMPTY : t;
}

// Grid size within the limits: each side 1–500, then the larger side shrinks one at a time while
// the cell count exceeds 250,000.
export function clampSize(cols: unknown, rows: unknown, dCols = 60, dRows = 34): { cols: number; rows: number } {
  let c = clampInt(cols, 1, GRID_MAX, dCols);
  let r = clampInt(rows, 1, GRID_MAX, dRows);
  while (c * r > CELLS_MAX) {
    if (c >= r) c--;
    else r--;
  }
  return { cols: c, rows: r };
}

export function solidList(v: unknown): number[] {
  if (!Array.isArray(v)) return [];
  const set = new Set<number>();
  for (const x of v) {
    const t = tileNumber(x);
    if (t >= 0) set.add(t);
  }
  return [...set].sort((a, b) => a - b);
}

// Repairs a stored `tm` record in place and returns it typed. Cells beyond the grid are dropped,
// missing ones are empty.
export function readGrid(raw: unknown): TileGrid {
  const tm = (typeof raw === 'object' && raw !== null && !Array.isArray(raw) ? raw : {}) as Record<string, unknown>;
  const tw = clampInt(tm.tw, CELL_MIN, CELL_MAX, 32);
  const th = clampInt(tm.th, CELL_MIN, CELL_MAX, 32);
  const sw = clampInt(tm.sw, TILE_MIN, TILE_MAX, tw);
  const sh = clampInt(tm.sh, TILE_MIN, TILE_MAX, th);
  const { cols, rows } = clampSize(tm.cols, tm.rows);
  const src = Array.isArray(tm.d) ? tm.d : [];
  const n = cols * rows;
  const d = new Array<number>(n);
  for (let i = 0; i < n; i++) d[i] = i < src.length ? tileNumber(src[i]) : EMPTY;
  Object.assign(tm, { tw, th, sw, sh, cols, rows, d, sol: solidList(tm.sol) });
  return tm as unknown as TileGrid;
}

// True when `raw` already satisfies every limit (so readers can skip the repair).
export function isGrid(raw: unknown): raw is TileGrid {
  const g = raw as TileGrid;
  return typeof g === 'object' && g !== null && Array.isArray(g.d) && Array.isArray(g.sol) &&
    Number.isInteger(g.cols) && Number.isInteger(g.rows) && g.cols >= 1 && g.rows >= 1 && g.d.length === g.cols * g.rows &&
    Number.isFinite(g.tw) && Number.isFinite(g.th) && g.tw >= CELL_MIN && g.th >= CELL_MIN;
}

export function gridOf(raw: unknown): TileGrid {
  return isGrid(raw) ? raw : readGrid(raw);
}

export function getCell(g: TileGrid, col: number, row: number): number {
  if (!(col >= 0 && row >= 0 && col < g.cols && row < g.rows)) return EMPTY;
  const c = Math.floor(col), r = Math.floor(row);
  return g.d[r * g.cols + c] ?? EMPTY;
}

// Writes a cell; false when it is outside the grid or already holds that tile.
export function setCell(g: TileGrid, col: number, row: number, tile: number): boolean {
  if (!(col >= 0 && row >= 0 && col < g.cols && row < g.rows)) return false;
  const i = Math.floor(row) * g.cols + Math.floor(col);
  const t = tileNumber(tile);
  if (g.d[i] === t) return false;
  g.d[i] = t;
  return true;
}

export function isSolid(g: TileGrid, tile: number): boolean {
  return tile >= 0 && g.sol.includes(tile);
}

// Marks or unmarks a tile as solid, keeping the list sorted; false when nothing changed.
export function setSolid(g: TileGrid, tile: number, solid: boolean): boolean {
  const t = tileNumber(tile);
  if (t < 0 || g.sol.includes(t) === solid) return false;
  g.sol = solid ? [...g.sol, t].sort((a, b) => a - b) : g.sol.filter((x) => x !== t);
  return true;
}

// Resizes the grid in place: sizes clamped like stored ones, the overlapping top-left part kept,
// new cells empty. The caller moves the object so its top-left corner stays in place.
export function resizeGrid(g: TileGrid, cols: unknown, rows: unknown, tw: unknown = g.tw, th: unknown = g.th): void {
  const size = clampSize(cols, rows, g.cols, g.rows);
  const d = new Array<number>(size.cols * size.rows).fill(EMPTY);
  const keepC = Math.min(size.cols, g.cols), keepR = Math.min(size.rows, g.rows);
  for (let r = 0; r < keepR; r++) for (let c = 0; c < keepC; c++) d[r * size.cols + c] = g.d[r * g.cols + c];
  g.cols = size.cols;
  g.rows = size.rows;
  g.d = d;
  g.tw = clampInt(tw, CELL_MIN, CELL_MAX, g.tw);
  g.th = clampInt(th, CELL_MIN, CELL_MAX, g.th);
}

// The placement of a grid in the layout: an object's centre and the grid's size.
export interface Placement {
  x: number;
  y: number;
}

export const gridLeft = (p: Placement, g: TileGrid): number => p.x - (g.cols * g.tw) / 2;
export const gridTop = (p: Placement, g: TileGrid): number => p.y - (g.rows * g.th) / 2;

// The cell under a layout point, or null outside the grid.
export function cellAt(p: Placement, g: TileGrid, x: number, y: number): { col: number; row: number } | null {
  const col = Math.floor((x - gridLeft(p, g)) / g.tw);
  const row = Math.floor((y - gridTop(p, g)) / g.th);
  if (!(col >= 0 && row >= 0 && col < g.cols && row < g.rows)) return null;
  return { col, row };
}

// The tile under a layout point (−1 outside).
export function tileAt(p: Placement, g: TileGrid, x: number, y: number): number {
  const c = cellAt(p, g, x, y);
  return c ? getCell(g, c.col, c.row) : EMPTY;
}

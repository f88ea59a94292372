// Tilemap objects in the document: the repair every opened document goes through, and the fields
// of a new tilemap. Pure.
import type { DocObject, Layout, Project } from '../../doc';
import { clampInt, EMPTY, readGrid, resizeGrid, TILE_MAX, TILE_MIN, type TileGrid } from './grid';
import { EXAMPLE_SOLIDS, EXAMPLE_TILE } from './example';

export const TILEMAP_COLOR = '#6aa84f';

// Only images carried inside the document are drawn: anything else would make the page fetch.
export const isTilesetImage = (v: unknown): v is string => typeof v === 'string' && /^data:image\//i.test(v);

// Size from the grid; the stored position (the centre) stays.
export function fitObject(o: DocObject | Record<string, unknown>, g: TileGrid): void {
  o.w = g.cols * g.tw;
  o.h = g.rows * g.th;
}

export function normaliseTilemap(o: DocObject): void {
  const g = readGrid(o.tm);
  o.tm = g as unknown as DocObject['tm'];
  if (!isTilesetImage(o.tsImg)) delete o.tsImg;
  if (typeof o.color !== 'string' || !o.color) o.color = TILEMAP_COLOR;
  fitObject(o, g);
}

export function normaliseTilemaps(doc: Project): void {
  for (const layout of doc.layouts) for (const o of layout.objects) if (o && o.type === 'tilemap') normaliseTilemap(o);
}

// The grid of a new tilemap: 32 px cells covering the layout (4–300 each way), empty but for a
// floor of grass over earth in the last two rows, with the example tileset.
export function newGrid(layoutW: unknown, layoutH: unknown): TileGrid {
  const cols = clampInt(Math.ceil(Number(layoutW) / EXAMPLE_TILE), 4, 300, 60);
  const rows = clampInt(Math.ceil(Number(layoutH) / EXAMPLE_TILE), 4, 300, 34);
  const d = new Array<number>(cols * rows).fill(EMPTY);
  for (let c = 0; c < cols; c++) {
    d[(rows - 2) * cols + c] = 0;
    d[(rows - 1) * cols + c] = 1;
  }
  return { tw: EXAMPLE_TILE, th: EXAMPLE_TILE, sw: EXAMPLE_TILE, sh: EXAMPLE_TILE, cols, rows, d, sol: [...EXAMPLE_SOLIDS] };
}

// Turns a freshly created object into a tilemap covering the layout from its origin.
export function initTilemap(o: DocObject, layout: Pick<Layout, 'w' | 'h'>): void {
  const g = newGrid(layout.w, layout.h);
  o.tm = g as unknown as DocObject['tm'];
  delete o.tsImg;
  o.color = TILEMAP_COLOR;
  fitObject(o, g);
  o.x = o.w / 2;
  o.y = o.h / 2;
}

// Back to the example tileset: its image, tile size and solids.
export function useExampleTileset(o: DocObject): void {
  const g = readGrid(o.tm);
  delete o.tsImg;
  g.sw = EXAMPLE_TILE;
  g.sh = EXAMPLE_TILE;
  g.sol = [...EXAMPLE_SOLIDS];
}

// A tileset image of the user's: tile image size capped to the image, solids cleared.
export function useImportedTileset(o: DocObject, dataUrl: string, imageW: number, imageH: number): boolean {
  if (!isTilesetImage(dataUrl)) return false;
  const g = readGrid(o.tm);
  o.tsImg = dataUrl;
  if (imageW > 0) g.sw = clampInt(Math.min(g.sw, imageW), TILE_MIN, TILE_MAX, g.sw);
  if (imageH > 0) g.sh = clampInt(Math.min(g.sh, imageH), TILE_MIN, TILE_MAX, g.sh);
  g.sol = [];
  return true;
}

// Resize from the inspector: the grid clamps, the top-left corner stays where it was.
export function resizeTilemap(o: DocObject, cols: unknown, rows: unknown, tw: unknown, th: unknown): void {
  const g = readGrid(o.tm);
  const left = o.x - (g.cols * g.tw) / 2, top = o.y - (g.rows * g.th) / 2;
  resizeGrid(g, cols, rows, tw, th);
  fitObject(o, g);
  o.x = left + o.w / 2;
  o.y = top + o.h / 2;
}

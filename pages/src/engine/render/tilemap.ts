// Drawing a tilemap: tiles cut from its tileset image, scaled from the tile size in the image to
// the cell size, without smoothing. A small map is rendered once per version and image into an
// off-screen canvas; a large one draws only the cells in view (plus one around). While the image
// is not ready (or failed to load) a translucent green rectangle shows the map area.
import { gridLeft, gridOf, gridTop, gridVersion, isTilesetImage, type TileGrid } from '../modules/tilemaps';
import { exampleTileset } from './tileset_example';

export interface TilemapLike {
  x: number;
  y: number;
  tm?: unknown;
  tsImg?: unknown;
}

export interface View {
  x: number;
  y: number;
  hw: number;
  hh: number;
}

export interface Tileset {
  img: CanvasImageSource;
  w: number;
  h: number;
}

const CACHED_AREA = 16_000_000;
const CACHED_AREA_LIGHT = 4_000_000;
const PENDING_FILL = 'rgba(106,168,79,.25)';

interface Loading {
  img: HTMLImageElement;
  state: 'loading' | 'ready' | 'failed';
  waiting: Set<() => void>;
}
const loads = new Map<string, Loading>();

// The tileset of a map: the example one without an image of its own; null while an image loads;
// 'failed' when it cannot be decoded. `onChange` is called once the image settles.
export function tilesetOf(m: TilemapLike, onChange?: () => void): Tileset | null | 'failed' {
  if (!isTilesetImage(m.tsImg)) {
    const c = exampleTileset();
    return { img: c, w: c.width, h: c.height };
  }
  let l = loads.get(m.tsImg);
  if (!l) {
    const img = new Image();
    const entry: Loading = { img, state: 'loading', waiting: new Set() };
    const settle = (state: 'ready' | 'failed') => {
      entry.state = img.naturalWidth > 0 && state === 'ready' ? 'ready' : 'failed';
      for (const f of entry.waiting) f();
      entry.waiting.clear();
    };
    img.onload = () => settle('ready');
    img.onerror = () => settle('failed');
    img.src = m.tsImg;
    loads.set(m.tsImg, (l = entry));
  }
  if (l.state === 'ready') return { img: l.img, w: l.img.naturalWidth, h: l.img.naturalHeight };
  if (l.state === 'failed') return 'failed';
  if (onChange) l.waiting.add(onChange);
  return null;
}

// Tiles across and down the tileset image (at least 1 each).
export function tilesetGrid(ts: Tileset, g: TileGrid): { cols: number; rows: number } {
  return { cols: Math.max(1, Math.floor(ts.w / g.sw)), rows: Math.max(1, Math.floor(ts.h / g.sh)) };
}

function drawCells(ctx: CanvasRenderingContext2D, g: TileGrid, ts: Tileset, x0: number, y0: number, c0: number, c1: number, r0: number, r1: number): void {
  const { cols: tc, rows: tr } = tilesetGrid(ts, g);
  ctx.imageSmoothingEnabled = false;
  for (let r = r0; r < r1; r++) {
    for (let c = c0; c < c1; c++) {
      const t = g.d[r * g.cols + c];
      // Tile numbers beyond the tileset draw nothing, like empty cells.
      if (!(t >= 0) || t >= tc * tr) continue;
      ctx.drawImage(ts.img, (t % tc) * g.sw, Math.floor(t / tc) * g.sh, g.sw, g.sh, x0 + c * g.tw, y0 + r * g.th, g.tw, g.th);
    }
  }
}

interface Rendered {
  key: string;
  canvas: HTMLCanvasElement;
}
const rendered = new WeakMap<object, Rendered>();

function renderedMap(g: TileGrid, ts: Tileset, src: string): HTMLCanvasElement | null {
  const key = `${gridVersion(g)}|${src.length}|${src.slice(-32)}|${g.sw}|${g.sh}|${g.tw}|${g.th}|${g.cols}|${g.rows}`;
  const hit = rendered.get(g);
  if (hit && hit.key === key) return hit.canvas;
  const canvas = hit?.canvas ?? document.createElement('canvas');
  canvas.width = g.cols * g.tw;
  canvas.height = g.rows * g.th;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  drawCells(ctx, g, ts, 0, 0, 0, g.cols, 0, g.rows);
  rendered.set(g, { key, canvas });
  return canvas;
}

// The part of the drawing surface the canvas shows, in the context's current coordinates: the
// canvas corners through the inverse transform (their bounding box when it is rotated).
export function viewOfContext(ctx: CanvasRenderingContext2D): View | null {
  const m = ctx.getTransform();
  if (!m.is2D) return null;
  const inv = m.inverse();
  const w = ctx.canvas.width, h = ctx.canvas.height;
  const xs: number[] = [], ys: number[] = [];
  for (const [px, py] of [[0, 0], [w, 0], [0, h], [w, h]]) {
    const p = inv.transformPoint({ x: px, y: py });
    xs.push(p.x);
    ys.push(p.y);
  }
  const x0 = Math.min(...xs), x1 = Math.max(...xs), y0 = Math.min(...ys), y1 = Math.max(...ys);
  if (![x0, x1, y0, y1].every(Number.isFinite)) return null;
  return { x: (x0 + x1) / 2, y: (y0 + y1) / 2, hw: (x1 - x0) / 2, hh: (y1 - y0) / 2 };
}

export interface TilemapDrawOptions {
  light?: boolean; // light mode: smaller maps are cached
  onChange?: () => void; // the tileset image settled: draw again
}

// Draws the map in layout coordinates (the context is at the layer's transform, not the
// object's). The result says whether the tileset image failed to load.
export function drawTilemap(ctx: CanvasRenderingContext2D, m: TilemapLike, view: View | null, opts: TilemapDrawOptions = {}): 'ok' | 'pending' | 'failed' {
  const g = gridOf(m.tm ?? (m.tm = {}));
  const x = Number(m.x), y = Number(m.y);
  if (!Number.isFinite(x) || !Number.isFinite(y)) return 'ok';
  const left = gridLeft({ x, y }, g), top = gridTop({ x, y }, g);
  const w = g.cols * g.tw, h = g.rows * g.th;
  const ts = tilesetOf(m, opts.onChange);
  if (!ts || ts === 'failed') {
    ctx.fillStyle = PENDING_FILL;
    ctx.fillRect(left, top, w, h);
    return ts === 'failed' ? 'failed' : 'pending';
  }
  if (w * h <= (opts.light ? CACHED_AREA_LIGHT : CACHED_AREA)) {
    const canvas = renderedMap(g, ts, isTilesetImage(m.tsImg) ? m.tsImg : '');
    if (canvas) {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(canvas, left, top);
      return 'ok';
    }
  }
  let c0 = 0, c1 = g.cols, r0 = 0, r1 = g.rows;
  if (view) {
    c0 = Math.max(0, Math.floor((view.x - view.hw - left) / g.tw) - 1);
    c1 = Math.min(g.cols, Math.ceil((view.x + view.hw - left) / g.tw) + 1);
    r0 = Math.max(0, Math.floor((view.y - view.hh - top) / g.th) - 1);
    r1 = Math.min(g.rows, Math.ceil((view.y + view.hh - top) / g.th) + 1);
  }
  drawCells(ctx, g, ts, left, top, c0, c1, r0, r1);
  return 'ok';
}

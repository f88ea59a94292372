// The solid tiles of running tilemaps as merged rectangles in layout coordinates: what the
// movement behaviours stand on, what collision conditions test and what blocks lights. Each
// tilemap's rectangles are recomputed only when its cells, solid list, size or position change;
// between changes the same box objects are returned, so callers may key their own caches on them.
// DOM-free.
import { instanceSubset, type Inst, type RunState } from '../../runtime';
import { gridLeft, gridOf, gridTop, type TileGrid } from './grid';
import { mergeSolidCells, solidTest } from './merge';

// One merged rectangle: centre and size, tagged with its tilemap instance.
export interface TileBox {
  x: number;
  y: number;
  w: number;
  h: number;
  map: Inst;
}

// Cell and solid-list changes bump a grid's version; caches compare it.
const versions = new WeakMap<object, number>();
export const gridVersion = (g: object): number => versions.get(g) ?? 0;
export function bumpGrid(g: object): void {
  versions.set(g, gridVersion(g) + 1);
}

export const isTilemap = (inst: Inst): boolean => inst.type === 'tilemap';

interface Cached {
  key: string;
  boxes: TileBox[];
}
const cache = new WeakMap<Inst, Cached>();

function cacheKey(inst: Inst, g: TileGrid): string {
  return `${gridVersion(g)}|${inst.x}|${inst.y}|${g.cols}|${g.rows}|${g.tw}|${g.th}|${g.sol.join(',')}`;
}

// The merged solid rectangles of one tilemap instance (empty for a map without solid cells or an
// unplaced one).
export function tilemapSolidBoxes(inst: Inst): TileBox[] {
  const g = gridOf(inst.tm ?? (inst.tm = {}));
  const key = cacheKey(inst, g);
  const hit = cache.get(inst);
  if (hit && hit.key === key) return hit.boxes;
  const boxes: TileBox[] = [];
  const x = Number(inst.x), y = Number(inst.y);
  if (Number.isFinite(x) && Number.isFinite(y)) {
    const left = gridLeft({ x, y }, g), top = gridTop({ x, y }, g);
    for (const r of mergeSolidCells(g.d, g.cols, g.rows, solidTest(g.sol))) {
      boxes.push({ x: left + (r.c + r.w / 2) * g.tw, y: top + (r.r + r.h / 2) * g.th, w: r.w * g.tw, h: r.h * g.th, map: inst });
    }
  }
  cache.set(inst, { key, boxes });
  return boxes;
}

// Tilemaps that take part in collisions: live ones on enabled layers.
export function liveTilemaps(rs: RunState): Inst[] {
  const off = rs.layers.some((l) => !l.enabled) ? new Set(rs.layers.filter((l) => !l.enabled).map((l) => l.id)) : null;
  return instanceSubset(rs, 'tilemaps', isTilemap).filter((i) => !i.dead && !i.gone && !(off && off.has(i.layer)));
}

// Every solid rectangle of the running layout's tilemaps, in scene order.
export function solidTileRects(rs: RunState): TileBox[] {
  const out: TileBox[] = [];
  for (const inst of liveTilemaps(rs)) {
    const boxes = tilemapSolidBoxes(inst);
    for (let i = 0; i < boxes.length; i++) out.push(boxes[i]);
  }
  return out;
}

// Collision-condition shapes: the merged rectangles, unless the tilemap has hitboxes of its own.
export interface RectShape {
  poly: number[];
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}
const shapeCache = new WeakMap<TileBox[], RectShape[]>();

export function tilemapShapes(inst: Inst): RectShape[] | null {
  if (Array.isArray(inst.hb) && inst.hb.length) return null;
  const boxes = tilemapSolidBoxes(inst);
  let shapes = shapeCache.get(boxes);
  if (!shapes) {
    shapes = boxes.map((b) => {
      const minX = b.x - b.w / 2, minY = b.y - b.h / 2, maxX = b.x + b.w / 2, maxY = b.y + b.h / 2;
      return { poly: [minX, minY, maxX, minY, maxX, maxY, minX, maxY], minX, minY, maxX, maxY };
    });
    shapeCache.set(boxes, shapes);
  }
  return shapes;
}

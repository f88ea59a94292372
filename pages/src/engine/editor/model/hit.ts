// Hit testing in the layout editor: which object is under a point, which objects a marquee takes.
import type { DocObject, Layout } from '../../doc';
import type { Box } from './grid';

export interface Rect {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** Template objects of the menu designer are neither drawn nor picked in a layout. */
export const isDesignerTemplate = (o: DocObject) => !!o.dz || !!o.orph;

/** The box of an object: centre ± half size, rotation ignored. */
export function boxOf(o: Box): Rect {
  const hw = Math.abs(o.w) / 2, hh = Math.abs(o.h) / 2;
  return { x0: o.x - hw, y0: o.y - hh, x1: o.x + hw, y1: o.y + hh };
}

export const contains = (r: Rect, x: number, y: number) => x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
export const intersects = (a: Rect, b: Rect) => a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0;

export function normRect(ax: number, ay: number, bx: number, by: number): Rect {
  return { x0: Math.min(ax, bx), y0: Math.min(ay, by), x1: Math.max(ax, bx), y1: Math.max(ay, by) };
}

/** Layers that take clicks: visible and not locked. */
function pickableLayers(layout: Layout): Set<number> {
  return new Set(layout.layers.filter((l) => l.vis !== false && !l.lock).map((l) => l.id));
}

/** A tilemap is hit only where it has a tile; the tilemap module answers that. */
export type TilemapHit = (o: DocObject, x: number, y: number) => boolean;

/** The object under a layout point: layers from the top down (hidden and locked skipped), within a
 * layer the last drawn first; the first whose box contains the point. */
export function hitTest(layout: Layout, x: number, y: number, tilemapHit?: TilemapHit): DocObject | null {
  const pickable = pickableLayers(layout);
  for (let li = layout.layers.length - 1; li >= 0; li--) {
    const layer = layout.layers[li];
    if (!pickable.has(layer.id)) continue;
    for (let i = layout.objects.length - 1; i >= 0; i--) {
      const o = layout.objects[i];
      if (o.layer !== layer.id || isDesignerTemplate(o)) continue;
      if (!contains(boxOf(o), x, y)) continue;
      if (o.type === 'tilemap' && tilemapHit && !tilemapHit(o, x, y)) continue;
      return o;
    }
  }
  return null;
}

/** Objects whose box meets the rectangle, on layers that are neither hidden nor locked. */
export function marqueePick(layout: Layout, rect: Rect): DocObject[] {
  const pickable = pickableLayers(layout);
  return layout.objects.filter((o) => pickable.has(o.layer) && !isDesignerTemplate(o) && intersects(boxOf(o), rect));
}

export type Corner = 0 | 1 | 2 | 3; // top-left, top-right, bottom-right, bottom-left

export function corners(o: Box): Array<{ x: number; y: number }> {
  const r = boxOf(o);
  return [
    { x: r.x0, y: r.y0 },
    { x: r.x1, y: r.y0 },
    { x: r.x1, y: r.y1 },
    { x: r.x0, y: r.y1 },
  ];
}

/** The corner of the box within `reach` layout units of the point (the nearest), or null. */
export function cornerAt(o: Box, x: number, y: number, reach: number): Corner | null {
  let best: Corner | null = null;
  let bestD = Infinity;
  corners(o).forEach((c, i) => {
    const d = Math.hypot(c.x - x, c.y - y);
    if (d <= reach && d < bestD) {
      bestD = d;
      best = i as Corner;
    }
  });
  return best;
}

/** Bounding box of several objects. */
export function boundsOf(objects: Box[]): Rect | null {
  if (!objects.length) return null;
  const rs = objects.map(boxOf);
  return {
    x0: Math.min(...rs.map((r) => r.x0)),
    y0: Math.min(...rs.map((r) => r.y0)),
    x1: Math.max(...rs.map((r) => r.x1)),
    y1: Math.max(...rs.map((r) => r.y1)),
  };
}

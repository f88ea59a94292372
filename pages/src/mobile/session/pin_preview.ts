// What the view-only layout preview of a pin draws: the layout fitted into the screen, its
// visible objects bottom layer first with their first frame, and the pinned object or point
// marked. DOM-free: the overlay only paints these boxes.

import type { DocObject, Layout } from '../../engine/doc/index';

export interface PreviewBox {
  name: string;
  /** Top-left and size on the screen. */
  x: number;
  y: number;
  w: number;
  h: number;
  color: string;
  /** The object's current (or first) animation's first frame, when it has one. */
  image: string | null;
  marked: boolean;
}

export interface LayoutPreview {
  scale: number;
  /** The layout rectangle on the screen. */
  x: number;
  y: number;
  w: number;
  h: number;
  bg: string;
  boxes: PreviewBox[];
  /** The pinned point on the screen (point pins), or null. */
  point: { x: number; y: number } | null;
}

function firstFrame(o: DocObject, all: DocObject[]): string | null {
  const source = o.anims?.length ? o : all.find((x) => x.id === o.tp) ?? all.find((x) => x.name === o.name && x.anims?.length);
  const anim = source?.anims?.find((a) => a.id === source.cur) ?? source?.anims?.[0];
  const d = anim?.frames?.[0]?.d;
  return typeof d === 'string' && d ? d : null;
}

/** Fits `layout` into `width` × `height` (with a small margin) and lists what to draw. */
export function layoutPreview(layout: Layout, width: number, height: number, mark: { oid?: number; x?: number; y?: number }): LayoutPreview {
  const margin = 8;
  const lw = Math.max(1, layout.w), lh = Math.max(1, layout.h);
  const scale = Math.max(0.01, Math.min((width - margin * 2) / lw, (height - margin * 2) / lh));
  const ox = (width - lw * scale) / 2, oy = (height - lh * scale) / 2;
  const visible = new Map(layout.layers.map((l, i) => [l.id, { i, vis: l.vis !== false }]));
  const objects = layout.objects
    .filter((o) => o.ptpl !== true && visible.get(o.layer)?.vis !== false)
    .map((o, n) => ({ o, n, layer: visible.get(o.layer)?.i ?? 0 }))
    .sort((a, b) => a.layer - b.layer || a.n - b.n)
    .map(({ o }) => o);
  const boxes = objects.map((o) => ({
    name: o.name,
    x: ox + (o.x - o.w / 2) * scale,
    y: oy + (o.y - o.h / 2) * scale,
    w: o.w * scale,
    h: o.h * scale,
    color: typeof o.color === 'string' ? o.color : '#7c5cff',
    image: o.type === 'sprite' ? firstFrame(o, layout.objects) : null,
    marked: o.id === mark.oid,
  }));
  const point = mark.x !== undefined && mark.y !== undefined ? { x: ox + mark.x * scale, y: oy + mark.y * scale } : null;
  return { scale, x: ox, y: oy, w: lw * scale, h: lh * scale, bg: typeof layout.bg === 'string' ? layout.bg : '#000000', boxes, point };
}

// Smart guides: while dragging, the dragged thing's edges and centre are pulled onto the layout's
// edges and centre and onto other objects' edges and centres within 6 screen pixels, and the
// coinciding targets are drawn as labelled lines.
import type { DocObject, Layout } from '../../doc';
import { boxOf, isDesignerTemplate, type Rect } from './hit';

export const GUIDE_REACH_PX = 6;
/** A layout target beats an object target at the same distance. */
const LAYOUT_PREFERENCE = 0.01;
/** How close (layout units) an anchor must end to a target for its line to be drawn. */
const COINCIDE = 0.5;

export type Axis = 'x' | 'y';

export interface GuideTarget {
  axis: Axis;
  pos: number;
  label: string;
  layout: boolean;
}

export interface GuideLine extends GuideTarget {}

export interface GuideResult {
  dx: number;
  dy: number;
  lines: GuideLine[];
}

const LAYOUT_LABELS = {
  x: ['borde izquierdo del layout', 'centro del layout', 'borde derecho del layout'],
  y: ['borde superior del layout', 'centro del layout', 'borde inferior del layout'],
};

/** Objects never used as targets: the dragged ones, designer templates, tilemaps and emitters. */
function isTargetObject(o: DocObject, dragged: Set<number>, visible: Set<number>): boolean {
  return !dragged.has(o.id) && visible.has(o.layer) && !isDesignerTemplate(o) && o.type !== 'tilemap' && o.type !== 'particles';
}

export function guideTargets(layout: Layout, dragged: Set<number>): GuideTarget[] {
  const out: GuideTarget[] = [];
  const xs = [0, layout.w / 2, layout.w], ys = [0, layout.h / 2, layout.h];
  xs.forEach((pos, i) => out.push({ axis: 'x', pos, label: LAYOUT_LABELS.x[i], layout: true }));
  ys.forEach((pos, i) => out.push({ axis: 'y', pos, label: LAYOUT_LABELS.y[i], layout: true }));
  const visible = new Set(layout.layers.filter((l) => l.vis !== false).map((l) => l.id));
  for (const o of layout.objects) {
    if (!isTargetObject(o, dragged, visible)) continue;
    const r = boxOf(o);
    for (const pos of [r.x0, o.x, r.x1]) out.push({ axis: 'x', pos, label: o.name, layout: false });
    for (const pos of [r.y0, o.y, r.y1]) out.push({ axis: 'y', pos, label: o.name, layout: false });
  }
  return out;
}

/** Best offset on one axis for the anchors, or 0 when no target is within reach. */
function bestOffset(anchors: number[], targets: GuideTarget[], reach: number): number {
  let best = 0;
  let bestScore = Infinity;
  for (const t of targets) {
    for (const a of anchors) {
      const d = Math.abs(t.pos - a);
      if (d > reach) continue;
      const score = d - (t.layout ? LAYOUT_PREFERENCE : 0);
      if (score < bestScore) {
        bestScore = score;
        best = t.pos - a;
      }
    }
  }
  return Math.round(best * 2) / 2;
}

/** Lines for every target that coincides with an anchor after the shift; at one position a layout
 * line hides object lines. */
function linesFor(anchors: number[], targets: GuideTarget[]): GuideLine[] {
  const hit = targets.filter((t) => anchors.some((a) => Math.abs(t.pos - a) <= COINCIDE));
  const out: GuideLine[] = [];
  for (const t of [...hit.filter((t) => t.layout), ...hit.filter((t) => !t.layout)]) {
    const same = out.find((l) => Math.abs(l.pos - t.pos) <= COINCIDE);
    if (same && (same.layout || same.label === t.label)) continue;
    out.push(t);
  }
  return out;
}

/** Guides for a dragged rectangle (one object's box or a group's bounding box). */
export function smartGuides(rect: Rect, targets: GuideTarget[], zoom: number): GuideResult {
  const reach = GUIDE_REACH_PX / zoom;
  const ax = [rect.x0, (rect.x0 + rect.x1) / 2, rect.x1];
  const ay = [rect.y0, (rect.y0 + rect.y1) / 2, rect.y1];
  const tx = targets.filter((t) => t.axis === 'x'), ty = targets.filter((t) => t.axis === 'y');
  const dx = bestOffset(ax, tx, reach);
  const dy = bestOffset(ay, ty, reach);
  const lines = [...linesFor(ax.map((a) => a + dx), tx), ...linesFor(ay.map((a) => a + dy), ty)];
  return { dx, dy, lines };
}

/** Guides for a single point (the dragged corner of a resize). */
export function pointGuides(x: number, y: number, targets: GuideTarget[], zoom: number): GuideResult {
  return smartGuides({ x0: x, y0: y, x1: x, y1: y }, targets, zoom);
}

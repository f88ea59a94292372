// Pointer gestures of the layout editor as a small state machine: resize from a corner, move one
// object or a group, ctrl-duplicate, marquee. Points are in layout coordinates; the view turns
// screen pixels into them and pans the camera itself.
import type { DocObject } from '../../doc';
import { gridOf, snapCentre, snapPoint, type GridSettings } from './grid';
import { guideTargets, pointGuides, smartGuides, type GuideLine, type GuideTarget } from './guides';
import { boxOf, boundsOf, corners, cornerAt, hitTest, marqueePick, normRect, type Corner, type Rect } from './hit';
import { duplicateObjects } from './objects';
import { expandGroups, groupOf, selectedObjects } from './selection';
import type { Session } from './session';
import { tilemapHitFor } from './tile_paint';

export interface Mods {
  shift?: boolean;
  ctrl?: boolean;
  alt?: boolean;
}

/** Screen pixels: how near a corner grabs it, how far a ctrl-drag must go to duplicate. */
export const CORNER_REACH_PX = 10;
export const CTRL_DUPLICATE_PX = 4;
export const MIN_SIZE = 8;

interface Start {
  x: number;
  y: number;
}

type Drag =
  | { kind: 'idle' }
  | { kind: 'resize'; obj: DocObject; fixed: Start; sx: number; sy: number; w0: number; h0: number }
  | { kind: 'ctrl'; obj: DocObject; at: Start }
  | { kind: 'move'; objs: DocObject[]; from: Map<number, Start>; at: Start }
  | { kind: 'marquee'; base: number[]; at: Start };

export class LayoutTool {
  private drag: Drag = { kind: 'idle' };
  private moved = false;
  private targets: GuideTarget[] = [];
  /** What the view draws during a gesture. */
  guides: GuideLine[] = [];
  marquee: Rect | null = null;

  constructor(private readonly s: Session, private readonly zoom: () => number) {}

  get busy(): boolean {
    return this.drag.kind !== 'idle';
  }

  get kind(): Drag['kind'] {
    return this.drag.kind;
  }

  down(x: number, y: number, mods: Mods): void {
    const layout = this.s.layout;
    const sel = this.s.selection;
    this.moved = false;
    const single = sel.single !== null ? layout.objects.find((o) => o.id === sel.single) : undefined;
    const corner = single ? cornerAt(single, x, y, CORNER_REACH_PX / this.zoom()) : null;
    // A tilemap's size follows its grid: its corners do not resize it.
    if (single && corner !== null && single.type !== 'tilemap') return this.startResize(single, corner);
    const hit = hitTest(layout, x, y, tilemapHitFor(this.s));
    if (!hit) return this.startMarquee(x, y, !!mods.shift);
    if (mods.ctrl) {
      this.drag = { kind: 'ctrl', obj: hit, at: { x, y } };
      return;
    }
    if (mods.shift) {
      sel.toggle(groupOf(layout, hit).map((o) => o.id));
      return this.s.select(sel.ids());
    }
    if (sel.multi.has(hit.id)) return this.startMove(selectedObjects(layout, sel), x, y);
    const group = groupOf(layout, hit);
    if (group.length > 1 && sel.single !== hit.id) {
      this.s.select(group.map((o) => o.id));
      return this.startMove(group, x, y);
    }
    this.s.select([hit.id]);
    layout.active = hit.layer;
    this.startMove([hit], x, y);
  }

  move(x: number, y: number, mods: Mods): void {
    const d = this.drag;
    if (d.kind === 'idle') return;
    if (d.kind === 'ctrl') return this.ctrlMove(d, x, y);
    if (d.kind === 'marquee') {
      this.moved = true;
      this.marquee = normRect(d.at.x, d.at.y, x, y);
      return this.s.emit('view');
    }
    if (!this.moved) {
      // The first movement of a drag is one undo step.
      this.moved = true;
      this.s.record();
    }
    if (d.kind === 'resize') this.resizeTo(d, x, y, mods);
    else this.moveTo(d, x, y, mods);
    this.s.emit('view');
  }

  up(): void {
    const d = this.drag;
    this.drag = { kind: 'idle' };
    this.guides = [];
    if (d.kind === 'ctrl' && !this.moved) {
      this.s.selection.toggle([d.obj.id]);
      this.s.select(this.s.selection.ids());
    } else if (d.kind === 'marquee') {
      this.finishMarquee(d);
    } else if (this.moved && (d.kind === 'move' || d.kind === 'resize' || d.kind === 'ctrl')) {
      this.s.changed();
    }
    this.marquee = null;
    this.s.emit('view');
  }

  private grid(): GridSettings {
    return gridOf(this.s.doc);
  }

  private startResize(obj: DocObject, corner: Corner): void {
    const cs = corners(obj);
    const fixed = cs[(corner + 2) % 4];
    const grab = cs[corner];
    this.drag = {
      kind: 'resize', obj, fixed, w0: Math.abs(obj.w), h0: Math.abs(obj.h),
      sx: Math.sign(grab.x - fixed.x) || 1, sy: Math.sign(grab.y - fixed.y) || 1,
    };
    this.targets = guideTargets(this.s.layout, new Set([obj.id]));
  }

  private startMove(objs: DocObject[], x: number, y: number): void {
    this.drag = { kind: 'move', objs, at: { x, y }, from: new Map(objs.map((o) => [o.id, { x: o.x, y: o.y }])) };
    this.targets = guideTargets(this.s.layout, new Set(objs.map((o) => o.id)));
  }

  private startMarquee(x: number, y: number, additive: boolean): void {
    const base = additive ? this.s.selection.ids() : [];
    if (!additive) this.s.select([]);
    this.drag = { kind: 'marquee', base, at: { x, y } };
  }

  private finishMarquee(d: Extract<Drag, { kind: 'marquee' }>): void {
    if (!this.moved || !this.marquee) return this.s.select(d.base);
    const layout = this.s.layout;
    this.s.select([...d.base, ...expandGroups(layout, marqueePick(layout, this.marquee))]);
  }

  private ctrlMove(d: Extract<Drag, { kind: 'ctrl' }>, x: number, y: number): void {
    if (Math.hypot(x - d.at.x, y - d.at.y) * this.zoom() < CTRL_DUPLICATE_PX) return;
    const layout = this.s.layout;
    const sel = this.s.selection;
    const source = sel.has(d.obj.id) ? selectedObjects(layout, sel) : groupOf(layout, d.obj);
    this.moved = true;
    this.s.record();
    const copies = duplicateObjects(this.s.doc, layout, source);
    this.s.select(copies.map((c) => c.id));
    this.startMove(copies, d.at.x, d.at.y);
    this.moved = true;
    this.move(x, y, {});
  }

  private moveTo(d: Extract<Drag, { kind: 'move' }>, x: number, y: number, mods: Mods): void {
    const grid = this.grid();
    const free = !!mods.alt;
    const first = d.objs[0];
    const start = d.from.get(first.id)!;
    const snapped = snapCentre({ x: start.x + x - d.at.x, y: start.y + y - d.at.y, w: first.w, h: first.h }, grid, grid.snap && !free);
    let dx = snapped.x - start.x, dy = snapped.y - start.y;
    this.guides = [];
    if (grid.sg && !free) {
      const moved = d.objs.map((o) => ({ ...d.from.get(o.id)!, w: o.w, h: o.h }));
      const r = d.objs.length === 1 ? boxOf({ ...moved[0], x: moved[0].x + dx, y: moved[0].y + dy }) : shift(boundsOf(moved)!, dx, dy);
      const g = smartGuides(r, this.targets, this.zoom());
      dx += g.dx;
      dy += g.dy;
      this.guides = g.lines;
    }
    for (const o of d.objs) {
      const f = d.from.get(o.id)!;
      o.x = f.x + dx;
      o.y = f.y + dy;
    }
  }

  private resizeTo(d: Extract<Drag, { kind: 'resize' }>, x: number, y: number, mods: Mods): void {
    const grid = this.grid();
    const free = !!mods.alt;
    let p = snapPoint(x, y, grid, grid.snap && !free);
    this.guides = [];
    if (grid.sg && !free) {
      const g = pointGuides(p.x, p.y, this.targets, this.zoom());
      p = { x: p.x + g.dx, y: p.y + g.dy };
      this.guides = g.lines;
    }
    // The dragged corner cannot cross the fixed one: the size stops at its minimum instead.
    let w = Math.max(MIN_SIZE, Math.round(d.sx * (p.x - d.fixed.x)));
    let h = Math.max(MIN_SIZE, Math.round(d.sy * (p.y - d.fixed.y)));
    if (mods.shift && d.h0 > 0) {
      const ratio = d.w0 / d.h0;
      if (w / h > ratio) h = Math.max(MIN_SIZE, Math.round(w / ratio));
      else w = Math.max(MIN_SIZE, Math.round(h * ratio));
    }
    d.obj.w = w;
    d.obj.h = h;
    d.obj.x = d.fixed.x + (d.sx * w) / 2;
    d.obj.y = d.fixed.y + (d.sy * h) / 2;
  }
}

const shift = (r: Rect, dx: number, dy: number): Rect => ({ x0: r.x0 + dx, y0: r.y0 + dy, x1: r.x1 + dx, y1: r.y1 + dy });

// Touch gestures of the drawing canvas, as a small state machine over pointer events:
// one finger (or the pen) draws, two fingers pinch-zoom, pan and rotate, a quick two-finger tap
// undoes and a three-finger tap redoes. In pen-only mode a finger never draws: it pans.

export interface PointerInfo {
  id: number;
  x: number;
  y: number;
  /** 'pen', 'touch' or 'mouse'. */
  type: string;
  t: number;
}

export interface GestureOptions {
  penOnly: boolean;
  twoUndo: boolean;
  rotGesture: boolean;
}

export type GestureAction =
  | { kind: 'draw-start'; x: number; y: number }
  | { kind: 'draw-move'; x: number; y: number }
  | { kind: 'draw-end' }
  | { kind: 'draw-cancel' }
  | { kind: 'view'; dx: number; dy: number; scale: number; rotate: number; cx: number; cy: number }
  | { kind: 'undo' }
  | { kind: 'redo' };

/** A tap is short and still: fingers lifted within this time, moved less than this distance. */
export const TAP_MS = 300;
export const TAP_MOVE_PX = 12;

type Mode = 'idle' | 'draw' | 'pan' | 'multi';

export class GestureTracker {
  private pts = new Map<number, PointerInfo>();
  private start = new Map<number, PointerInfo>();
  private mode: Mode = 'idle';
  private maxFingers = 0;
  private firstDown = 0;
  private moved = false;
  private last: { cx: number; cy: number; dist: number; angle: number } | null = null;

  constructor(public options: GestureOptions) {}

  down(p: PointerInfo): GestureAction[] {
    const out: GestureAction[] = [];
    if (this.pts.size === 0) {
      this.firstDown = p.t;
      this.moved = false;
      this.maxFingers = 0;
    }
    this.pts.set(p.id, p);
    this.start.set(p.id, p);
    this.maxFingers = Math.max(this.maxFingers, this.pts.size);
    if (this.pts.size === 1) {
      const draws = p.type === 'pen' || p.type === 'mouse' || !this.options.penOnly;
      this.mode = draws ? 'draw' : 'pan';
      if (draws) out.push({ kind: 'draw-start', x: p.x, y: p.y });
      this.last = this.measure();
    } else {
      // A second finger turns a stroke that has just begun into a gesture.
      if (this.mode === 'draw') out.push({ kind: 'draw-cancel' });
      this.mode = 'multi';
      this.last = this.measure();
    }
    return out;
  }

  move(p: PointerInfo): GestureAction[] {
    if (!this.pts.has(p.id)) return [];
    this.pts.set(p.id, p);
    const s = this.start.get(p.id)!;
    if (Math.hypot(p.x - s.x, p.y - s.y) > TAP_MOVE_PX) this.moved = true;
    if (this.mode === 'draw') return [{ kind: 'draw-move', x: p.x, y: p.y }];
    const now = this.measure();
    const before = this.last;
    this.last = now;
    if (!before || !now) return [];
    if (this.mode === 'pan') return [{ kind: 'view', dx: now.cx - before.cx, dy: now.cy - before.cy, scale: 1, rotate: 0, cx: now.cx, cy: now.cy }];
    const scale = before.dist > 0 && now.dist > 0 ? now.dist / before.dist : 1;
    let rotate = this.options.rotGesture ? now.angle - before.angle : 0;
    if (rotate > 180) rotate -= 360;
    if (rotate < -180) rotate += 360;
    return [{ kind: 'view', dx: now.cx - before.cx, dy: now.cy - before.cy, scale, rotate, cx: now.cx, cy: now.cy }];
  }

  up(p: PointerInfo): GestureAction[] {
    if (!this.pts.has(p.id)) return [];
    const out: GestureAction[] = [];
    this.pts.delete(p.id);
    if (this.mode === 'draw') out.push({ kind: 'draw-end' });
    if (this.pts.size > 0) {
      this.last = this.measure();
      if (this.mode === 'draw') this.mode = 'idle';
      return out;
    }
    const quick = p.t - this.firstDown <= TAP_MS && !this.moved;
    if (this.mode === 'multi' && quick && this.options.twoUndo) {
      if (this.maxFingers === 2) out.push({ kind: 'undo' });
      else if (this.maxFingers === 3) out.push({ kind: 'redo' });
    }
    this.mode = 'idle';
    this.start.clear();
    this.last = null;
    return out;
  }

  private measure() {
    const list = [...this.pts.values()];
    if (!list.length) return null;
    const cx = list.reduce((n, q) => n + q.x, 0) / list.length;
    const cy = list.reduce((n, q) => n + q.y, 0) / list.length;
    if (list.length < 2) return { cx, cy, dist: 0, angle: 0 };
    const [a, b] = list;
    return { cx, cy, dist: Math.hypot(b.x - a.x, b.y - a.y), angle: (Math.atan2(b.y - a.y, b.x - a.x) * 180) / Math.PI };
  }
}

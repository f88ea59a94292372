// Polygon hitboxes in layout coordinates and the overlap test behind "Mientras colisiona con".
import type { Inst, Json } from './types';

export type Poly = number[]; // x0, y0, x1, y1 …
export interface Shape {
  poly: Poly;
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

const UNIT_RECT = [
  [-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5],
];

// The animation frame currently shown; sprites keep their animation clock in `_at`.
export function currentFrame(inst: Inst): Json | null {
  const anims: Json[] = Array.isArray(inst.anims) ? inst.anims : [];
  if (!anims.length) return null;
  const anim = anims.find((a) => a && a.id === inst.cur) ?? anims[0];
  const frames: Json[] = Array.isArray(anim?.frames) ? anim.frames : [];
  if (!frames.length) return null;
  const fps = Number(anim.fps) > 0 ? Number(anim.fps) : 8;
  let n = Math.floor((Number(inst._at) || 0) * fps);
  n = anim.loop === false ? Math.min(n, frames.length - 1) : n % frames.length;
  return frames[n] ?? frames[0];
}

function hitboxPoints(inst: Inst, which: number): number[][] {
  const boxes: Json[] = Array.isArray(inst.hb) ? inst.hb : [];
  if (!boxes.length) return UNIT_RECT;
  const box = (which && boxes.find((b) => b && b.id === which)) || boxes[0];
  let pts: Json = box?.pts;
  const frame = currentFrame(inst);
  const over = frame?.ho;
  if (over && box) {
    const o = Array.isArray(over) ? over : over[box.id];
    if (Array.isArray(o) && o.length >= 3) pts = o;
    else if (o && Array.isArray(o.pts) && o.pts.length >= 3) pts = o.pts;
  }
  if (!Array.isArray(pts) || pts.length < 3) return UNIT_RECT;
  return pts.map((p: Json) => (Array.isArray(p) ? [Number(p[0]) || 0, Number(p[1]) || 0] : [Number(p?.x) || 0, Number(p?.y) || 0]));
}

// The chosen hitbox (0 = the first) as a world polygon: scaled to the object's size, mirrored,
// rotated about the centre. Objects without hitboxes use their rectangle.
export function worldShape(inst: Inst, which = 0): Shape {
  const pts = hitboxPoints(inst, which);
  const sx = inst.w * (inst.fx ? -1 : 1);
  const sy = inst.h * (inst.fy ? -1 : 1);
  const a = ((Number(inst.rot) || 0) * Math.PI) / 180;
  const c = Math.cos(a);
  const s = Math.sin(a);
  const poly: Poly = new Array(pts.length * 2);
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  for (let i = 0; i < pts.length; i++) {
    const lx = pts[i][0] * sx;
    const ly = pts[i][1] * sy;
    const x = inst.x + lx * c - ly * s;
    const y = inst.y + lx * s + ly * c;
    poly[i * 2] = x;
    poly[i * 2 + 1] = y;
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
  return { poly, minX, minY, maxX, maxY };
}

function segmentsCross(ax: number, ay: number, bx: number, by: number, cx: number, cy: number, dx: number, dy: number): boolean {
  const d1 = (dx - cx) * (ay - cy) - (dy - cy) * (ax - cx);
  const d2 = (dx - cx) * (by - cy) - (dy - cy) * (bx - cx);
  const d3 = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  const d4 = (bx - ax) * (dy - ay) - (by - ay) * (dx - ax);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

export function pointInPoly(x: number, y: number, p: Poly): boolean {
  let inside = false;
  const n = p.length / 2;
  for (let i = 0, j = n - 1; i < n; j = i++) {
    const xi = p[i * 2], yi = p[i * 2 + 1], xj = p[j * 2], yj = p[j * 2 + 1];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

function centroid(p: Poly): [number, number] {
  let x = 0, y = 0;
  const n = p.length / 2;
  for (let i = 0; i < n; i++) {
    x += p[i * 2];
    y += p[i * 2 + 1];
  }
  return [x / n, y / n];
}

// Bounding boxes must overlap strictly; then any crossing edges, or a vertex or the centroid of
// one polygon inside the other, counts as touching.
export function shapesTouch(a: Shape, b: Shape): boolean {
  if (!(a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY)) return false;
  const p = a.poly, q = b.poly;
  const n = p.length / 2, m = q.length / 2;
  for (let i = 0; i < n; i++) {
    const i2 = (i + 1) % n;
    for (let j = 0; j < m; j++) {
      const j2 = (j + 1) % m;
      if (segmentsCross(p[i * 2], p[i * 2 + 1], p[i2 * 2], p[i2 * 2 + 1], q[j * 2], q[j * 2 + 1], q[j2 * 2], q[j2 * 2 + 1])) return true;
    }
  }
  if (pointInPoly(q[0], q[1], p) || pointInPoly(p[0], p[1], q)) return true;
  const [ax, ay] = centroid(p);
  const [bx, by] = centroid(q);
  return pointInPoly(bx, by, p) || pointInPoly(ax, ay, q);
}

const finite = (s: Shape) => Number.isFinite(s.minX) && Number.isFinite(s.minY) && Number.isFinite(s.maxX) && Number.isFinite(s.maxY);

// Cells of the grid: a dense array when the covered area is small enough, else a map.
interface Grid {
  cell: number;
  get(cx: number, cy: number): number[] | undefined;
}

function buildGrid(shapes: Shape[], odd: number[]): Grid {
  let cell = 16, minCx = Infinity, minCy = Infinity, maxCx = -Infinity, maxCy = -Infinity;
  const ok: number[] = [];
  for (let i = 0; i < shapes.length; i++) {
    const s = shapes[i];
    if (!finite(s)) {
      odd.push(i);
      continue;
    }
    ok.push(i);
    cell = Math.max(cell, s.maxX - s.minX, s.maxY - s.minY);
  }
  for (const i of ok) {
    const cx = Math.floor(shapes[i].minX / cell), cy = Math.floor(shapes[i].minY / cell);
    if (cx < minCx) minCx = cx;
    if (cx > maxCx) maxCx = cx;
    if (cy < minCy) minCy = cy;
    if (cy > maxCy) maxCy = cy;
  }
  const cols = maxCx - minCx + 1, rows = maxCy - minCy + 1;
  if (ok.length && cols * rows <= Math.max(4096, ok.length * 8)) {
    const cells: (number[] | undefined)[] = new Array(cols * rows);
    for (const i of ok) {
      const k = (Math.floor(shapes[i].minX / cell) - minCx) * rows + (Math.floor(shapes[i].minY / cell) - minCy);
      (cells[k] ??= []).push(i);
    }
    return {
      cell,
      get: (cx, cy) => (cx < minCx || cx > maxCx || cy < minCy || cy > maxCy ? undefined : cells[(cx - minCx) * rows + (cy - minCy)]),
    };
  }
  const map = new Map<string, number[]>();
  for (const i of ok) {
    const k = Math.floor(shapes[i].minX / cell) + ',' + Math.floor(shapes[i].minY / cell);
    const l = map.get(k);
    if (l) l.push(i);
    else map.set(k, [i]);
  }
  return { cell, get: (cx, cy) => map.get(cx + ',' + cy) };
}

// An object type whose collision shapes are several (a tilemap's solid rectangles): its shapes
// for the chosen hitbox, or null to use `worldShape`.
export type ShapesOf = (inst: Inst, which: number) => Shape[] | null;

function shapesFor(inst: Inst, which: number, shapesOf?: ShapesOf): Shape[] {
  return shapesOf?.(inst, which) ?? [worldShape(inst, which)];
}

// Pairs between two instance lists, visited in no particular order. Uses a uniform grid over the
// second list so that hundreds of instances testing each other stay near-linear. Each shape sits
// in the cell of its top-left corner; cells are at least as large as any shape, so a shape that
// overlaps another has its corner in the other's cells or in the row/column before them. Shapes
// with non-finite coordinates stay out of the grid and are tested against everything. When both
// lists are the same (a type against itself), each pair of shapes is tested once: the test is
// symmetric. An instance with several shapes (`shapesOf`) may visit the same pair more than once.
export function touchingPairs(as: Inst[], hbA: number, bs: Inst[], hbB: number, visit: (a: Inst, b: Inst) => void, shapesOf?: ShapesOf): void {
  const ownersB: Inst[] = [];
  const shapesB: Shape[] = [];
  for (const b of bs) {
    for (const s of shapesFor(b, hbB, shapesOf)) {
      ownersB.push(b);
      shapesB.push(s);
    }
  }
  const same = as === bs && hbA === hbB;
  const odd: number[] = [];
  const grid = buildGrid(shapesB, odd);
  const cell = grid.cell;
  const oddSet = new Set(odd);
  const test = (ai: number, a: Inst, sa: Shape, i: number) => {
    if (same && i <= ai) return;
    const b = ownersB[i];
    if (b === a || !shapesTouch(sa, shapesB[i])) return;
    visit(a, b);
    if (same) visit(b, a);
  };
  const probe = (ai: number, a: Inst, sa: Shape) => {
    if (!finite(sa)) {
      for (let i = 0; i < shapesB.length; i++) test(ai, a, sa, i);
      return;
    }
    for (const i of odd) test(ai, a, sa, i);
    const x0 = Math.floor(sa.minX / cell) - 1, x1 = Math.floor(sa.maxX / cell);
    const y0 = Math.floor(sa.minY / cell) - 1, y1 = Math.floor(sa.maxY / cell);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > shapesB.length) {
      // A shape much larger than the others: scanning every candidate is cheaper than the cells.
      for (let i = 0; i < shapesB.length; i++) if (!oddSet.has(i)) test(ai, a, sa, i);
      return;
    }
    for (let cx = x0; cx <= x1; cx++) {
      for (let cy = y0; cy <= y1; cy++) {
        const l = grid.get(cx, cy);
        if (l) for (let h = 0; h < l.length; h++) test(ai, a, sa, l[h]);
      }
    }
  };
  if (same) {
    for (let ai = 0; ai < shapesB.length; ai++) probe(ai, ownersB[ai], shapesB[ai]);
    return;
  }
  for (const a of as) for (const sa of shapesFor(a, hbA, shapesOf)) probe(-1, a, sa);
}

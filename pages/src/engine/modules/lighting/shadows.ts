// Shadow geometry, pure: occluder boxes around a light, their outline edges (shared edges of
// touching boxes removed), the visibility polygon cast from a point, the soft-shadow samples, and
// whether an edge blocks the line from a light to a point.

// An occluder: the four corners of a (possibly rotated) rectangle, clockwise or not, and its
// softness group. `axis` marks an unrotated box (min/max are then its extent).
export interface Occluder {
  pts: number[]; // x0, y0, x1, y1, x2, y2, x3, y3
  axis: boolean;
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
  soft: number; // 0 hard, 1 soft constant, 2 soft proportional
  sp: number; // softness %
}

export type Segment = [number, number, number, number];
export type Polygon = number[]; // x0, y0, x1, y1 …

// The rectangle of a box centred at (x, y), size w × h, grown by pad on each side and turned by
// rot degrees about its centre.
export function occluderBox(x: number, y: number, w: number, h: number, rot: number, pad: number, soft = 0, sp = 0): Occluder | null {
  const hw = Math.abs(w) / 2 + pad, hh = Math.abs(h) / 2 + pad;
  if (![x, y, hw, hh, rot].every(Number.isFinite) || hw <= 0 || hh <= 0) return null;
  const a = ((rot % 360) * Math.PI) / 180;
  const axis = a === 0 || Math.abs(rot % 90) === 0;
  const c = axis ? Math.round(Math.cos(a)) : Math.cos(a), s = axis ? Math.round(Math.sin(a)) : Math.sin(a);
  const pts: number[] = [];
  for (const [dx, dy] of [[-hw, -hh], [hw, -hh], [hw, hh], [-hw, hh]]) pts.push(x + dx * c - dy * s, y + dx * s + dy * c);
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  for (let i = 0; i < 8; i += 2) {
    minX = Math.min(minX, pts[i]); maxX = Math.max(maxX, pts[i]);
    minY = Math.min(minY, pts[i + 1]); maxY = Math.max(maxY, pts[i + 1]);
  }
  return { pts, axis, minX, minY, maxX, maxY, soft, sp };
}

// Occluders touching the light's square (centre ± r); an unrotated box holding the centre is
// ignored (a light inside a wall still shines).
export function nearOccluders(all: readonly Occluder[], x: number, y: number, r: number): Occluder[] {
  return all.filter((o) => o.maxX >= x - r && o.minX <= x + r && o.maxY >= y - r && o.minY <= y + r
    && !(o.axis && x >= o.minX && x <= o.maxX && y >= o.minY && y <= o.maxY));
}

const half = (v: number): number => Math.round(v * 2) / 2;

// An occluder's four edges with the keys that find a shared edge. Occluders are made afresh each
// frame and never changed, so these are worked out once per occluder and frame, not once per
// light that it is near.
interface Edges {
  segs: Segment[];
  keys: string[];
  sig: string; // its part of the occluder signature
}
const EDGES = new WeakMap<Occluder, Edges>();

function edgesOf(o: Occluder): Edges {
  let e = EDGES.get(o);
  if (e) return e;
  const segs: Segment[] = [], keys: string[] = [];
  for (let i = 0; i < 8; i += 2) {
    const j = (i + 2) % 8;
    const s: Segment = [o.pts[i], o.pts[i + 1], o.pts[j], o.pts[j + 1]];
    const a = `${half(s[0])},${half(s[1])}`, b = `${half(s[2])},${half(s[3])}`;
    segs.push(s);
    keys.push(a < b ? a + ';' + b : b + ';' + a);
  }
  const sig = `${half(o.pts[0])},${half(o.pts[1])},${half(o.pts[4])},${half(o.pts[5])},${o.soft},${o.sp};`;
  EDGES.set(o, (e = { segs, keys, sig }));
  return e;
}

// Every box edge, less the edges two boxes share (same end points rounded to 0.5 px, in either
// direction): boxes placed edge to edge cast one outline.
export function outlineEdges(boxes: readonly Occluder[]): Segment[] {
  const count = new Map<string, number>();
  for (const o of boxes) for (const key of edgesOf(o).keys) count.set(key, (count.get(key) ?? 0) + 1);
  const out: Segment[] = [];
  for (const o of boxes) {
    const e = edgesOf(o);
    for (let i = 0; i < 4; i++) if (count.get(e.keys[i]) === 1) out.push(e.segs[i]);
  }
  return out;
}

// The edges that face a point: box corners run the same way round, so an edge faces the point
// when the point lies on its outer side. From outside a box, a ray meets a facing edge first, so
// the others never stop a ray and are left out of the casting.
export function facing(edges: readonly Segment[], x: number, y: number): Segment[] {
  return edges.filter((s) => (s[3] - s[1]) * (x - s[0]) - (s[2] - s[0]) * (y - s[1]) > 0);
}

// The part of the square (x ± r, y ± r) visible from (x, y) past the edges: rays towards every
// segment end and 0.0001 rad either side, each stopped at its nearest segment, in angle order.
// Scratch buffers of the casting, grown as needed and reused by every light of every frame.
let scratch = { sx: new Float64Array(64), sy: new Float64Array(64), ex: new Float64Array(64), ey: new Float64Array(64), angles: new Float64Array(384) };

function buffers(n: number): typeof scratch {
  if (scratch.sx.length < n) {
    const m = Math.max(n, scratch.sx.length * 2);
    scratch = { sx: new Float64Array(m), sy: new Float64Array(m), ex: new Float64Array(m), ey: new Float64Array(m), angles: new Float64Array(6 * m) };
  }
  return scratch;
}

export function visibilityPolygon(x: number, y: number, r: number, edges: readonly Segment[]): Polygon {
  const l = x - r, t = y - r, rr = x + r, b = y + r;
  const segs: Segment[] = [[l, t, rr, t], [rr, t, rr, b], [rr, b, l, b], [l, b, l, t], ...facing(edges, x, y)];
  // Segments as start and direction, relative to the light: one subtraction less per test.
  const n = segs.length;
  const { sx, sy, ex, ey, angles: all } = buffers(n);
  let count = 0;
  const seen = new Set<string>();
  for (let i = 0; i < n; i++) {
    const s = segs[i];
    sx[i] = s[0] - x; sy[i] = s[1] - y; ex[i] = s[2] - s[0]; ey[i] = s[3] - s[1];
    for (let e = 0; e < 4; e += 2) {
      const key = s[e] + ',' + s[e + 1];
      if (seen.has(key)) continue;
      seen.add(key);
      const a = Math.atan2(s[e + 1] - y, s[e] - x);
      all[count++] = a - 0.0001;
      all[count++] = a;
      all[count++] = a + 0.0001;
    }
  }
  // A typed array sorts by value, as the comparator p − q would (the angles are finite).
  const angles = all.subarray(0, count).sort();
  const out: Polygon = [];
  for (const a of angles) {
    const dx = Math.cos(a), dy = Math.sin(a);
    let best = Infinity;
    for (let i = 0; i < n; i++) {
      const den = dx * ey[i] - dy * ex[i];
      if (den > -1e-12 && den < 1e-12) continue;
      const d = (sx[i] * ey[i] - sy[i] * ex[i]) / den;
      if (!(d > 0) || d >= best) continue;
      const u = (sx[i] * dy - sy[i] * dx) / den;
      if (u >= -1e-9 && u <= 1 + 1e-9) best = d;
    }
    if (best === Infinity) continue;
    out.push(x + dx * best, y + dy * best);
  }
  return out;
}

// Soft-shadow sample points: 8 on the golden-angle spiral in the unit disc.
export const SAMPLES: readonly [number, number][] = Array.from({ length: 8 }, (_, i) => {
  const rad = Math.sqrt((i + 0.5) / 8), a = 2.39996 * i;
  return [rad * Math.cos(a), rad * Math.sin(a)] as [number, number];
});

// A group of occluders with the same softness.
export interface ShadowGroup {
  soft: number;
  sp: number;
  boxes: Occluder[];
}

export function groupOccluders(boxes: readonly Occluder[]): ShadowGroup[] {
  const groups = new Map<string, ShadowGroup>();
  for (const o of boxes) {
    const key = o.soft === 0 ? 'h' : o.soft + ':' + o.sp;
    let g = groups.get(key);
    if (!g) groups.set(key, (g = { soft: o.soft, sp: o.soft === 0 ? 0 : o.sp, boxes: [] }));
    g.boxes.push(o);
  }
  return [...groups.values()];
}

const shift = (p: Polygon, dx: number, dy: number): Polygon => p.map((v, i) => v + (i % 2 === 0 ? dx : dy));

// What the light is kept to: null = no occluder near it (draw it whole); `hard` = one polygon
// to clip to; `soft` = per sample, the polygons whose intersection is filled at 1/8.
export type ShadowShape = null | { hard: Polygon } | { soft: Polygon[][] };

export function shadowShape(x: number, y: number, r: number, near: readonly Occluder[]): ShadowShape {
  if (!near.length) return null;
  const groups = groupOccluders(near);
  const edges = groups.map((g) => outlineEdges(g.boxes));
  const own = groups.map((_, i) => visibilityPolygon(x, y, r, edges[i]));
  if (groups.every((g) => g.soft === 0)) return { hard: own[0] };
  const soft = SAMPLES.map(([sx, sy]) => groups.map((g, i) => {
    if (g.soft === 0) return own[i];
    if (g.soft === 1) return shift(own[i], sx * (g.sp / 100) * 22, sy * (g.sp / 100) * 22);
    const k = (g.sp / 100) * 45;
    return visibilityPolygon(x + sx * k, y + sy * k, r, edges[i]);
  }));
  return { soft };
}

// Proper crossing of segment (ax, ay)-(bx, by) by any edge.
export function blocked(ax: number, ay: number, bx: number, by: number, edges: readonly Segment[]): boolean {
  const dx = bx - ax, dy = by - ay;
  for (const s of edges) {
    const ex = s[2] - s[0], ey = s[3] - s[1];
    const den = dx * ey - dy * ex;
    if (Math.abs(den) < 1e-12) continue;
    const qx = s[0] - ax, qy = s[1] - ay;
    const t = (qx * ey - qy * ex) / den;
    const u = (qx * dy - qy * dx) / den;
    if (t > 0 && t < 1 && u >= 0 && u <= 1) return true;
  }
  return false;
}

// A short text that changes whenever an occluder near a light moves, turns, grows or changes its
// softness: polygons and masks are reused while it, the rounded position and radius stay equal.
export function occluderSignature(near: readonly Occluder[]): string {
  let s = '';
  for (const o of near) s += edgesOf(o).sig;
  return s;
}

// Boxes and polygon surfaces in layout coordinates. Boxes are centred (x, y) with a size, like
// the instances they stand for. Pure: no runtime, no DOM.

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

// A solid as the resolver sees it: its bounding box plus, when it is not an axis-aligned
// rectangle, its world polygon (x0, y0, x1, y1 …).
export interface Proxy extends Box {
  poly: number[] | null;
  owner: object | null; // the instance it stands for: an instance never collides with itself
  grab: boolean; // walls that can be grabbed for wall jumps and slides
  scal: boolean; // walls that can be climbed with ↑
  vy: number; // its own vertical speed (px/s), followed by wall slides
  mark: number; // query stamp of the index it sits in
}

export function proxy(x: number, y: number, w: number, h: number, extra: Partial<Proxy> = {}): Proxy {
  return { x, y, w, h, poly: null, owner: null, grab: true, scal: false, vy: 0, mark: 0, ...extra };
}

// Strict overlap: boxes that only share an edge do not overlap.
export function overlaps(a: Box, b: Box): boolean {
  return Math.abs(a.x - b.x) * 2 < a.w + b.w && Math.abs(a.y - b.y) * 2 < a.h + b.h;
}

export const left = (b: Box): number => b.x - b.w / 2;
export const right = (b: Box): number => b.x + b.w / 2;
export const top = (b: Box): number => b.y - b.h / 2;
export const bottom = (b: Box): number => b.y + b.h / 2;

export const finiteBox = (b: Box): boolean =>
  Number.isFinite(b.x) && Number.isFinite(b.y) && Number.isFinite(b.w) && Number.isFinite(b.h);

// Overlap of two spans (negative when apart).
export function spanOverlap(a0: number, a1: number, b0: number, b1: number): number {
  return Math.min(a1, b1) - Math.max(a0, b0);
}

// The top and bottom of a polygon on the vertical line at px: the extreme heights of the edges
// crossing it. Written into `out` ([top, bottom]); false when no edge crosses the line.
export function polySpanAt(poly: number[], px: number, out: [number, number]): boolean {
  let t = Infinity;
  let b = -Infinity;
  const n = poly.length;
  for (let i = 0; i < n; i += 2) {
    const x1 = poly[i], y1 = poly[i + 1];
    const j = i + 2 < n ? i + 2 : 0;
    const x2 = poly[j], y2 = poly[j + 1];
    if (px < (x1 < x2 ? x1 : x2) || px > (x1 < x2 ? x2 : x1)) continue;
    if (x1 === x2) {
      const lo = y1 < y2 ? y1 : y2, hi = y1 < y2 ? y2 : y1;
      if (lo < t) t = lo;
      if (hi > b) b = hi;
      continue;
    }
    const y = y1 + ((px - x1) * (y2 - y1)) / (x2 - x1);
    if (y < t) t = y;
    if (y > b) b = y;
  }
  if (t === Infinity) return false;
  out[0] = t;
  out[1] = b;
  return true;
}

// Where a mover tests a polygon: five points across its width (0.5 px inside each edge and at the
// quarters) plus every polygon corner strictly inside that span. Fills `out`, returns the count.
export function samplePoints(m: Box, poly: number[], out: number[]): number {
  const l = m.x - m.w / 2, r = m.x + m.w / 2;
  out[0] = l + 0.5;
  out[1] = m.x - m.w / 4;
  out[2] = m.x;
  out[3] = m.x + m.w / 4;
  out[4] = r - 0.5;
  let n = 5;
  for (let i = 0; i < poly.length; i += 2) {
    const px = poly[i];
    if (px > l && px < r) out[n++] = px;
  }
  return n;
}

// The surface of a slope at px: bottom − fraction across × height, the fraction counted from the
// low side. `dir` 0 rises to the right (◢), 1 rises to the left (◣).
export function slopeSurface(s: Box, dir: number, px: number): number {
  const f = dir === 1 ? (right(s) - px) / s.w : (px - left(s)) / s.w;
  const k = f < 0 ? 0 : f > 1 ? 1 : f;
  return bottom(s) - k * s.h;
}

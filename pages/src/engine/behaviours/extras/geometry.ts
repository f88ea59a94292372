// Angles and segment tests shared by the extra behaviours. Pure.
import type { Box } from '../resolver';

export const RAD = Math.PI / 180;

// The signed difference b − a in degrees, within (−180, 180].
export function angleDiff(a: number, b: number): number {
  let d = (b - a) % 360;
  if (d > 180) d -= 360;
  else if (d <= -180) d += 360;
  return d;
}

// Turns `from` towards `to` by at most `step` degrees (Infinity: at once); reaching it gives `to`
// itself, so an instant turn reads the same angle as the direction.
export function turnTowards(from: number, to: number, step: number): number {
  const d = angleDiff(from, to);
  if (Math.abs(d) <= step) return to;
  return from + Math.sign(d) * step;
}

export const angleTo = (x0: number, y0: number, x1: number, y1: number): number => Math.atan2(y1 - y0, x1 - x0) / RAD;

// Does the segment (x0, y0) → (x1, y1) cross the box's inside? (slab test; touching an edge does
// not count, so a ray along a wall's face is not blocked)
export function segmentHitsBox(x0: number, y0: number, x1: number, y1: number, b: Box): boolean {
  const dx = x1 - x0, dy = y1 - y0;
  let t0 = 0, t1 = 1;
  const l = b.x - b.w / 2, r = b.x + b.w / 2, t = b.y - b.h / 2, bo = b.y + b.h / 2;
  const clip = (p: number, q: number): boolean => {
    if (p === 0) return q > 0;
    const u = q / p;
    if (p < 0) {
      if (u > t1) return false;
      if (u > t0) t0 = u;
    } else {
      if (u < t0) return false;
      if (u < t1) t1 = u;
    }
    return true;
  };
  if (!clip(-dx, x0 - l) || !clip(dx, r - x0) || !clip(-dy, y0 - t) || !clip(dy, bo - y0)) return false;
  return t1 - t0 > 1e-9;
}

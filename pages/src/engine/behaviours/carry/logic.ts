// Moving platforms that carry what stands on them. Pure.
import { spanOverlap, type Box } from '../resolver';

export interface Rider extends Box {
  vy: number;
  fl: boolean;
}

// The carrier moved from (px, py) to its current place: every rider not rising faster than
// 1 px/s, whose feet are within `tol` of the carrier's previous top and which overlaps it
// horizontally by more than 1 px moves with it and stands on it. Returns the riders carried.
export function carry(carrier: Box, px: number, py: number, tol: number, riders: Rider[]): Rider[] {
  const dx = carrier.x - px, dy = carrier.y - py;
  const prevTop = py - carrier.h / 2;
  const l = px - carrier.w / 2, r = px + carrier.w / 2;
  const t = Math.max(1, tol);
  const out: Rider[] = [];
  for (const o of riders) {
    if (o.vy < -1) continue;
    if (Math.abs(o.y + o.h / 2 - prevTop) > t) continue;
    if (spanOverlap(o.x - o.w / 2, o.x + o.w / 2, l, r) <= 1) continue;
    o.x += dx;
    o.y += dy;
    o.fl = true;
    out.push(o);
  }
  return out;
}

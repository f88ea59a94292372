// Línea de visión: can a viewer see a point? Within range, inside the cone around its angle and
// with no obstacle box crossing the line. Pure.
import { angleDiff, angleTo, segmentHitsBox } from '../extras';
import type { Box } from '../resolver';

export interface Viewer {
  x: number;
  y: number;
  rot: number;
  range: number;
  cone: number; // full opening in degrees (360 = all round)
}

export function canSee(v: Viewer, x: number, y: number, obstacles: readonly Box[], skip: Box | null = null): boolean {
  const d = Math.hypot(x - v.x, y - v.y);
  if (d > v.range) return false;
  if (v.cone < 360 && d > 0 && Math.abs(angleDiff(v.rot, angleTo(v.x, v.y, x, y))) > v.cone / 2) return false;
  for (const b of obstacles) {
    if (b === skip) continue;
    if (segmentHitsBox(v.x, v.y, x, y, b)) return false;
  }
  return true;
}

// Freeing a mover that is stuck in a solid rectangle before it moves (a spawn inside a wall, a
// wall that moved onto it). Polygons are ignored here.
import type { BoxIndex } from './box_index';
import { spanOverlap, type Box, type Proxy } from './boxes';

export type Unstuck = 'free' | 'up' | 'moved' | 'stuck';

const found: Proxy[] = [];
const DIRS = [[0, -1], [-1, 0], [1, 0], [0, 1]]; // up, left, right, down

function buriedIn(b: Box, s: Proxy): boolean {
  return (
    spanOverlap(b.x - b.w / 2, b.x + b.w / 2, s.x - s.w / 2, s.x + s.w / 2) > 1 &&
    spanOverlap(b.y - b.h / 2, b.y + b.h / 2, s.y - s.h / 2, s.y + s.h / 2) > 1
  );
}

function touchesAny(solids: BoxIndex<Proxy>, b: Box, self: object | null, strict: boolean): boolean {
  for (const s of solids.query(b.x - b.w / 2, b.y - b.h / 2, b.x + b.w / 2, b.y + b.h / 2, found)) {
    if (s.poly || (self !== null && s.owner === self)) continue;
    if (strict || buriedIn(b, s)) return true;
  }
  return false;
}

// Tries positions 1, 2, … up to 2 × max(w, h) + 4 px away, in the order up, left, right, down
// at each distance, taking the first that overlaps no solid and stays within the layout
// extended by 40 px. Moves `b` there; 'stuck' leaves it where it was.
export function unstick(b: Box, solids: BoxIndex<Proxy>, self: object | null, layoutW: number, layoutH: number): Unstuck {
  if (!touchesAny(solids, b, self, false)) return 'free';
  const x0 = b.x, y0 = b.y;
  const far = Math.min(2 * Math.max(b.w, b.h) + 4, 4096);
  for (let d = 1; d <= far; d++) {
    for (let k = 0; k < 4; k++) {
      b.x = x0 + DIRS[k][0] * d;
      b.y = y0 + DIRS[k][1] * d;
      if (b.x - b.w / 2 < -40 || b.x + b.w / 2 > layoutW + 40 || b.y - b.h / 2 < -40 || b.y + b.h / 2 > layoutH + 40) continue;
      if (!touchesAny(solids, b, self, true)) return k === 0 ? 'up' : 'moved';
    }
  }
  b.x = x0;
  b.y = y0;
  return 'stuck';
}

// Mover a: approaching a point at a speed with acceleration and braking. Pure.

export interface Approach {
  v: number; // current speed (px/s)
}

// Advances towards (tx, ty) from (x, y): returns the new position and whether it got there. With
// `dec` > 0 and `last`, the speed is kept low enough to stop at the point.
export function approach(a: Approach, x: number, y: number, tx: number, ty: number, max: number, acc: number, dec: number, last: boolean, dt: number): { x: number; y: number; there: boolean } {
  const dx = tx - x, dy = ty - y;
  const d = Math.hypot(dx, dy);
  a.v = acc > 0 ? Math.min(max, a.v + acc * dt) : max;
  if (last && dec > 0) a.v = Math.min(a.v, Math.sqrt(2 * dec * d) + dec * dt);
  const step = a.v * dt;
  if (step >= d - 1e-9) return { x: tx, y: ty, there: true };
  return { x: x + (dx / d) * step, y: y + (dy / d) * step, there: false };
}

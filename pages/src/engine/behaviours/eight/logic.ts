// Top-down movement in eight (or four, or two) directions through the resolver. Pure.
import { moveX, moveY, type Mover, type Surfaces } from '../resolver';
import type { Params } from '../params';

// The simple step: direction divided by max(1, length), no acceleration.
export function eightSimple(m: Mover, dx: number, dy: number, speed: number, S: Surfaces, dt: number): void {
  const k = speed / Math.max(1, Math.hypot(dx, dy));
  m.vx = dx * k;
  m.vy = dy * k;
  moveX(m, m.vx * dt, S);
  moveY(m, m.vy * dt, S);
}

// Keeps the axes the `dirs` choice allows: 1 = the dominant one (x on ties), 2 = x, 3 = y.
export function restrictAxes(dirs: number, dx: number, dy: number): [number, number] {
  if (dirs === 1) return Math.abs(dx) >= Math.abs(dy) ? [dx, 0] : [0, dy];
  if (dirs === 2) return [dx, 0];
  if (dirs === 3) return [0, dy];
  return [dx, dy];
}

function approach(v: number, target: number, rate: number, dt: number): number {
  if (rate === 0) return target;
  const step = rate * dt;
  return v < target ? Math.min(target, v + step) : Math.max(target, v - step);
}

// The extended step: acceleration, deceleration, restricted axes; an axis that moved less than
// 20 % of what it asked (blocked) drops its velocity.
export function eightExtended(m: Mover, p: Params, inX: number, inY: number, S: Surfaces, dt: number): void {
  const [dx, dy] = restrictAxes(p.dirs, inX, inY);
  const k = p.speed / Math.max(1, Math.hypot(dx, dy));
  const tx = dx * k, ty = dy * k;
  if (p.acc === 0 && p.dec === 0) {
    m.vx = tx;
    m.vy = ty;
  } else {
    m.vx = dx !== 0 ? approach(m.vx, tx, p.acc, dt) : approach(m.vx, 0, p.dec, dt);
    m.vy = dy !== 0 ? approach(m.vy, ty, p.acc, dt) : approach(m.vy, 0, p.dec, dt);
  }
  const wantX = m.vx * dt, x0 = m.x;
  moveX(m, wantX, S);
  if (wantX !== 0 && Math.abs(m.x - x0) < 0.2 * Math.abs(wantX)) m.vx = 0;
  const wantY = m.vy * dt, y0 = m.y;
  moveY(m, wantY, S);
  if (wantY !== 0 && Math.abs(m.y - y0) < 0.2 * Math.abs(wantY)) m.vy = 0;
}

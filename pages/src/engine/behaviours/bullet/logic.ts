// Projectiles: a straight line without collisions, or the extended step (acceleration, gravity,
// bounces on solids) once any of those is in use. Pure.
import { type BoxIndex, overlaps, type Box, type Proxy } from '../resolver';
import type { Params } from '../params';

export interface BulletState {
  ext: boolean; // extended once: keeps its own velocity from then on
  vx: number;
  vy: number;
  dist: number; // distance travelled (px)
}

export const bulletState = (): BulletState => ({ ext: false, vx: 0, vy: 0, dist: 0 });

const RAD = Math.PI / 180;
const found: Proxy[] = [];

function touchesSolid(b: Box, solids: BoxIndex<Proxy>, self: object | null): boolean {
  for (const s of solids.query(b.x - b.w / 2, b.y - b.h / 2, b.x + b.w / 2, b.y + b.h / 2, found)) {
    if ((self === null || s.owner !== self) && overlaps(b, s)) return true;
  }
  return false;
}

export function bulletStep(b: Box, st: BulletState, p: Params, solids: BoxIndex<Proxy>, self: object | null, dt: number): void {
  if (!st.ext && (p.acc !== 0 || p.grav !== 0 || p.bounce === 1)) {
    st.ext = true;
    st.vx = Math.cos(p.angle * RAD) * p.speed;
    st.vy = Math.sin(p.angle * RAD) * p.speed;
  }
  if (!st.ext) {
    b.x += Math.cos(p.angle * RAD) * p.speed * dt;
    b.y += Math.sin(p.angle * RAD) * p.speed * dt;
    st.vx = Math.cos(p.angle * RAD) * p.speed;
    st.vy = Math.sin(p.angle * RAD) * p.speed;
    st.dist += p.speed * dt;
    return;
  }
  if (p.acc !== 0) {
    const sp = Math.hypot(st.vx, st.vy);
    const next = Math.max(0, sp + p.acc * dt);
    if (sp > 0) {
      st.vx *= next / sp;
      st.vy *= next / sp;
    } else {
      st.vx = Math.cos(p.angle * RAD) * next;
      st.vy = Math.sin(p.angle * RAD) * next;
    }
  }
  st.vy += p.grav * dt;
  const x0 = b.x, y0 = b.y;
  b.x += st.vx * dt;
  if (p.bounce === 1 && touchesSolid(b, solids, self)) {
    b.x = x0;
    st.vx = -st.vx;
  }
  b.y += st.vy * dt;
  if (p.bounce === 1 && touchesSolid(b, solids, self)) {
    b.y = y0;
    st.vy = -st.vy;
  }
  st.dist += Math.hypot(b.x - x0, b.y - y0);
}

// Changing speed or angle by an action: an extended bullet keeps its own velocity, so it is
// turned or scaled too.
export function setBulletSpeed(st: BulletState, p: Params, speed: number): void {
  if (!st.ext) return;
  const sp = Math.hypot(st.vx, st.vy);
  const a = sp > 0 ? Math.atan2(st.vy, st.vx) : p.angle * RAD;
  st.vx = Math.cos(a) * speed;
  st.vy = Math.sin(a) * speed;
}

export function setBulletAngle(st: BulletState, angle: number): void {
  if (!st.ext) return;
  const sp = Math.hypot(st.vx, st.vy);
  st.vx = Math.cos(angle * RAD) * sp;
  st.vy = Math.sin(angle * RAD) * sp;
}

// Simple rigid bodies: gravity, friction and bounces through the resolver, then forces, drag,
// speed limit, rolling and spin, joints between bodies and collisions among bodies. Pure.
import { moveX, moveY, type Mover, type Surfaces } from '../resolver';
import type { Params } from '../params';

export const ROD = 0;
export const ROPE = 1;
export const SPRING = 2;

export interface Joint {
  to: object; // the other instance
  kind: number; // ROD, ROPE or SPRING
  len: number;
  k: number;
  damp: number;
}

export interface PhysicsState {
  m: Mover;
  spin: number; // degrees per second
  fx: number; // continuous forces of this tick
  fy: number;
  joints: Joint[];
  hit: boolean; // touched another body in the last step
}

export const physicsState = (m: Mover): PhysicsState => ({ m, spin: 0, fx: 0, fy: 0, joints: [], hit: false });

export function physicsMove(st: PhysicsState, p: Params, S: Surfaces, dt: number): void {
  const m = st.m;
  m.vy += p.gravity * dt;
  m.vx *= Math.pow(p.friction, dt * 60);
  moveX(m, m.vx * dt, S, p.bounce);
  moveY(m, m.vy * dt, S, p.bounce);
}

// Forces, drag, speed limit, rolling and spin. Returns the change of rotation in degrees.
export function physicsExtend(st: PhysicsState, p: Params, width: number, dt: number, dragged: boolean): number {
  const m = st.m;
  m.vx += (st.fx / p.mass) * dt;
  m.vy += (st.fy / p.mass) * dt;
  st.fx = st.fy = 0;
  if (p.drag > 0) {
    const k = Math.exp(-p.drag * dt);
    m.vx *= k;
    m.vy *= k;
  }
  if (p.maxspd > 0) {
    const sp = Math.hypot(m.vx, m.vy);
    if (sp > p.maxspd) {
      m.vx *= p.maxspd / sp;
      m.vy *= p.maxspd / sp;
    }
  }
  if (dragged) m.fl = false;
  const rolling = p.roll === 1 && m.fl;
  if (rolling) st.spin = (m.vx / Math.max(1, width / 2)) * (180 / Math.PI);
  const turn = st.spin * dt;
  if (!rolling) {
    st.spin *= Math.exp(-p.adamp * dt);
    if (Math.abs(st.spin) < 0.5) st.spin = 0;
  }
  return turn;
}

// One end of a joint: a physics body (inverse mass > 0) or an immovable object (0).
export interface End {
  x: number;
  y: number;
  vx: number;
  vy: number;
  inv: number;
}

export function applyJoint(a: End, b: End, j: Joint, dt: number): void {
  const dx = b.x - a.x, dy = b.y - a.y;
  const dist = Math.hypot(dx, dy);
  const total = a.inv + b.inv;
  if (dist < 1e-9 || total <= 0) return;
  const nx = dx / dist, ny = dy / dist;
  const rel = (b.vx - a.vx) * nx + (b.vy - a.vy) * ny; // > 0 while the ends separate
  if (j.kind === SPRING) {
    const f = j.k * (dist - j.len) + j.damp * rel;
    a.vx += nx * f * a.inv * dt;
    a.vy += ny * f * a.inv * dt;
    b.vx -= nx * f * b.inv * dt;
    b.vy -= ny * f * b.inv * dt;
    return;
  }
  if (j.kind === ROPE && dist <= j.len) return;
  const err = dist - j.len;
  a.x += nx * err * (a.inv / total);
  a.y += ny * err * (a.inv / total);
  b.x -= nx * err * (b.inv / total);
  b.y -= ny * err * (b.inv / total);
  if (j.kind === ROPE && rel <= 0) return;
  a.vx += nx * rel * (a.inv / total);
  a.vy += ny * rel * (a.inv / total);
  b.vx -= nx * rel * (b.inv / total);
  b.vy -= ny * rel * (b.inv / total);
}

export interface Body {
  m: Mover;
  inv: number; // 1 / mass
  bounce: number;
  st: PhysicsState;
}

// Two overlapping bodies: separated along the axis of smaller overlap in proportion to their
// inverse masses; when approaching, the impulse −(1 + e) × relative speed ÷ (1/m₁ + 1/m₂)
// with e the smaller bounce.
export function collideBodies(A: Body, B: Body): boolean {
  const a = A.m, b = B.m;
  const ox = (a.w + b.w) / 2 - Math.abs(a.x - b.x);
  const oy = (a.h + b.h) / 2 - Math.abs(a.y - b.y);
  if (!(ox > 0 && oy > 0)) return false;
  const total = A.inv + B.inv;
  if (total <= 0) return false;
  const e = Math.min(A.bounce, B.bounce);
  if (ox < oy) {
    const n = b.x >= a.x ? 1 : -1;
    a.x -= n * ox * (A.inv / total);
    b.x += n * ox * (B.inv / total);
    const rel = (b.vx - a.vx) * n;
    if (rel < 0) {
      const j = (-(1 + e) * rel) / total;
      a.vx -= n * j * A.inv;
      b.vx += n * j * B.inv;
    }
  } else {
    const n = b.y >= a.y ? 1 : -1;
    a.y -= n * oy * (A.inv / total);
    b.y += n * oy * (B.inv / total);
    const rel = (b.vy - a.vy) * n;
    if (rel < 0) {
      const j = (-(1 + e) * rel) / total;
      a.vy -= n * j * A.inv;
      b.vy += n * j * B.inv;
    }
    // The lower one of a vertical contact counts as on the floor.
    (n > 0 ? b : a).fl = true;
  }
  A.st.hit = B.st.hit = true;
  return true;
}

// Every overlapping pair once: sorted by left edge, each body is tested against those that start
// before its right edge.
export function collideAll(bodies: Body[]): void {
  const list = bodies.filter((b) => Number.isFinite(b.m.x) && Number.isFinite(b.m.y));
  list.sort((p, q) => p.m.x - p.m.w / 2 - (q.m.x - q.m.w / 2));
  for (let i = 0; i < list.length; i++) {
    const a = list[i];
    const r = a.m.x + a.m.w / 2;
    for (let k = i + 1; k < list.length; k++) {
      const b = list[k];
      if (b.m.x - b.m.w / 2 >= r) break;
      collideBodies(a, b);
    }
  }
}

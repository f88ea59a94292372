// Move with collisions: the one resolver every movement behaviour goes through. Horizontal and
// vertical moves are separate calls (x first, then y). Pure over plain data.
import { BoxIndex, type Indexed } from './box_index';
import { bottom, left, overlaps, polySpanAt, right, samplePoints, slopeSurface, spanOverlap, top, type Box, type Proxy } from './boxes';

export interface SlopeProxy extends Indexed {
  dir: number; // 0 rises to the right ◢, 1 rises to the left ◣
  owner: object | null;
}

export interface Surfaces {
  solids: BoxIndex<Proxy>;
  jumpthrus: BoxIndex<Proxy>;
  slopes: BoxIndex<SlopeProxy>;
}

export interface Mover extends Box {
  vx: number;
  vy: number;
  fl: boolean; // on the floor
  fl0: boolean; // on the floor at the start of the step
  lastDx: number; // the last horizontal move: the tolerance of polygon floors follows it
  owner: object | null;
  dropping: Set<object> | null; // owners of the jump-thrus being dropped through
}

export function mover(x: number, y: number, w: number, h: number, extra: Partial<Mover> = {}): Mover {
  return { x, y, w, h, vx: 0, vy: 0, fl: false, fl0: false, lastDx: 0, owner: null, dropping: null, ...extra };
}

export function surfaces(): Surfaces {
  return { solids: new BoxIndex<Proxy>(), jumpthrus: new BoxIndex<Proxy>(), slopes: new BoxIndex<SlopeProxy>() };
}

const stepTolerance = (dx: number): number => Math.abs(dx) * 2.5 + 3;

// Scratch arrays, one per kind of query, so that nested queries never share one.
const hits: Proxy[] = [];
const spot: Proxy[] = [];
const floorHits: Proxy[] = [];
const slopeHits: SlopeProxy[] = [];
const xs: number[] = [];
const span: [number, number] = [0, 0];

// A rebound: the speed reverses scaled by `bounce` and dies out below 30 px/s.
function rebound(m: Mover, bounce: number): void {
  const v = -m.vy * bounce;
  m.vy = Math.abs(v) < 30 ? 0 : v;
}

function queryBox(idx: BoxIndex<Proxy>, b: Box, out: Proxy[]): Proxy[] {
  return idx.query(b.x - b.w / 2, b.y - b.h / 2, b.x + b.w / 2, b.y + b.h / 2, out);
}

// A polygon is a wall for a horizontal move when, at some sample point, it overlaps the mover
// vertically by more than 1 px and its top is higher than the feet by more than the step
// tolerance (0.5 px when the leading edge was not above the polygon before the move).
function polygonIsWall(poly: number[], m: Mover, dx: number, x0: number): boolean {
  const lead0 = dx > 0 ? x0 + m.w / 2 : x0 - m.w / 2;
  const tol = polySpanAt(poly, lead0, span) ? stepTolerance(dx) : 0.5;
  const head = top(m), feet = bottom(m);
  const n = samplePoints(m, poly, xs);
  for (let i = 0; i < n; i++) {
    if (!polySpanAt(poly, xs[i], span)) continue;
    if (spanOverlap(head, feet, span[0], span[1]) > 1 && feet - span[0] > tol) return true;
  }
  return false;
}

// The spot on top of a step is free when the mover placed there overlaps no other solid.
function spotFree(S: Surfaces, m: Mover, step: Proxy, y: number): boolean {
  const probe: Box = { x: m.x, y, w: m.w, h: m.h };
  for (const s of queryBox(S.solids, probe, spot)) {
    if (s !== step && !isSelf(m, s) && overlaps(probe, s)) return false;
  }
  return true;
}

const isSelf = (m: Mover, s: { owner: object | null }): boolean => m.owner !== null && s.owner === m.owner;

export function moveX(m: Mover, dx: number, S: Surfaces, bounce = 0): void {
  if (dx !== 0 && Number.isFinite(dx)) {
    m.lastDx = dx;
    const x0 = m.x;
    m.x += dx;
    const lead0 = dx > 0 ? x0 + m.w / 2 : x0 - m.w / 2;
    for (const s of queryBox(S.solids, m, hits)) {
      if (isSelf(m, s) || !overlaps(m, s)) continue;
      if (s.poly) {
        if (polygonIsWall(s.poly, m, dx, x0)) {
          m.x = x0;
          m.vx *= -bounce;
        }
        continue;
      }
      const sl = left(s), sr = right(s), st = top(s);
      const beyond = dx > 0 ? sl >= lead0 - 0.5 : sr <= lead0 + 0.5;
      const inside0 = dx > 0 ? lead0 - sl : sr - lead0;
      const vOver = spanOverlap(top(m), bottom(m), st, bottom(s));
      const slightly = inside0 > 0 && inside0 <= 16 && inside0 < vOver - 1;
      if (!beyond && !slightly) continue;
      if (m.fl && bottom(m) - st <= stepTolerance(dx) && spotFree(S, m, s, st - m.h / 2)) {
        m.y = st - m.h / 2;
        continue;
      }
      m.x = dx > 0 ? sl - m.w / 2 : sr + m.w / 2;
      m.vx *= -bounce;
    }
  } else m.lastDx = 0;
  if (m.vx === 0) m.vx = 0; // no −0 in dumps
  m.fl = false;
}

function landOnPolygon(m: Mover, poly: number[], feet0: number, bounce: number): void {
  const tol = stepTolerance(m.lastDx);
  const feet = bottom(m);
  let best = Infinity;
  const n = samplePoints(m, poly, xs);
  for (let i = 0; i < n; i++) {
    if (!polySpanAt(poly, xs[i], span)) continue;
    const t = span[0];
    if (feet >= t && feet0 - t <= tol && t < best) best = t;
  }
  if (best === Infinity) return;
  m.y = best - m.h / 2;
  m.fl = true;
  if (m.vy > 0) rebound(m, bounce);
}

function hitPolygonCeiling(m: Mover, poly: number[], head0: number, bounce: number): void {
  const tol = stepTolerance(m.lastDx);
  const head = top(m);
  let best = -Infinity;
  const n = samplePoints(m, poly, xs);
  for (let i = 0; i < n; i++) {
    if (!polySpanAt(poly, xs[i], span)) continue;
    const b = span[1];
    if (head <= b && b - head0 <= tol && b > best) best = b;
  }
  if (best === -Infinity) return;
  m.y = best + m.h / 2;
  if (m.vy < 0) rebound(m, bounce);
}

// A rectangle the mover already overlapped vertically: push it out to the nearer side when that
// side is close enough, and stop its horizontal motion.
function sideContact(m: Mover, s: Proxy): void {
  const toLeft = left(s) - m.w / 2, toRight = right(s) + m.w / 2;
  const x = Math.abs(m.x - toLeft) <= Math.abs(toRight - m.x) ? toLeft : toRight;
  if (Math.abs(x - m.x) <= Math.min(m.w, s.w) / 2 + 8) m.x = x;
  m.vx = 0;
}

// Walking down: stay on a polygon floor (or a slope) at most the step tolerance below the feet.
function stickDown(m: Mover, S: Surfaces): void {
  const tol = stepTolerance(m.lastDx);
  const feet = bottom(m);
  let best = Infinity;
  for (const s of S.solids.query(left(m), feet - 1, right(m), feet + tol, floorHits)) {
    if (!s.poly || isSelf(m, s)) continue;
    const n = samplePoints(m, s.poly, xs);
    for (let i = 0; i < n; i++) {
      if (!polySpanAt(s.poly, xs[i], span)) continue;
      const t = span[0];
      if (t >= feet && t - feet <= tol && t < best) best = t;
    }
  }
  for (const s of S.slopes.query(left(m), feet - 1, right(m), feet + tol, slopeHits)) {
    if (isSelf(m, s) || m.x < left(s) || m.x > right(s)) continue;
    const t = slopeSurface(s, s.dir, m.x);
    if (t >= feet && t - feet <= tol && t < best) best = t;
  }
  if (best === Infinity) return;
  m.y = best - m.h / 2;
  m.fl = true;
  if (m.vy > 0) m.vy = 0;
}

function landOnSlopes(m: Mover, S: Surfaces, bounce: number): void {
  for (const s of S.slopes.query(left(m), top(m), right(m), bottom(m) + 2, slopeHits)) {
    if (isSelf(m, s) || m.x < left(s) || m.x > right(s)) continue;
    const surf = slopeSurface(s, s.dir, m.x);
    const feet = bottom(m);
    if (feet < surf || feet > bottom(s) + 2) continue;
    m.y = surf - m.h / 2;
    m.fl = true;
    if (m.vy > 0) rebound(m, bounce);
  }
}

function landOnJumpThrus(m: Mover, S: Surfaces, feet0: number, bounce: number): void {
  for (const s of S.jumpthrus.query(left(m), top(m), right(m), bottom(m) + 1, hits)) {
    if (isSelf(m, s) || (s.owner && m.dropping?.has(s.owner))) continue;
    const st = top(s);
    const feet = bottom(m);
    if (feet0 > st + 1 || feet < st || spanOverlap(left(m), right(m), left(s), right(s)) <= 0) continue;
    m.y = st - m.h / 2;
    m.fl = true;
    if (m.vy > 0) rebound(m, bounce);
  }
}

export function moveY(m: Mover, dy: number, S: Surfaces, bounce = 0): void {
  if (!(dy !== 0 && Number.isFinite(dy))) return;
  const feet0 = bottom(m), head0 = top(m);
  m.y += dy;
  for (const s of queryBox(S.solids, m, hits)) {
    if (isSelf(m, s) || !overlaps(m, s)) continue;
    if (s.poly) {
      if (dy > 0) landOnPolygon(m, s.poly, feet0, bounce);
      else hitPolygonCeiling(m, s.poly, head0, bounce);
      continue;
    }
    if (head0 < bottom(s) - 1.5 && feet0 > top(s) + 1.5) {
      sideContact(m, s);
      continue;
    }
    if (dy > 0) {
      m.y = top(s) - m.h / 2;
      m.fl = true;
      if (m.vy > 0) rebound(m, bounce);
    } else {
      m.y = bottom(s) + m.h / 2;
      if (m.vy < 0) rebound(m, bounce);
    }
  }
  if (dy <= 0) return;
  if (!m.fl && m.fl0) stickDown(m, S);
  landOnSlopes(m, S, bounce);
  landOnJumpThrus(m, S, feet0, bounce);
}

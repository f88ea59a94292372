// What the behaviour step moves against, gathered once per tick from the live instances on
// enabled layers: solid proxies (solids and carriers), jump-thrus, ladders, slopes, and the
// instances that move, in scene order.
import { worldShape, type Inst, type Json, type RunState } from '../../runtime';
import { BoxIndex, proxy, surfaces, type Proxy, type SlopeProxy, type Surfaces } from '../resolver';
import { MOVING } from './motion';

export interface Scene {
  S: Surfaces;
  obstacles: BoxIndex<Proxy>; // solids plus physics bodies outside body collisions
  ladders: BoxIndex<Proxy>;
  movers: Inst[]; // instances with an enabled moving behaviour, in scene order
  pool: WeakMap<object, Proxy>; // proxies reused from tick to tick, by behaviour copy
  slopePool: WeakMap<object, SlopeProxy>;
  prevY: WeakMap<Inst, number>; // solids' positions at the previous step (their own speed)
}

export function newScene(): Scene {
  return {
    S: surfaces(), obstacles: new BoxIndex<Proxy>(), ladders: new BoxIndex<Proxy>(), movers: [],
    pool: new WeakMap(), slopePool: new WeakMap(), prevY: new WeakMap(),
  };
}

const finite = (a: number, b: number, c: number, d: number) => Number.isFinite(a) && Number.isFinite(b) && Number.isFinite(c) && Number.isFinite(d);

function isAxisRect(poly: number[], minX: number, minY: number, maxX: number, maxY: number): boolean {
  if (poly.length !== 8) return false;
  for (let i = 0; i < 8; i += 2) {
    if ((poly[i] !== minX && poly[i] !== maxX) || (poly[i + 1] !== minY && poly[i + 1] !== maxY)) return false;
  }
  return true;
}

// The box of an instance's first hitbox (its rectangle when it has none and is not rotated),
// with the hitbox polygon when that is not an axis-aligned rectangle. False: no usable box.
export function fillBox(inst: Inst, out: Proxy, withPoly: boolean): boolean {
  const x = Number(inst.x), y = Number(inst.y), w = Math.abs(Number(inst.w)), h = Math.abs(Number(inst.h));
  if (!finite(x, y, w, h)) return false;
  const rot = Number(inst.rot) || 0;
  if ((!Array.isArray(inst.hb) || !inst.hb.length) && rot % 360 === 0) {
    out.x = x; out.y = y; out.w = w; out.h = h; out.poly = null;
    return true;
  }
  const s = worldShape(inst, 0);
  if (!finite(s.minX, s.minY, s.maxX, s.maxY)) return false;
  out.x = (s.minX + s.maxX) / 2; out.y = (s.minY + s.maxY) / 2;
  out.w = s.maxX - s.minX; out.h = s.maxY - s.minY;
  out.poly = withPoly && !isAxisRect(s.poly, s.minX, s.minY, s.maxX, s.maxY) ? s.poly : null;
  return true;
}

export function pooled(sc: Scene, b: object, inst: Inst): Proxy {
  let p = sc.pool.get(b);
  if (!p) sc.pool.set(b, (p = proxy(0, 0, 0, 0, { owner: inst })));
  return p;
}

const flag = (v: unknown, d: boolean): boolean => (v === undefined || v === null || v === '' ? d : !!Number(v));

function ownSpeed(sc: Scene, inst: Inst, dt: number): number {
  const y = Number(inst.y);
  const prev = sc.prevY.get(inst);
  sc.prevY.set(inst, y);
  const vy = prev !== undefined && dt > 0 ? (y - prev) / dt : 0;
  return Number.isFinite(vy) ? vy : 0;
}

export function gather(rs: RunState, sc: Scene, dt: number): void {
  const S = sc.S;
  S.solids.clear();
  S.jumpthrus.clear();
  S.slopes.clear();
  sc.obstacles.clear();
  sc.ladders.clear();
  sc.movers.length = 0;
  const off = rs.layers.some((l) => !l.enabled) ? new Set(rs.layers.filter((l) => !l.enabled).map((l) => l.id)) : null;
  for (const inst of rs.instances) {
    if (inst.dead || inst.gone || !Array.isArray(inst.bhv) || (off && off.has(inst.layer))) continue;
    let moving = false;
    for (const b of inst.bhv as Json[]) {
      if (!b || b.on === false) continue;
      const t = b.t;
      if (MOVING.has(t)) moving = true;
      else if (t === 'solid' || t === 'carry') {
        const p = pooled(sc, b, inst);
        if (!fillBox(inst, p, true) || p.w <= 0 || p.h <= 0) continue;
        p.grab = flag(b.p?.grab, true);
        p.scal = p.grab && flag(b.p?.scal, false);
        p.vy = ownSpeed(sc, inst, dt);
        S.solids.add(p);
        sc.obstacles.add(p);
      } else if (t === 'jumpthru' || t === 'ladder') {
        const p = pooled(sc, b, inst);
        if (!fillBox(inst, p, false) || p.w <= 0 || p.h <= 0) continue;
        (t === 'ladder' ? sc.ladders : S.jumpthrus).add(p);
      } else if (t === 'slope') {
        let s = sc.slopePool.get(b);
        if (!s) sc.slopePool.set(b, (s = { x: 0, y: 0, w: 0, h: 0, dir: 0, owner: inst, mark: 0 }));
        const x = Number(inst.x), y = Number(inst.y), w = Math.abs(Number(inst.w)), h = Math.abs(Number(inst.h));
        if (!finite(x, y, w, h) || w <= 0 || h <= 0) continue;
        s.x = x; s.y = y; s.w = w; s.h = h;
        s.dir = Number(b.p?.dir) === 1 ? 1 : 0;
        S.slopes.add(s);
      }
    }
    if (moving) sc.movers.push(inst);
  }
}

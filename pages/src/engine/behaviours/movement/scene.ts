// What the behaviour step moves against, gathered once per tick from the live instances on
// enabled layers: solid proxies (solids, carriers and the solid tiles of tilemaps), jump-thrus,
// ladders, slopes, and the instances that move, in scene order.
import { solidTileRects } from '../../modules/tilemaps';
import { withBehaviours, worldShape, type Inst, type Json, type RunState } from '../../runtime';
import { BoxIndex, proxy, surfaces, type Proxy, type SlopeProxy, type Surfaces } from '../resolver';
import { motionFor, MOVING, type Motion } from './motion';

export interface Scene {
  S: Surfaces;
  obstacles: BoxIndex<Proxy>; // solids plus physics bodies outside body collisions
  ladders: BoxIndex<Proxy>;
  all: Motion[]; // the enabled moving behaviours of live instances, in scene order
  active: Motion[]; // those on enabled layers: the ones that move
  solidList: Proxy[]; // this tick's solids, in scene order
  lastSolids: { p: Proxy; x: number; y: number; w: number; h: number }[]; // what the index holds
  pool: WeakMap<object, Proxy>; // proxies reused from tick to tick, by behaviour copy
  slopePool: WeakMap<object, SlopeProxy>;
}

export function newScene(): Scene {
  return {
    S: surfaces(), obstacles: new BoxIndex<Proxy>(), ladders: new BoxIndex<Proxy>(), all: [], active: [],
    solidList: [], lastSolids: [], pool: new WeakMap(), slopePool: new WeakMap(),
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

// The solid index is rebuilt only when a solid appeared, went or moved since the last tick.
function indexSolids(sc: Scene): void {
  const now = sc.solidList, last = sc.lastSolids;
  let same = now.length === last.length;
  for (let i = 0; same && i < now.length; i++) {
    const p = now[i], l = last[i];
    same = l.p === p && l.x === p.x && l.y === p.y && l.w === p.w && l.h === p.h && p.poly === null;
  }
  if (same) return;
  sc.S.solids.clear();
  last.length = 0;
  for (const p of now) {
    sc.S.solids.add(p);
    last.push({ p, x: p.x, y: p.y, w: p.w, h: p.h });
  }
}

// Moving instances that are obstacles for physics bodies join the solids in a second index;
// without any, physics bodies move against the solid index itself.
export function indexObstacles(sc: Scene, extra: Proxy[]): void {
  if (!extra.length) {
    sc.obstacles = sc.S.solids;
    return;
  }
  if (sc.obstacles === sc.S.solids) sc.obstacles = new BoxIndex<Proxy>();
  sc.obstacles.clear();
  for (const p of sc.solidList) sc.obstacles.add(p);
  for (const p of extra) sc.obstacles.add(p);
}

export function gather(rs: RunState, sc: Scene, dt: number): void {
  const S = sc.S;
  S.jumpthrus.clear();
  S.slopes.clear();
  sc.ladders.clear();
  sc.all.length = 0;
  sc.active.length = 0;
  sc.solidList.length = 0;
  const off = rs.layers.some((l) => !l.enabled) ? new Set(rs.layers.filter((l) => !l.enabled).map((l) => l.id)) : null;
  for (const inst of withBehaviours(rs)) {
    if (inst.dead || inst.gone) continue;
    const enabled = !(off && off.has(inst.layer));
    for (const b of inst.bhv as Json[]) {
      if (!b || b.on === false) continue;
      const t = b.t;
      if (MOVING.has(t)) {
        const mo = motionFor(rs, inst, b);
        sc.all.push(mo);
        if (enabled) sc.active.push(mo);
        continue;
      }
      if (!enabled) continue;
      if (t === 'solid' || t === 'carry') {
        const fresh = !sc.pool.has(b);
        const p = pooled(sc, b, inst);
        const prevY = p.y;
        if (!fillBox(inst, p, true) || p.w <= 0 || p.h <= 0) continue;
        p.grab = flag(b.p?.grab, true);
        p.scal = p.grab && flag(b.p?.scal, false);
        // Its own vertical speed, followed by wall slides.
        p.vy = fresh || !(dt > 0) ? 0 : (p.y - prevY) / dt;
        sc.solidList.push(p);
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
  }
  addTileSolids(rs, sc);
  indexSolids(sc);
}

// A tilemap's merged rectangles stay the same objects until its cells change, so their proxies
// are reused and the solid index is not rebuilt while the map is untouched.
function addTileSolids(rs: RunState, sc: Scene): void {
  for (const b of solidTileRects(rs)) {
    const p = pooled(sc, b, b.map);
    p.x = b.x; p.y = b.y; p.w = b.w; p.h = b.h; p.poly = null; p.vy = 0;
    sc.solidList.push(p);
  }
}

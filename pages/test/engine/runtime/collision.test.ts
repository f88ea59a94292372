// Polygon hitboxes: world shapes, the overlap test and the once-per-contact condition.
import { describe, expect, it } from 'vitest';
import { shapesTouch, touchingPairs, worldShape } from '../../../src/engine/runtime/collision';
import { mulberry32 } from '../../../src/engine/runtime/random';
import { catalogue } from '../../../src/engine/modules';
import { runHeadless } from '../../../src/engine/runtime/headless';
import type { Inst } from '../../../src/engine/runtime/types';
import { Runner, a, c, ev, num, obj, project } from './fixture';

const inst = (x: number, y: number, extra: Record<string, unknown> = {}) => ({ x, y, w: 100, h: 100, ...extra }) as unknown as Inst;
// A right triangle filling the lower-left half of the box.
const triangle = { hb: [{ id: 1, name: 'T', pts: [[-0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]] }] };

describe('shapes', () => {
  it.each([
    ['overlapping boxes', inst(0, 0), inst(90, 0), true],
    ['boxes that only share an edge', inst(0, 0), inst(100, 0), false],
    ['a small box inside a big one (no edge crosses)', inst(0, 0, { w: 400, h: 400 }), inst(10, 10, { w: 10, h: 10 }), true],
    ['a box in the empty half of a triangle', inst(0, 0, triangle), inst(40, -30, { w: 10, h: 10 }), false],
    ['the same box against the mirrored triangle (filled lower right)', inst(0, 0, { ...triangle, fx: true }), inst(40, -30, { w: 10, h: 10 }), true],
    ['the same box against the triangle flipped vertically (filled upper left)', inst(0, 0, { ...triangle, fy: true }), inst(40, -30, { w: 10, h: 10 }), false],
    ['the same box against the triangle flipped both ways (filled upper right)', inst(0, 0, { ...triangle, fx: true, fy: true }), inst(40, -30, { w: 10, h: 10 }), true],
    ['a box near the corner of a square rotated 45°', inst(0, 0, { rot: 45 }), inst(62, 62, { w: 20, h: 20 }), false],
    ['a box at the tip of the rotated square', inst(0, 0, { rot: 45 }), inst(75, 0, { w: 10, h: 10 }), true],
  ])('%s', (_name, p, q, touching) => {
    expect(shapesTouch(worldShape(p), worldShape(q))).toBe(touching);
    expect(shapesTouch(worldShape(q), worldShape(p))).toBe(touching);
  });

  it('uses the per-frame hitbox override of the current frame', () => {
    const anims = [{ id: 1, name: 'Idle', fps: 1, loop: true, frames: [{ id: 2, d: '' }, { id: 3, d: '', ho: { 1: [[0.4, 0.4], [0.5, 0.4], [0.5, 0.5]] } }] }];
    const s = inst(0, 0, { hb: [{ id: 1, name: 'H', pts: [[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]] }], anims, cur: 1 });
    const probe = worldShape(inst(0, 0, { w: 10, h: 10 }));
    expect(shapesTouch(worldShape(s), probe)).toBe(true);
    (s as Record<string, unknown>)._at = 1.2; // second frame: only a corner is solid
    expect(shapesTouch(worldShape(s), probe)).toBe(false);
  });
});

describe('pair search', () => {
  // Every pair the grid finds must be exactly the pairs a test of all pairs finds.
  const scene = (seed: number, n: number) => {
    const r = mulberry32(seed);
    const list = Array.from({ length: n }, () => inst(r() * 3000 - 500, r() * 2000 - 300, { w: 5 + r() * 120, h: 5 + r() * 120, rot: r() < 0.3 ? r() * 360 : 0, fx: r() < 0.2 }));
    list.push(inst(NaN, 10), inst(100, 100, { w: Infinity }), inst(800, 500, { w: 4000, h: 30 }), inst(5e6, 5e6));
    return list;
  };
  const brute = (as: Inst[], bs: Inst[]) => {
    const out: string[] = [];
    as.forEach((a, i) => bs.forEach((b, j) => {
      if (a !== b && shapesTouch(worldShape(a), worldShape(b))) out.push(`${i}-${j}`);
    }));
    return out.sort();
  };
  const found = (as: Inst[], bs: Inst[]) => {
    const out: string[] = [];
    touchingPairs(as, 0, bs, 0, (a, b) => out.push(`${as.indexOf(a)}-${bs.indexOf(b)}`));
    return out.sort();
  };
  it.each([[1, 300], [2, 40], [3, 3]])('scene %s with %s shapes: a type against itself and against another', (seed, n) => {
    const as = scene(seed, n);
    expect(found(as, as)).toEqual(brute(as, as));
    const bs = scene(seed + 100, n);
    expect(found(as, bs)).toEqual(brute(as, bs));
    expect(found(bs.slice(0, 2), as)).toEqual(brute(bs.slice(0, 2), as));
  });
});

describe('collision conditions', () => {
  it('"Al colisionar con (una vez)" fires once per contact and again after separating', () => {
    const p = project({
      objects: [obj(1, 'Jugador', 0, 0), obj(2, 'Moneda', 150, 0)],
      vars: [num(1, 'n')],
      events: [
        ev([c('keyDown', { key: 'ArrowRight' })], [a('move', { vx: '600', vy: '0' }, 1)]),
        ev([c('keyDown', { key: 'ArrowLeft' })], [a('move', { vx: '-600', vy: '0' }, 1)]),
        ev([c('hitsOn', { other: 2 }, 1)], [a('addVar', { var: 1, value: '1' })]),
      ],
    });
    const r = new Runner(p).step(20, { down: ['ArrowRight'] });
    expect(r.g('n')).toBe(1);
    r.step(1, { up: ['ArrowRight'], down: ['ArrowLeft'] }).step(30);
    expect(r.g('n')).toBe(1);
    r.step(1, { up: ['ArrowLeft'], down: ['ArrowRight'] }).step(30);
    expect(r.g('n')).toBe(2);
  });

  it('picks both sides: the touching targets and the instances they touched', () => {
    const p = project({
      objects: [obj(1, 'Bala', 0, 0), obj(2, 'Bala', 1000, 0, { tp: 1 }), obj(3, 'Roca', 50, 0), obj(4, 'Roca', 500, 500, { tp: 3 })],
      events: [ev([c('hits', { other: 3 }, 1)], [a('destroy', {}, 1), a('setSize', { w: '1', h: '1' }, 3)])],
    });
    const r = new Runner(p).step();
    expect(r.live('Bala').map((i) => i.uid)).toEqual([2]);
    expect(r.live('Roca').map((i) => i.w)).toEqual([1, 100]);
  });

  it('"Al colisionar con (una vez)" picks, on the other side, only what the new contacts touch', () => {
    const p = project({
      objects: [obj(1, 'Bala', 0, 0), obj(2, 'Bala', 1000, 0, { tp: 1 }), obj(3, 'Roca', 50, 0), obj(4, 'Roca', 1050, 0, { tp: 3 })],
      events: [
        ev([c('keyHit', { key: 'KeyM' })], [a('setPos', { x: '1000', y: '0' }, 1)], [], {}),
        ev([c('hitsOn', { other: 3 }, 1)], [a('addIV', { ivar: 5, value: '1' }, 3)]),
      ],
    });
    p.layouts[0].objects[2].ivars = [{ id: 5, name: 'n', type: 'number', v: '0' }];
    // First tick: both bullets touch for the first time. Then the second bullet jumps away and
    // back, so only it makes a new contact: only the rock it touches counts it.
    const r = new Runner(p).step();
    expect(r.live('Roca').map((i) => i.iv.n)).toEqual([1, 1]);
    r.rs.instances.find((i) => i.uid === 2)!.x = 5000;
    r.step();
    r.rs.instances.find((i) => i.uid === 2)!.x = 1000;
    r.step();
    expect(r.live('Roca').map((i) => i.iv.n)).toEqual([1, 2]);
  });
});

describe('random', () => {
  it('Mulberry32 gives the same sequence for the same seed, and seeded runs repeat exactly', () => {
    const g1 = mulberry32(42), g2 = mulberry32(42), g3 = mulberry32(43);
    const s1 = Array.from({ length: 5 }, g1);
    expect(Array.from({ length: 5 }, g2)).toEqual(s1);
    expect(Array.from({ length: 5 }, g3)).not.toEqual(s1);
    expect(s1.every((x) => x >= 0 && x < 1)).toBe(true);
    const p = project({
      objects: [obj(1, 'P', 0, 0)],
      vars: [num(1, 'r')],
      events: [ev([c('chance', { pct: '30' })], [a('spawn', { obj: 1, x: '=random(1920)', y: '=random(1080)' }), a('addVar', { var: 1, value: '=choose(1, 2, 3)' })])],
    });
    const run = (seed: number) => runHeadless(p, { catalogue, ticks: 120, seed });
    expect(run(9)).toEqual(run(9));
    expect(run(9).vars).not.toEqual(run(10).vars);
  });
});

// The collision resolver on plain boxes: strict overlap, steps, polygon floors and walls,
// jump-thrus, slopes and freeing a stuck mover.
import { describe, expect, it } from 'vitest';
import { overlaps, proxy, type Proxy } from '../../../src/engine/behaviours/resolver/boxes';
import { mover, moveX, moveY, surfaces, type Mover, type Surfaces } from '../../../src/engine/behaviours/resolver/resolver';
import { unstick } from '../../../src/engine/behaviours/resolver/unstick';

function world(solids: Proxy[], extra: { jumpthrus?: Proxy[]; slopes?: { x: number; y: number; w: number; h: number; dir: number }[] } = {}): Surfaces {
  const S = surfaces();
  for (const s of solids) S.solids.add(s);
  for (const j of extra.jumpthrus ?? []) S.jumpthrus.add(j);
  for (const s of extra.slopes ?? []) S.slopes.add({ ...s, owner: null, mark: 0 });
  return S;
}

// A 32 × 32 mover standing on a floor whose top is y = 500, at x.
const standing = (x: number): Mover => mover(x, 484, 32, 32, { fl: true, fl0: true });
const floor = () => proxy(0, 550, 4000, 100);

// Walk right at 260 px/s for n 60-fps ticks with gravity, like the platform step does.
function walk(m: Mover, S: Surfaces, n: number, vx = 260): void {
  for (let i = 0; i < n; i++) {
    m.fl0 = m.fl;
    m.vx = vx;
    m.vy += 1800 / 60;
    moveX(m, (m.vx * 1) / 60, S);
    moveY(m, m.vy / 60, S);
  }
}

describe('overlap', () => {
  it('is strict: boxes sharing an edge do not overlap', () => {
    expect(overlaps({ x: 0, y: 0, w: 10, h: 10 }, { x: 10, y: 0, w: 10, h: 10 })).toBe(false);
    expect(overlaps({ x: 0, y: 0, w: 10, h: 10 }, { x: 9.9, y: 0, w: 10, h: 10 })).toBe(true);
    expect(overlaps({ x: 0, y: 0, w: 10, h: 10 }, { x: 0, y: 10, w: 10, h: 10 })).toBe(false);
  });
});

describe('horizontal moves', () => {
  it.each([
    [10, 'climbs'],
    [13, 'climbs'],
    [20, 'stops'],
  ])('a step of %i px at 260 px/s %s', (height, what) => {
    const stepTop = 500 - height;
    const S = world([floor(), proxy(300, stepTop + 50, 200, 100)]);
    const m = standing(150);
    walk(m, S, 40);
    if (what === 'climbs') {
      expect(m.x).toBeGreaterThan(220);
      expect(m.y + 16).toBeCloseTo(stepTop, 6);
      expect(m.fl).toBe(true);
    } else {
      expect(m.x + 16).toBeCloseTo(200, 6);
      expect(m.y + 16).toBeCloseTo(500, 6);
    }
  });

  it('does not step up while in the air or when the top is occupied', () => {
    const S = world([floor(), proxy(300, 540, 200, 100), proxy(300, 470, 200, 40)]);
    const m = standing(150);
    walk(m, S, 40);
    expect(m.x + 16).toBeCloseTo(200, 6);
    const air = mover(150, 520, 32, 32);
    const S2 = world([proxy(300, 540, 200, 100)]);
    moveX(air, 40, S2);
    expect(air.x + 16).toBeCloseTo(200, 6);
  });

  it('bounces off walls with vx × −bounce', () => {
    const S = world([proxy(200, 0, 20, 400)]);
    const m = mover(170, 0, 20, 20, { vx: 600 });
    moveX(m, 15, S, 0.5);
    expect(m.x).toBe(180);
    expect(m.vx).toBe(-300);
  });

  it('treats a steep polygon as a wall and a gentle one as a floor to walk up', () => {
    // A 45° ramp rising to the right from (200, 500) to (400, 300), and a cliff at x = 700.
    const ramp = proxy(300, 400, 200, 200, { poly: [200, 500, 400, 300, 400, 500] });
    const cliff = proxy(750, 350, 100, 300, { poly: [700, 200, 800, 200, 800, 500, 700, 500] });
    const S = world([floor(), ramp, proxy(550, 400, 300, 200), cliff]);
    const m = standing(150);
    walk(m, S, 30);
    // Half-way up the ramp its feet follow the surface.
    expect(m.fl).toBe(true);
    expect(m.y + 16).toBeLessThan(500);
    walk(m, S, 200);
    expect(m.y + 16).toBeCloseTo(300, 4);
    // A polygon wall sends it back to where the move started: it stops within one move of it.
    expect(m.x + 16).toBeLessThanOrEqual(700);
    expect(m.x + 16).toBeGreaterThan(695);
  });
});

describe('vertical moves', () => {
  it('lands on tops, stops under ceilings and rebounds until the rebound is under 30 px/s', () => {
    const S = world([floor()]);
    const m = mover(100, 400, 32, 32, { vy: 500 });
    moveY(m, 200, S, 0.4);
    expect([m.y + 16, m.fl, m.vy]).toEqual([500, true, -200]);
    const slow = mover(100, 450, 32, 32, { vy: 60 });
    moveY(slow, 60, S, 0.4);
    expect(slow.vy).toBe(0);
    const up = mover(100, 650, 32, 32, { vy: -300 });
    moveY(up, -60, world([proxy(100, 580, 400, 60)]), 0);
    expect([up.y - 16, up.vy]).toEqual([610, 0]);
  });

  it('pushes a mover out sideways when a solid it already overlapped vertically is reached', () => {
    const S = world([proxy(100, 500, 40, 200)]);
    const m = mover(74, 500, 20, 40, { vx: 100 });
    moveY(m, 2, S);
    expect(m.x).toBe(70);
    expect(m.vx).toBe(0);
  });

  it('lands on a jump-thru from above only, and never while dropping through it', () => {
    const jt = proxy(100, 510, 200, 20, { owner: {} });
    const S = world([], { jumpthrus: [jt] });
    const m = mover(100, 480, 32, 32, { vy: 300 });
    moveY(m, 10, S);
    expect([m.y + 16, m.fl]).toEqual([500, true]);
    const below = mover(100, 530, 32, 32, { vy: -300 });
    moveY(below, -40, S);
    expect(below.y).toBe(490);
    const dropping = mover(100, 480, 32, 32, { vy: 300, dropping: new Set([jt.owner!]) });
    moveY(dropping, 10, S);
    expect(dropping.fl).toBe(false);
  });

  it('walks up and down a slope object keeping its feet on the surface', () => {
    // ◢ from x 200 (bottom 500) to x 400 (top 400), then a block at the top.
    const S = world([floor(), proxy(600, 450, 400, 100)], { slopes: [{ x: 300, y: 450, w: 200, h: 100, dir: 0 }] });
    const m = standing(150);
    walk(m, S, 20); // x ≈ 237: on the slope
    expect(m.fl).toBe(true);
    expect(m.y + 16).toBeCloseTo(500 - (m.x - 200) / 2, 4);
    walk(m, S, 40); // onto the block at the top
    expect(m.y + 16).toBeCloseTo(400, 4);
    walk(m, S, 80, -260); // and back down, staying on the floor each tick
    expect(m.fl).toBe(true);
    expect(m.y + 16).toBeCloseTo(500, 4);
  });
});

describe('freeing a stuck mover', () => {
  it('moves to the nearest free spot, up first, and leaves a deeply buried one alone', () => {
    const S = world([proxy(100, 100, 100, 100)]);
    const shallow = { x: 100, y: 45, w: 20, h: 20 };
    expect(unstick(shallow, S.solids, null, 1000, 1000)).toBe('up');
    expect(shallow.y).toBe(40);
    const side = { x: 55, y: 100, w: 20, h: 20 };
    expect(unstick(side, S.solids, null, 1000, 1000)).toBe('moved');
    expect(side.x).toBe(40);
    const S2 = world([proxy(500, 500, 1000, 1000)]);
    const deep = { x: 500, y: 500, w: 20, h: 20 };
    expect(unstick(deep, S2.solids, null, 1000, 1000)).toBe('stuck');
    expect([deep.x, deep.y]).toEqual([500, 500]);
    expect(unstick({ x: 500, y: 30, w: 20, h: 20 }, S.solids, null, 1000, 1000)).toBe('free');
  });
});

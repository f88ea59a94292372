// Física, 8 direcciones, Proyectil and CarryPlayer through the runner, plus the body collision
// rule on its own.
import { describe, expect, it } from 'vitest';
import { collideBodies, physicsState } from '../../../src/engine/behaviours/physics';
import { mover } from '../../../src/engine/behaviours/resolver';
import { a, bhv, box, c, ev, feet, ground, hold, level, project, Runner, the, until } from './fixture';

const motion = (r: Runner, name: string) => the(r, name).bhv[0];

describe('Física', () => {
  it('bounces with 40 % of its speed and comes to rest once the rebound is under 30 px/s', () => {
    const r = level([box(1, 'Bola', 400, 300, 20, 20, [bhv('physics', { bounce: 0.4, friction: 1 })]), ground(2, 'Suelo', 600)]);
    const rebounds: number[] = [];
    let prev = 0;
    for (let i = 0; i < 400; i++) {
      r.step();
      const vy = motion(r, 'Bola')._vy;
      if (prev > 0 && vy < 0) {
        expect(vy).toBeCloseTo(-0.4 * (prev + 20), 6); // the speed of the tick that hit, after gravity
        rebounds.push(vy);
      }
      prev = vy;
    }
    expect(rebounds.length).toBeGreaterThanOrEqual(2);
    expect(rebounds.every((v) => v <= -30)).toBe(true);
    expect(motion(r, 'Bola')._vy).toBe(0);
    expect(motion(r, 'Bola')._floor).toBe(true);
    expect(feet(the(r, 'Bola'))).toBeCloseTo(600, 6);
  });

  it('separates two overlapping bodies in proportion to their inverse masses', () => {
    const A = { m: mover(0, 0, 20, 20), inv: 1, bounce: 1, st: physicsState(mover(0, 0, 0, 0)) };
    const B = { m: mover(15, 0, 20, 20), inv: 1 / 3, bounce: 1, st: physicsState(mover(0, 0, 0, 0)) };
    expect(collideBodies(A, B)).toBe(true);
    expect(A.m.x).toBeCloseTo(-3.75, 9);
    expect(B.m.x).toBeCloseTo(16.25, 9);
    expect(A.st.hit && B.st.hit).toBe(true);
  });

  it('exchanges momentum head-on with the smaller bounce (masses 1 and 3)', () => {
    const body = (id: number, name: string, x: number, p: object) => box(id, name, x, 300, 20, 20, [bhv('physics', { gravity: 0, friction: 1, collide: 1, ...p })]);
    const r = level([body(1, 'Ligera', 300, { mass: 1, bounce: 0.5 }), body(2, 'Pesada', 600, { mass: 3, bounce: 1 })], [
      ev([c('start')], [a('setVel', { vx: '300', vy: '0' }, 1), a('setVel', { vx: '-300', vy: '0' }, 2)]),
    ]);
    until(r, () => motion(r, 'Pesada')._vx !== -300, 120);
    const v1 = motion(r, 'Ligera')._vx, v2 = motion(r, 'Pesada')._vx;
    expect(v1 + 3 * v2).toBeCloseTo(300 - 900, 6);
    expect(v2 - v1).toBeCloseTo(0.5 * 600, 6);
    expect([v1, v2]).toEqual([-375, -75]);
  });

  it('hangs from a rope that goes taut, and falls freely while it is slack', () => {
    const r = level([box(1, 'Bola', 400, 250, 20, 20, [bhv('physics', { friction: 1, bounce: 0 })]), box(2, 'Ancla', 400, 200, 10, 10, [])], [
      ev([c('start')], [a('phJoint', { what: 2, kind: 1, len: '100' }, 1)]),
    ]);
    const dist = () => Math.hypot(the(r, 'Bola').x - 400, the(r, 'Bola').y - 200);
    r.step(5);
    // Slack: it falls as if free (gravity 1200, 5 ticks).
    expect(dist()).toBeGreaterThan(50.9);
    expect(dist()).toBeLessThan(100);
    r.step(120);
    expect(dist()).toBeCloseTo(100, 6);
    expect(motion(r, 'Bola')._vy).toBeLessThan(20.01);
    // A rod of the same length pulls it up to 100 px at once, from closer in.
    const rod = level([box(1, 'Bola', 400, 250, 20, 20, [bhv('physics', { gravity: 0 })]), box(2, 'Ancla', 400, 200, 10, 10, [])], [
      ev([c('start')], [a('phJoint', { what: 2, kind: 0, len: '100' }, 1)]),
    ]);
    rod.step(2);
    expect(the(rod, 'Bola').y).toBeCloseTo(300, 6);
  });

  it('drops a joint whose other end was destroyed, without NaN', () => {
    const r = level([box(1, 'Bola', 400, 250, 20, 20, [bhv('physics')]), box(2, 'Ancla', 400, 200, 10, 10, [])], [
      ev([c('start')], [a('phJoint', { what: 2, kind: 2 }, 1), a('destroy', {}, 2)]),
    ]);
    r.step(30);
    expect(Number.isFinite(the(r, 'Bola').y)).toBe(true);
    expect(r.summary.warnings).toEqual([]);
  });
});

describe('8 direcciones', () => {
  it('moves diagonally at the same speed, keeps one axis in 4 directions and accelerates with acc', () => {
    const run = (p: object) => {
      const r = level([box(1, 'Nave', 500, 500, 20, 20, [bhv('eight', p)])]);
      hold(r, ['ArrowRight', 'ArrowDown'], 30);
      return [the(r, 'Nave').x - 500, the(r, 'Nave').y - 500];
    };
    const [dx, dy] = run({});
    expect(dx).toBeCloseTo(150 / Math.SQRT2, 6);
    expect(dy).toBeCloseTo(150 / Math.SQRT2, 6);
    expect(run({ dirs: 1 })).toEqual([150, 0]);
    expect(run({ dirs: 3 })[0]).toBe(0);
    // acc 600: 0.5 s to reach 300 px/s, so half a second covers a quarter of 150 px… plus the discrete steps.
    const [ax] = run({ acc: 600, dirs: 2 });
    expect(ax).toBeGreaterThan(70);
    expect(ax).toBeLessThan(80);
  });

  it('stops against solids', () => {
    const r = level([box(1, 'Nave', 500, 500, 20, 20, [bhv('eight')]), box(2, 'Muro', 600, 500, 20, 200, [bhv('solid')])]);
    hold(r, ['ArrowRight'], 60);
    expect(the(r, 'Nave').x).toBe(580);
  });
});

describe('Proyectil', () => {
  it('flies along its angle, bounces off solids when asked and counts its distance', () => {
    const r = level([box(1, 'Bala', 100, 100, 10, 10, [bhv('bullet', { speed: 600, angle: 90 })])]);
    r.step(30);
    expect(the(r, 'Bala').x).toBeCloseTo(100, 6);
    expect(the(r, 'Bala').y).toBeCloseTo(400, 6);
    const b = level([box(1, 'Bala', 100, 100, 10, 10, [bhv('bullet', { speed: 600, bounce: 1 })]), box(2, 'Muro', 300, 100, 20, 200, [bhv('solid')])], [
      ev([c('buDist', { op: '≥', value: '150' }, 1)], [a('setSize', { w: '12', h: '12' }, 1)]),
    ]);
    b.step(30);
    expect(the(b, 'Bala').x).toBeLessThan(290);
    expect(motion(b, 'Bala')._vx).toBe(-600);
    expect(the(b, 'Bala').w).toBe(12);
  });
});

describe('CarryPlayer', () => {
  it('carries a platform character standing on it, sideways and up', () => {
    const r = level([
      box(1, 'Jugador', 400, 484, 32, 32, [bhv('platform')]),
      box(2, 'Ascensor', 400, 520, 200, 40, [bhv('solid', {}, 1), bhv('carry', {}, 2)]),
    ], [ev([c('tick')], [a('moveBy', { dx: '2', dy: '-1' }, 2)])]);
    const p = the(r, 'Jugador');
    r.step(3);
    const x0 = p.x;
    r.step(60);
    expect(p.x - x0).toBeCloseTo(120, 6);
    // The lift moved up 60 px; its rider stays on it (within the pixel it moved this tick).
    expect(Math.abs(feet(p) - (the(r, 'Ascensor').y - 20))).toBeLessThanOrEqual(1);
    expect(feet(p)).toBeLessThan(500 - 55);
    expect(motion(r, 'Jugador')._floor).toBe(true);
  });

  it('says once that someone got on', () => {
    const r = new Runner(project({
      objects: [box(1, 'Jugador', 400, 300, 32, 32, [bhv('platform')]), box(2, 'Ascensor', 400, 520, 200, 40, [bhv('solid', {}, 1), bhv('carry', {}, 2)])],
      vars: [{ id: 5, name: 'subidas', type: 'number', v: '0' }],
      events: [ev([c('tick')], [a('moveBy', { dx: '1', dy: '0' }, 2)]), ev([c('carOn', {}, 2)], [a('addVar', { var: 5, value: '1' })])],
    }));
    r.step(90);
    expect(r.g('subidas')).toBe(1);
  });
});

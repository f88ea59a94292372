// Hit-stop and slow motion through the runner: the game clock, timed events and movement stop
// or slow down for real seconds, and the one-tick end condition.
import { describe, expect, it } from 'vitest';
import { a, c, ev, num, obj, project, Runner } from '../runtime/fixture';

const vars = [num(1, 'n'), num(2, 'fin'), num(3, 'cong')];
const run = (events: unknown[]) => new Runner(project({ objects: [obj(1, 'Caja', 0, 500)], events, vars }));

describe('global hit-stop', () => {
  it('freezes the clock, timers and movement for its real seconds while events keep reading', () => {
    const r = run([
      ev([c('start')], [a('hitstop', { sec: '0.5' })]),
      ev([c('tick')], [a('move', { vx: '60', vy: '0' }, 1), a('addVar', { var: 1, value: '1' })]),
      ev([c('hsOn')], [a('addVar', { var: 3, value: '1' })]),
      ev([c('after', { sec: '0.25' })], [a('setVar', { var: 2, value: '=tickcount' })]),
    ]);
    r.step(30);
    expect(r.rs.clock.time).toBeCloseTo(1 / 60, 9); // only the first tick ran on the clock
    expect(r.live('Caja')[0].x).toBeCloseTo(1, 9);
    expect(r.g('n')).toBe(30); // events ran every tick
    r.step(30);
    expect(r.g('cong')).toBe(30);
    expect(r.rs.clock.time).toBeCloseTo(0.5, 9);
    expect(r.g('fin')).toBeGreaterThanOrEqual(44); // 0.25 s of game time after the freeze
  });

  it('takes the longer of two hit-stops and ignores a zero or bad duration', () => {
    const r = run([ev([c('start')], [a('hitstop', { sec: '0.2' }), a('hitstop', { sec: '0.1' }), a('hitstop', { sec: 'nada' })])]);
    r.step(13);
    expect(r.rs.clock.time).toBeCloseTo(1 / 60, 9);
    r.step(1);
    expect(r.rs.clock.time).toBeCloseTo(2 / 60, 9);
    expect(r.summary.warnings).toEqual([]);
  });
});

describe('object hit-stop', () => {
  it('holds the chosen instances only, and "Objeto congelado" picks them while it lasts', () => {
    const r = new Runner(project({
      objects: [obj(1, 'Caja', 0, 500, { anims: [{ id: 1, name: 'a', fps: 8, loop: true, frames: [] }], cur: 1 }), obj(2, 'Caja', 300, 500, { tp: 1 })],
      vars,
      events: [
        ev([c('start'), c('pickIdx', { idx: '0' }, 1)], [a('hitstopObj', { sec: '0.25' }, 1)]),
        ev([c('hsObj', {}, 1)], [a('addVar', { var: 3, value: '1' })]),
      ],
    }));
    r.step(10);
    const [held, free] = r.live('Caja');
    expect(held._at).toBeCloseTo(1 / 60, 9); // its animation clock stood still after the first tick
    expect(free._at).toBeCloseTo(10 / 60, 9);
    r.step(20);
    expect(r.g('cong')).toBe(15); // a quarter second: ticks 1–15
    expect(held._hs).toBeUndefined();
  });
});

describe('slow motion', () => {
  it.each([
    ['half speed for one second, no easing back', { factor: '0.5', sec: '1', back: '0' }, 120, 1.5],
    ['a quarter speed that lasts until changed', { factor: '0.25', sec: '0' }, 120, 0.5 + 1 / 60 * 0.75],
    ['easing back over half a second', { factor: '0', sec: '0.5', back: '0.5' }, 120, 1 + 0.25],
  ])('%s', (_n, p, ticks, time) => {
    const r = run([ev([c('start')], [a('slowmo', p)])]);
    r.step(ticks);
    expect(r.rs.clock.time).toBeCloseTo(time, 1);
  });

  it('is on while active, ends once, and speed 1 ends it at once', () => {
    const r = run([
      ev([c('start')], [a('slowmo', { factor: '0.5', sec: '0.5', back: '0' })]),
      ev([c('slowOn')], [a('addVar', { var: 1, value: '1' })]),
      ev([c('slowEnd')], [a('addVar', { var: 2, value: '1' })]),
    ]);
    r.step(60);
    expect(r.g('n')).toBe(30);
    expect(r.g('fin')).toBe(1);
    const cut = run([
      ev([c('start')], [a('slowmo', { factor: '0.2', sec: '0' })]),
      ev([c('after', { sec: '0.1' })], [a('slowmo', { factor: '1' })]),
      ev([c('slowEnd')], [a('addVar', { var: 2, value: '1' })]),
    ]);
    cut.step(120);
    expect(cut.g('fin')).toBe(1);
    expect(cut.rs.clock.time).toBeGreaterThan(1);
  });
});

// Two copies of one type: the first is put in its own hit-stop at the start, the second runs free.
describe('object hit-stop and the movement behaviours', () => {
  const bhv = (t: string, p: object = {}) => [{ id: 1, t, on: true, p }];
  const pair = (behaviours: object[], keys: string[] = []) => {
    const thing = (id: number, x: number) => obj(id, 'Cosa', x, 300, { w: 20, h: 20, bhv: behaviours });
    const r = new Runner(project({
      objects: [thing(1, 400), thing(2, 800)],
      events: [ev([c('start'), c('pickIdx', { idx: '0' }, 1)], [a('hitstopObj', { sec: '0.25' }, 1)])],
    }));
    r.step(1, keys.length ? { down: keys } : undefined);
    return r;
  };
  const at = (i: { x: number; y: number }) => [i.x, i.y];

  it.each([
    ['Plataforma falling', bhv('platform'), []],
    ['8 direcciones with → held', bhv('eight'), ['ArrowRight']],
    ['Física falling', bhv('physics'), []],
    ['Proyectil', bhv('bullet', { speed: 300, angle: 45 })],
  ])('%s: the held copy stands still for its real seconds, then moves on', (_n, behaviours, keys = []) => {
    const r = pair(behaviours as object[], keys as string[]);
    const [held, free] = r.live('Cosa');
    const freeStart = at(free);
    r.step(10);
    expect(at(held)).toEqual([400, 300]);
    expect(at(free)).not.toEqual(freeStart);
    r.step(10); // the quarter second is over
    expect(at(held)).not.toEqual([400, 300]);
  });

  it('keeps a held body out of the physics after-step: no spin, no joint pull', () => {
    const r = new Runner(project({
      objects: [obj(1, 'Bola', 400, 300, { w: 20, h: 20, bhv: [{ id: 1, t: 'physics', on: true, p: { gravity: 0 } }] }), obj(2, 'Ancla', 400, 100, { w: 10, h: 10 })],
      events: [ev([c('start')], [a('phSpin', { v: '90' }, 1), a('phJoint', { what: 2, kind: 0, len: '50' }, 1), a('hitstopObj', { sec: '0.25' }, 1)])],
    }));
    r.step(10);
    const ball = r.live('Bola')[0];
    expect([ball.x, ball.y, Number(ball.rot) || 0]).toEqual([400, 300, 0]);
    r.step(10);
    expect(ball.y).toBeCloseTo(150, 6); // the rod pulls it in once the hold is over
  });
});

describe('global hit-stop and the movement behaviours', () => {
  it('does not free an object put into a wall while the game is held', () => {
    const r = new Runner(project({
      objects: [
        obj(1, 'Jugador', 400, 100, { w: 32, h: 32, bhv: [{ id: 1, t: 'platform', on: true, p: {} }] }),
        obj(2, 'Muro', 400, 620, { w: 400, h: 200, bhv: [{ id: 1, t: 'solid', on: true, p: {} }] }),
      ],
      events: [
        ev([c('start')], [a('hitstop', { sec: '0.25' })]),
        ev([c('hsOn')], [a('setPos', { x: '400', y: '560' }, 1)]),
      ],
    }));
    r.step(8);
    expect(r.live('Jugador')[0].y).toBe(560);
    r.step(12);
    expect(r.live('Jugador')[0].y).toBeLessThanOrEqual(520 - 16); // pushed out on top once the game runs
  });
});

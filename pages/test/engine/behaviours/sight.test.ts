// Línea de visión and Torreta through the runner: sight blocked and clear, range and cone,
// tracking, target choice, aiming and firing rate.
import { describe, expect, it } from 'vitest';
import { num } from '../runtime/fixture';
import { a, bhv, box, c, ev, project, Runner, the } from './fixture';

const VARS = [num(101, 'n'), num(102, 'm')];
const run = (objects: unknown[], events: unknown[] = []) => new Runner(project({ objects, events, vars: VARS }));
const wall = (id: number, x: number, y: number, w: number, h: number, extra: unknown[] = [{ id: 1, t: 'solid', on: true, p: {} }]) => box(id, 'Muro' + id, x, y, w, h, extra as never[]);
const count = (cond: unknown, v = 101) => ev([cond], [a('addVar', { var: v, value: '1' })]);

describe('Línea de visión', () => {
  const guard = (p = {}, rot = 0) => box(1, 'Guardia', 200, 500, 30, 30, [bhv('los', p)], { rot });
  const thief = (x: number, y: number, id = 2) => box(id, 'Ladron', x, y, 30, 30, [], id === 2 ? {} : { tp: 2 });

  it.each([
    ['clear', [thief(600, 500)], {}, 0, true],
    ['blocked by a solid', [thief(600, 500), wall(5, 400, 500, 20, 200)], {}, 0, false],
    ['past a solid that only grazes the line', [thief(600, 500), wall(5, 400, 400, 20, 170)], {}, 0, true],
    ['out of range', [thief(800, 500)], { range: 500 }, 0, false],
    ['behind, with a 90° cone', [thief(-100 + 200, 500)], { cone: 90 }, 0, false],
    ['ahead, with a 90° cone', [thief(500, 600)], { cone: 90 }, 0, true],
    ['aside of a turned 90° cone', [thief(500, 600)], { cone: 90 }, 180, false],
    ['with solids ignored for chosen obstacles', [thief(600, 500), wall(5, 400, 500, 20, 200)], { obs: 1 }, 0, true],
  ])('%s', (_name, others, p, rot, sees) => {
    const r = run([guard(p, rot), ...(others as unknown[])], [count(c('losObj', { ref: 2 }, 1))]);
    r.step(1);
    expect(r.g('n')).toBe(sees ? 1 : 0);
  });

  it('picks the seen instances, sees points, and uses the chosen obstacle types', () => {
    // The box sits on the line from the guard to (600, 800); the wall is a solid, ignored here.
    const r = run([guard(), thief(600, 500), thief(600, 800, 3), box(4, 'Caja', 400, 650, 40, 40, []), wall(5, 400, 500, 20, 100)], [
      ev([c('start')], [a('losObsAdd', { ref: 4 }, 1)]),
      ev([c('losObj', { ref: 2 }, 1)], [a('moveBy', { dx: '0', dy: '1' }, 2)]),
      count(c('losPos', { x: '600', y: '800' }, 1)),
      count(c('losPos', { x: '600', y: '300' }, 1), 102),
    ]);
    r.step(1);
    expect(r.live('Ladron').map((i) => i.y)).toEqual([501, 800]);
    expect([r.g('n'), r.g('m')]).toEqual([0, 1]);
  });

  it('hears when a tracked type comes into sight and when it is lost', () => {
    const r = run([guard({ range: 500 }), thief(600, 500)], [
      ev([c('start')], [a('losTrack', { ref: 2 }, 1)]),
      ev([c('tick')], [a('moveBy', { dx: '10', dy: '0' }, 2)]),
      ev([c('every', { sec: '0.5' })], [a('setPos', { x: '300', y: '500' }, 2)]),
      count(c('losAtLast', {}, 1)),
      count(c('losLost', {}, 1), 102),
    ]);
    r.step(11); // 610, 620 … 700 is still in range
    expect([r.g('n'), r.g('m')]).toEqual([1, 0]);
    r.step(1); // past 700 in tick 10, heard in tick 11
    expect([r.g('n'), r.g('m')]).toEqual([1, 1]);
    r.step(20); // back at 300 in tick 30
    expect([r.g('n'), r.g('m')]).toEqual([2, 1]);
  });
});

describe('Torreta', () => {
  const tower = (p = {}) => box(1, 'Torre', 500, 500, 40, 40, [bhv('turret', p)]);
  const foe = (id: number, x: number, y: number) => box(id, 'Enemigo', x, y, 20, 20, [], id === 2 ? {} : { tp: 2 });

  it('turns to the nearest enemy in range at its turning speed and fires at its rate once aimed', () => {
    const r = run([tower({ rspeed: 90, rate: 0.5, range: 400 }), foe(2, 500, 800), foe(3, 500, 100), foe(4, 1200, 500)], [
      ev([c('start')], [a('tuAdd', { ref: 2 }, 1)]),
      count(c('tuAcq', {}, 1)),
      count(c('tuShoot', {}, 1), 102),
    ]);
    r.step(30);
    expect(the(r, 'Torre').rot).toBeCloseTo(45, 6);
    expect(r.g('m')).toBe(0);
    r.step(30);
    expect(the(r, 'Torre').rot).toBeCloseTo(90, 6);
    r.step(61);
    expect(r.g('n')).toBe(1);
    expect(r.g('m')).toBe(3); // aimed within 5° from tick 57: fires then, 0.5 s and 1 s later
  });

  it('keeps the first target in "first in" mode, drops it when it leaves the range, and aims ahead when predictive', () => {
    const r = run([tower({ mode: 1, rspeed: 0 }), foe(2, 500, 800), box(3, 'Otro', 500, 300, 20, 20, [])], [
      ev([c('start')], [a('tuAdd', { ref: 2 }, 1), a('tuAdd', { ref: 3 }, 1)]),
      ev([c('start')], [a('setPos', { x: '500', y: '3000' }, 3)]),
      ev([c('tick')], [a('moveBy', { dx: '0', dy: '-50' }, 3)]),
      count(c('tuHas', {}, 1)),
    ]);
    r.step(1);
    expect(the(r, 'Torre').rot).toBe(90);
    r.step(52); // the second one comes within range and nearer, but the first stays
    expect(the(r, 'Torre').rot).toBe(90);
    the(r, 'Enemigo').y = 5000;
    r.step(1);
    expect(the(r, 'Torre').rot).toBe(-90);
    expect(r.g('n')).toBe(53); // a target on every tick after the first step
    const q = run([tower({ rspeed: 0, pred: 1, pspeed: 600 }), box(2, 'Enemigo', 500, 200, 20, 20, [bhv('bullet', { speed: 300, angle: 0 })])], [
      ev([c('start')], [a('tuAdd', { ref: 2 }, 1)]),
    ]);
    q.step(2);
    // 300 px away, 0.5 s for the shot: aims 150 px ahead of it.
    const e = the(q, 'Enemigo');
    const lead = Math.atan2(e.y - 500, e.x + 150 - 500) * 180 / Math.PI;
    expect(the(q, 'Torre').rot).toBeCloseTo(lead, 0);
  });
});

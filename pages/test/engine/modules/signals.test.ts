// Signal boxes through the runner: a box put out by an attacker hits each target once, carries
// its values into CajaSenal, follows or stays, mirrors with its owner and expires.
import { describe, expect, it } from 'vitest';
import { a, c, ev, num, obj, project, Runner, type J } from '../runtime/fixture';

const vars = [num(1, 'golpes'), num(2, 'dano'), num(3, 'dir'), num(4, 'duenoX'), num(5, 'vivas'), num(6, 'cajaX')];
const hero = (extra: J = {}) => obj(1, 'Heroe', 500, 500, extra);
const enemy = (id: number, x: number) => obj(id, 'Enemigo', x, 500, id === 2 ? {} : { tp: 2 });
const onHit = ev([c('sigTouch', { name: 'golpe' }, 2)], [
  a('addVar', { var: 1, value: '1' }), a('addVar', { var: 2, value: '=CajaSenal.V1' }),
  a('setVar', { var: 3, value: '=CajaSenal.Dir' }), a('setVar', { var: 4, value: '=CajaSenal.DuenoX' }), a('setVar', { var: 6, value: '=CajaSenal.X' }),
]);
const game = (events: J[], heroExtra: J = {}) =>
  new Runner(project({ objects: [hero(heroExtra), enemy(2, 580), enemy(3, 420), enemy(4, 900)], vars, events: [...events, onHit] }));

describe('signal boxes', () => {
  it('hits every touching target once per box and hands its values to CajaSenal', () => {
    const r = game([ev([c('start')], [a('sigBox', { name: 'golpe', dx: '60', w: '80', h: '60', sec: '0.5', v1: '=2 * 5' }, 1)])]);
    r.step(20);
    expect(r.summary.vars).toMatchObject({ golpes: 1, dano: 10, dir: 0, duenoX: 500, cajaX: 560 }); // only the enemy on the right
  });

  it('faces the mirrored side, hits again with "once" off, and never hits its owner', () => {
    const r = new Runner(project({
      objects: [hero({ fx: true }), enemy(2, 580), enemy(3, 420)], vars,
      events: [
        ev([c('start')], [a('sigBox', { name: 'golpe', dx: '60', sec: '0.1' }, 1)]),
        ev([c('sigTouch', { name: '', once: 0 }, 2)], [a('addVar', { var: 1, value: '1' }), a('setVar', { var: 3, value: '=CajaSenal.Dir' })]),
        ev([c('sigTouch', {}, 1)], [a('addVar', { var: 2, value: '1' })]),
      ],
    }));
    r.step(30);
    expect(r.summary.vars).toMatchObject({ golpes: 6, dir: 180, dano: 0 }); // the left enemy, every tick of 0.1 s
  });

  it('follows its owner or stays put, expires, and is cleared with its owner or by name', () => {
    const moving = (follow: number) => game([
      ev([c('start')], [a('sigBox', { name: 'zona', dx: '0', w: '10', h: '10', sec: '1', follow }, 1)]),
      ev([c('tick')], [a('move', { vx: '600', vy: '0' }, 1)]),
      ev([c('sigTouch', { name: 'zona' }, 2)], [a('addVar', { var: 1, value: '1' })]),
      ev([c('sigAlive', { name: 'zona' }, 1)], [a('addVar', { var: 5, value: '1' })]),
    ]);
    const follows = moving(1);
    follows.step(90);
    expect(follows.summary.vars).toMatchObject({ golpes: 2, vivas: 60 }); // it passed the enemies at 580 and 900
    const stays = moving(0);
    stays.step(90);
    expect(stays.summary.vars).toMatchObject({ golpes: 0, vivas: 60 });
    const cleared = game([
      ev([c('start')], [a('sigBox', { name: 'golpe', sec: '5' }, 1), a('sigBox', { name: 'otra', sec: '5' }, 1)]),
      ev([c('after', { sec: '0.1' })], [a('sigClear', { name: 'GOLPE' }, 1)]),
      ev([c('sigAlive', { name: 'golpe' }, 1)], [a('addVar', { var: 5, value: '1' })]),
      ev([c('after', { sec: '0.2' })], [a('destroy', {}, 1)]),
    ]);
    cleared.step(30);
    expect(cleared.g('vivas')).toBeLessThanOrEqual(7);
    expect(cleared.summary.warnings).toEqual([]);
  });

  it('reads 0 from CajaSenal when no box was handled', () => {
    const r = game([ev([c('start')], [a('setVar', { var: 2, value: '=CajaSenal.V2 + CajaSenal.DuenoY + 1' })])]);
    r.step(1);
    expect(r.g('dano')).toBe(1);
  });
});

// State machines through the runner: timed successions with their one-shot conditions, forced
// and unforced changes, blocked abilities, and instances without a machine.
import { describe, expect, it } from 'vitest';
import { a, c, ev, project, Runner, type J } from '../runtime/fixture';

const LIBRE = 1, HERIDO = 2, QUIETO = 3;
const state = (id: number, name: string, extra: J = {}): J => ({ id, name, anim: 0, dur: 0, next: 0, mv: 1, jp: 1, at: 1, x: 0, y: 0, ...extra });
const machine = (init: number): J => ({
  init,
  states: [state(LIBRE, 'Libre', { anim: 11 }), state(HERIDO, 'Herido', { anim: 12, dur: 0.5, next: LIBRE, jp: 0 }), state(QUIETO, 'Quieto', { mv: 0 })],
});
const anims = [{ id: 11, name: 'andar', fps: 8, loop: true, frames: [] }, { id: 12, name: 'dolor', fps: 8, loop: true, frames: [] }];
const hero = (sm: J | undefined, extra: J = {}): J => ({
  id: 1, name: 'Jugador', type: 'sprite', layer: 10, x: 400, y: 584, w: 32, h: 32, color: '#fff', ivars: [], anims, cur: 11,
  bhv: [{ id: 1, t: 'platform', on: true, p: {} }], ...(sm ? { sm } : {}), ...extra,
});
const floor: J = { id: 2, name: 'Suelo', type: 'sprite', layer: 10, x: 960, y: 650, w: 1920, h: 100, color: '#fff', ivars: [], bhv: [{ id: 1, t: 'solid', on: true, p: {} }] };
const counter = (id: number, name: string): J => ({ id, name, type: 'number', v: '0' });

function game(sm: J | undefined, events: J[] = []): Runner {
  return new Runner(project({ objects: [hero(sm), floor], events, vars: [counter(5, 'entra'), counter(6, 'sale'), counter(7, 'libre')] }));
}
const hero1 = (r: Runner) => r.live('Jugador')[0];

describe('timed succession', () => {
  it('passes from Herido to Libre after its 0.5 s, and the enter and exit conditions fire once each', () => {
    const r = game(machine(HERIDO), [
      ev([c('smExit', { state: 'Herido' }, 1)], [a('addVar', { var: 6, value: '1' })]),
      ev([c('smEnter', { state: LIBRE }, 1)], [a('addVar', { var: 5, value: '1' })]),
      ev([c('smIn', { state: 'Libre' }, 1)], [a('addVar', { var: 7, value: '1' })]),
    ]);
    r.step(1);
    expect(hero1(r).cur).toBe(12); // the state's animation
    r.step(28);
    expect(r.summary.vars).toMatchObject({ entra: 0, sale: 0, libre: 0 });
    r.step(40);
    expect(r.summary.vars).toMatchObject({ entra: 1, sale: 1 });
    expect(r.g('libre')).toBeGreaterThan(30);
    expect(hero1(r).cur).toBe(11);
  });

  it('ignores a change to the current state unless it is forced, which restarts time and animation', () => {
    const r = game(machine(LIBRE), [
      ev([c('every', { sec: '0.2' })], [a('smGoto', { state: 'Libre', dur: '', force: 0 }, 1)]),
      ev([c('smEnter', { state: 'Libre' }, 1)], [a('addVar', { var: 5, value: '1' })]),
      ev([c('smTime', { sec: '0.3' }, 1)], [a('addVar', { var: 7, value: '1' })]),
    ]);
    r.step(60);
    expect(r.g('entra')).toBe(1); // only the first use
    expect(r.g('libre')).toBeGreaterThan(0);
    const forced = game(machine(LIBRE), [
      ev([c('every', { sec: '0.2' })], [a('smGoto', { state: 'Libre', dur: '', force: 1 }, 1)]),
      ev([c('smExit', { state: 'Libre' }, 1)], [a('addVar', { var: 6, value: '1' })]),
      ev([c('smTime', { sec: '0.3' }, 1)], [a('addVar', { var: 7, value: '1' })]),
    ]);
    forced.step(60);
    expect(forced.g('sale')).toBeGreaterThanOrEqual(4);
    expect(forced.g('libre')).toBe(0);
  });

  it('takes a duration from the action and does nothing for an unknown state', () => {
    const r = game(machine(LIBRE), [
      ev([c('start')], [a('smGoto', { state: 'Quieto', dur: '0.25', force: 0 }, 1), a('smGoto', { state: 'Nadie' }, 1)]),
      ev([c('smIn', { state: QUIETO }, 1)], [a('addVar', { var: 7, value: '1' })]),
    ]);
    r.step(60);
    expect(r.g('libre')).toBe(15);
    expect(r.summary.warnings).toEqual([]);
  });
});

describe('blocked abilities', () => {
  it('cannot jump while hurt (jp 0), can again once Libre; cannot walk while Quieto but can jump', () => {
    const r = game(machine(HERIDO));
    r.step(5, { down: ['Space'] });
    expect(hero1(r).y).toBeCloseTo(584, 6);
    r.step(40);
    expect(hero1(r).y).toBeLessThan(584);
    const q = game(machine(QUIETO));
    q.step(20, { down: ['ArrowRight'] });
    expect(hero1(q).x).toBe(400);
    q.step(1, { down: ['Space'] });
    expect(hero1(q).y).toBeLessThan(584);
  });

  it('treats a type without a machine as never in a state but allowed everything', () => {
    const r = game(undefined, [
      ev([c('smIn', { state: 1 }, 1)], [a('addVar', { var: 5, value: '1' })]),
      ev([c('smAllows', { what: 1 }, 1)], [a('addVar', { var: 7, value: '1' })]),
    ]);
    r.step(10);
    expect([r.g('entra'), r.g('libre')]).toEqual([0, 10]);
    const m = game(machine(HERIDO), [ev([c('smAllows', { what: 1 }, 1)], [a('addVar', { var: 7, value: '1' })])]);
    m.step(10);
    expect(m.g('libre')).toBe(0);
  });
});

describe('hit-stop', () => {
  it.each([
    ['its own', a('hitstopObj', { sec: '0.25' }, 1)],
    ['the whole game\'s', a('hitstop', { sec: '0.25' })],
  ])('does not advance the time in the state during %s hit-stop', (_n, freeze) => {
    const r = game(machine(HERIDO), [
      ev([c('start')], [freeze]),
      ev([c('smIn', { state: 'Libre' }, 1)], [a('addVar', { var: 7, value: '1' })]),
    ]);
    r.step(40); // 0.5 s of Herido would be over without the hold
    expect(r.g('libre')).toBe(0);
    r.step(20);
    expect(r.g('libre')).toBeGreaterThan(0);
  });
});

// Sinusoidal, Rotar, Temporizador, Fundido and Parpadeo through the runner: values at given ticks
// (60 ticks = 1 s) and the one-tick events they raise.
import { describe, expect, it } from 'vitest';
import { num } from '../runtime/fixture';
import { a, bhv, box, c, ev, level, project, Runner, the } from './fixture';

const one = (behaviours: ReturnType<typeof bhv>[], events: unknown[] = [], extra = {}) =>
  new Runner(project({ objects: [box(1, 'Cosa', 500, 400, 100, 50, behaviours, extra)], events, vars: [num(1, 'n'), num(2, 'm')] }));

describe('Sinusoidal', () => {
  it.each([
    // prop, wave, ticks, field, expected
    [0, 0, 60, 'x', 550], // a quarter of a 4 s sine: the full magnitude
    [0, 0, 120, 'x', 500],
    [0, 0, 180, 'x', 450],
    [1, 0, 60, 'y', 350], // vertical, magnitude −50 given below
    [2, 0, 60, 'rot', 50],
    [3, 0, 60, 'op', 150],
    [5, 0, 60, 'w', 150],
    [4, 0, 60, 'h', 75], // size keeps the aspect: height grows by half the width's change
    [0, 1, 30, 'x', 525], // triangle at 1/8 of the period
    [0, 2, 60, 'x', 475], // saw: −1 → 1 over the period, −0.5 at a quarter
    [0, 4, 60, 'x', 550], // square
  ])('property %i, wave %i: after %i ticks %s = %d', (prop, waveKind, ticks, key, want) => {
    const r = one([bhv('sine', { prop, wave: waveKind, period: 4, mag: prop === 1 ? -50 : 50 })]);
    r.step(ticks);
    expect(the(r, 'Cosa')[key]).toBeCloseTo(want, 6);
  });

  it('adds its offset to other movement and gives the old property back when the property changes', () => {
    const r = one([bhv('sine', { period: 4, mag: 50 })], [ev([c('tick')], [a('moveBy', { dx: '0', dy: '1' }, 1)])]);
    r.step(60);
    expect(the(r, 'Cosa').y).toBe(460);
    expect(the(r, 'Cosa').x).toBeCloseTo(550, 6);
    const q = one([bhv('sine', { period: 4, mag: 50 })], [ev([c('every', { sec: '1' })], [a('sineMov', { prop: 1 }, 1), a('sineMag', { mag: '=10 * 3' }, 1)])]);
    q.step(61); // the event fires once a second after its first run, before the step of that tick
    expect(the(q, 'Cosa').x).toBeCloseTo(500, 6);
    expect(q.summary.warnings).toEqual([]);
    expect(the(q, 'Cosa').y).toBeCloseTo(400 + 30, 1);
    expect(the(q, 'Cosa').bhv[0].p).toMatchObject({ prop: 1, mag: 30 });
  });
});

describe('Rotar', () => {
  it('turns at its speed, accelerates, and reports spinning while the speed is not zero', () => {
    const r = one([bhv('rotate', { speed: 90 })]);
    r.step(60);
    expect(the(r, 'Cosa').rot).toBeCloseTo(90, 6);
    const q = one([bhv('rotate', { speed: 90, acc: 60 })]);
    q.step(60);
    expect(the(q, 'Cosa').rot).toBeCloseTo(120.5, 6);
    expect(the(q, 'Cosa').bhv[0].p.speed).toBeCloseTo(150, 6);
    const s = one([bhv('rotate', { speed: 90 })], [
      ev([c('rtSpinning', {}, 1)], [a('addVar', { var: 1, value: '1' })]),
      ev([c('cmpExpr', { a: 'Cosa.Rotate.Speed', op: '=', b: '90' })], [a('rtSpeed', { speed: '0' }, 1)]),
    ]);
    s.step(10);
    expect(s.g('n')).toBe(1);
    expect(the(s, 'Cosa').rot).toBe(0);
  });
});

describe('Temporizador', () => {
  it('fires once, or every period when repeating, on the tick after it runs out', () => {
    const r = one([bhv('timer')], [
      ev([c('start')], [a('btStart', { name: '"uno"', sec: '0.5' }, 1), a('btStart', { name: '"rep"', sec: '0.25', rep: 1 }, 1)]),
      ev([c('btOn', { name: '"UNO"' }, 1)], [a('setVar', { var: 1, value: '=tickcount' })]),
      ev([c('btOn', { name: '"rep"' }, 1)], [a('addVar', { var: 2, value: '1' })]),
    ]);
    r.step(30);
    expect(r.g('n')).toBe(0);
    r.step(1);
    expect(r.g('n')).toBe(30); // started on tick 0, ran out in the step of tick 29, heard on tick 30
    r.step(89);
    expect(r.g('m')).toBe(7); // heard on ticks 15, 30 … 105
    expect(r.g('n')).toBe(30);
  });

  it('stops, and reports whether a timer runs', () => {
    const r = one([bhv('timer')], [
      ev([c('start')], [a('btStart', { name: '"t"', sec: '1' }, 1)]),
      ev([c('btRunning', { name: '"t"' }, 1)], [a('addVar', { var: 1, value: '1' })]),
      ev([c('every', { sec: '0.1' })], [a('btStop', { name: '"t"' }, 1)]),
    ]);
    r.step(30);
    expect(r.g('n')).toBe(7); // ticks 0 to 6: stopped by the event after it on tick 6
  });
});

describe('Fundido', () => {
  it('fades in, waits, fades out, hears each end and is destroyed after the last', () => {
    const r = one([bhv('fade', { fin: 0.5, wait: 0.5, fout: 0.5 })], [
      ev([c('fadeInEnd', {}, 1)], [a('setVar', { var: 1, value: '=tickcount' })]),
      ev([c('fadeOutEnd', {}, 1)], [a('setVar', { var: 2, value: 'Cosa.Opacity' })]),
    ], { op: 80 });
    r.step(15);
    expect(the(r, 'Cosa').op).toBeCloseTo(40, 6);
    r.step(16);
    expect(r.g('n')).toBe(30);
    expect(the(r, 'Cosa').op).toBeCloseTo(80, 6);
    r.step(45);
    expect(the(r, 'Cosa').op).toBeCloseTo(80 * (1 - 16 / 30), 6);
    r.step(16);
    expect(r.g('m')).toBe(0);
    expect(r.live('Cosa')).toHaveLength(0);
  });

  it('waits for an action without the automatic start, and stays without destroy', () => {
    const r = one([bhv('fade', { auto: 0, destroy: 0, fin: 0, wait: 0, fout: 0.25 })], [ev([c('every', { sec: '0.5' })], [a('fadeStart', {}, 1)])]);
    r.step(29);
    expect(the(r, 'Cosa').op).toBeUndefined();
    r.step(31);
    expect(the(r, 'Cosa').op).toBeCloseTo(0, 9);
  });
});

describe('Parpadeo', () => {
  it('blinks for its duration, then is visible and says so once', () => {
    const r = one([bhv('flash')], [
      ev([c('start')], [a('flash', { on: '0.1', off: '0.2', dur: '1' }, 1)]),
      ev([c('isFlashing', {}, 1)], [a('addVar', { var: 1, value: '1' })]),
      ev([c('flashEnd', {}, 1)], [a('addVar', { var: 2, value: '1' })]),
    ]);
    const seen: boolean[] = [];
    for (let i = 0; i < 18; i++) seen.push(!!r.step().rs.instances[0].hid);
    expect(seen.indexOf(true)).toBe(5); // 0.1 s shown
    expect(seen.lastIndexOf(true)).toBe(16); // 0.2 s hidden
    r.step(60);
    expect(the(r, 'Cosa').hid).toBe(false);
    expect(r.g('m')).toBe(1);
    expect(r.g('n')).toBe(60);
  });
});

it('a level without any of them still runs', () => {
  level([]).step(3);
});

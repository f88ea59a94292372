// Game pads and touch controls, driven the way headless runs drive them (scripted steps).
import { describe, expect, it } from 'vitest';
import { devicesOf, takeRumbles } from '../../../src/engine/modules/pads';
import { takeVibrations } from '../../../src/engine/modules/touch';
import { Runner, a, c, ev, num, project, type J } from '../runtime/fixture';

// One counter per watched condition: `n0`, `n1` … each counting the ticks its condition held.
function counting(conds: J[], extra: J = {}, events: J[] = []): Runner {
  const vars = conds.map((_, i) => num(100 + i, `n${i}`));
  const p = project({ vars, events: [...conds.map((cond, i) => ev([cond], [a('addVar', { var: 100 + i, value: '1' })])), ...events] });
  return new Runner({ ...p, ...extra });
}
const counts = (r: Runner, n: number) => Array.from({ length: n }, (_, i) => r.g(`n${i}`));
const pad = (entry: J) => ({ pad: entry });
const A = 0; // button index of "A" in the pickers

describe('game pads', () => {
  it('a press, a hold and a release are each seen on the right ticks', () => {
    const r = counting([c('padHit', { btn: A }), c('padDown', { btn: A }), c('padUp', { btn: A }), c('padAny', {})]);
    r.step(1, pad({ index: 0, down: ['A'] })).step(2);
    expect(counts(r, 4)).toEqual([1, 3, 0, 1]);
    r.step(1, pad({ index: 0, down: [] })).step(1);
    expect(counts(r, 4)).toEqual([1, 3, 1, 1]);
  });

  it('sticks: the dead zone rests and rescales, the angle and the ramp follow the stick', () => {
    const r = new Runner({ ...project({}), padDz: 20 });
    const v = (k: string) => r.rs.world ? (r.rs.world as J).systemValue('Pad', k) : NaN;
    r.step(1, pad({ index: 0, lx: 0.15 }));
    expect(v('LX')).toBe(0);
    r.step(1, pad({ index: 0, lx: 0.6 }));
    expect(v('LX')).toBeCloseTo(0.5, 6); // (0.6 − 0.2) / 0.8
    r.step(1, pad({ index: 0, lx: 0, ly: -1 }));
    expect(v('LAngle')).toBeCloseTo(-90, 6);
    expect(v('LRamp')).toBeLessThan(0.1);
    r.step(30);
    expect(v('LRamp')).toBe(1);
    expect([v('Connected'), v('Players'), r.rs.world ? (r.rs.world as J).systemValue('Pad2', 'Connected') : -1]).toEqual([1, 1, 0]);
  });

  it('with several pads each pad is a player; a pad that comes back gets its old slot', () => {
    const r = counting([c('padConn', { player: 2 }), c('padDisc', { player: 2 }), c('padReconn', { player: 2 }), c('padHit', { btn: A, player: 2 })], { padMulti: true });
    r.step(1, pad([{ index: 0, id: 'uno' }, { index: 1, id: 'dos', down: ['A'] }]));
    expect(counts(r, 4)).toEqual([1, 0, 0, 1]);
    r.step(1, pad({ index: 1, gone: true }));
    r.step(1, pad({ index: 3, id: 'dos' }));
    expect(counts(r, 4)).toEqual([1, 1, 1, 1]);
  });

  it('with one pad every pad drives player 1 and the maximum of players is kept', () => {
    const r = counting([c('padHit', { btn: A, player: 1 }), c('padOn', { player: 2 }), c('padCount', { op: 0, value: '1' })]);
    r.step(1, pad([{ index: 0 }, { index: 1, down: ['A'] }]));
    expect(counts(r, 3)).toEqual([1, 0, 1]);
    const m = counting([c('padOn', { player: 2 })], { padMulti: true, padMax: 1 });
    m.step(1, pad([{ index: 0 }, { index: 1 }]));
    expect(counts(m, 1)).toEqual([0]);
  });

  it('a flick is one tick; a slow push is no flick', () => {
    const r = counting([c('padFlick', { stick: 0, dir: 2 })]);
    r.step(1, pad({ index: 0, lx: 1 })).step(5);
    expect(counts(r, 1)).toEqual([1]);
    r.step(1, pad({ index: 0, lx: 0 }));
    for (const x of [0.3, 0.5, 0.7, 0.8, 0.85, 0.9, 1]) r.step(3, pad({ index: 0, lx: x }));
    expect(counts(r, 1)).toEqual([1]);
  });

  it('rumble goes to connected players only, and bad numbers are clamped', () => {
    const r = new Runner(project({ events: [ev([c('padHit', { btn: A, player: 0 })], [a('padRumble', { strong: '5', weak: '-1', sec: '0.2', player: 0 })])] }));
    r.step(1, pad({ index: 0, down: ['A'] }));
    expect(takeRumbles(r.rs)).toEqual([{ player: 1, strong: 1, weak: 0, seconds: 0.2, hold: false }]);
    expect(takeRumbles(r.rs)).toEqual([]);
  });

  it('rumble goes to the player\'s own pad with several players, to every pad with one', () => {
    const multi = new Runner({ ...project({}), padMulti: true });
    multi.step(1, pad([{ index: 3, id: 'uno' }, { index: 5, id: 'dos' }]));
    multi.step(1, pad({ index: 3, gone: true })); // player 1 leaves; player 2 keeps device 5
    expect([devicesOf(multi.rs, 1), devicesOf(multi.rs, 2)]).toEqual([[], [5]]);
    const single = new Runner(project({}));
    single.step(1, pad([{ index: 0 }, { index: 2 }]));
    expect(devicesOf(single.rs, 1)).toEqual([0, 2]);
  });

  it('an empty slot reads 0 everywhere, and so does an unplugged pad', () => {
    const r = new Runner({ ...project({}), padMulti: true });
    r.step(1, pad({ index: 0, lx: 1, rt: 1 }));
    const read = (obj: string) => ['LX', 'RT', 'LMag', 'Connected'].map((k) => (r.rs.world as J).systemValue(obj, k));
    expect([read('Pad'), read('Pad3')]).toEqual([[1, 1, 1, 1], [0, 0, 0, 0]]);
    r.step(1, pad({ index: 0, gone: true }));
    expect(read('Pad')).toEqual([0, 0, 0, 0]);
  });
});

const touch = (...entries: J[]) => ({ touch: entries });
const STICK = { x: 250, y: 830 };

describe('touch controls', () => {
  it('a button press, hold and release; a quick lift is a tap and two quick taps a double tap', () => {
    const r = counting([c('tcPress', { btn: 'A' }), c('tcHold', { btn: 'A' }), c('tcRelease', { btn: 'A' }), c('tcTap', { btn: 'A' }), c('tcDouble', { btn: 'A' })]);
    r.step(1, touch({ id: 1, x: 1730, y: 870 })).step(2);
    r.step(1, touch({ id: 1, up: true }));
    expect(counts(r, 5)).toEqual([1, 3, 1, 1, 0]);
    r.step(3, touch({ id: 2, x: 1735, y: 875 }));
    r.step(1, touch({ id: 2, up: true }));
    expect(counts(r, 5)).toEqual([2, 6, 2, 2, 1]);
  });

  it('the stick follows the finger, capped at its ring; direction conditions read it', () => {
    const r = counting([c('tcStick', { dir: 2, min: '0.3' }), c('tcStick', { dir: 1 })]);
    r.step(1, touch({ id: 1, ...STICK })).step(1, touch({ id: 1, x: STICK.x + 75, y: STICK.y }));
    const w = r.rs.world as J;
    expect(w.systemValue('Touch', 'StickX')).toBeCloseTo(0.5, 6);
    r.step(1, touch({ id: 1, x: STICK.x + 900, y: STICK.y }));
    expect((r.rs.world as J).systemValue('Touch', 'StickX')).toBe(1);
    expect(counts(r, 2)).toEqual([2, 0]);
    r.step(1, touch({ id: 1, up: true }));
    expect((r.rs.world as J).systemValue('Touch', 'StickX')).toBe(0);
  });

  it('swipes and taps off the controls, long presses once, and the device is known to be touch', () => {
    const r = counting([c('tcSwipe', { dir: 4 }), c('tcTap', { btn: '' }), c('tcLong', { btn: 'B', sec: '0.5' }), c('isTouch', {})]);
    expect(counts(r, 4)).toEqual([0, 0, 0, 0]);
    r.step(1, touch({ id: 5, x: 900, y: 200 })).step(2, touch({ id: 5, x: 900, y: 500 })).step(1, touch({ id: 5, up: true }));
    r.step(1, touch({ id: 6, x: 900, y: 200 })).step(1, touch({ id: 6, up: true }));
    r.step(60, touch({ id: 7, x: 1530, y: 950 }));
    expect(counts(r, 4).slice(0, 3)).toEqual([1, 1, 1]);
  });

  it('hidden controls take no touches; a missing button is reported, not thrown out of the frame', () => {
    const r = counting([c('tcPress', { btn: 'A' }), c('tcTap', { btn: '' })], {}, [
      ev([c('start')], [a('tcVibrate', { ms: '99999' }), a('touchShow', { mode: 1 }), a('tcBtnShow', { btn: 'Z', mode: 1 })]),
    ]);
    r.step(1).step(1, touch({ id: 1, x: 1730, y: 870 })).step(1, touch({ id: 1, up: true }));
    expect(counts(r, 2)).toEqual([0, 1]);
    expect(r.summary.warnings.join(' ')).toContain('botón táctil inexistente: Z');
    expect(takeVibrations(r.rs)).toEqual([5000]);
  });
});

// Tweens through the runner: every easing at its midpoint, the paired and repeating forms, the
// one-tick end condition, named control, and what happens to instances that go away.
import { describe, expect, it } from 'vitest';
import { EASE_NAMES } from '../../../src/engine/modules/tweens';
import { a, c, ev, num, obj, project, Runner } from '../runtime/fixture';

const box = () => obj(1, 'Caja', 0, 500, { ivars: [{ id: 3, name: 'vida', type: 'number', v: '10' }] });
const run = (events: unknown[], vars = [num(1, 'fin'), num(2, 'vivo')]) => new Runner(project({ objects: [box()], events, vars }));
const caja = (r: Runner) => r.live('Caja')[0];

// Eased progress at p = 0.5, worked out from each curve's usual formula.
const MIDPOINTS: [string, number][] = [
  ['Lineal', 0.5],
  ['Entrada cuadrática', 0.25], ['Salida cuadrática', 0.75], ['Entrada y salida cuadrática', 0.5],
  ['Entrada cúbica', 0.125], ['Salida cúbica', 0.875], ['Entrada y salida cúbica', 0.5],
  ['Entrada cuártica', 0.0625], ['Salida cuártica', 0.9375], ['Entrada y salida cuártica', 0.5],
  ['Entrada senoidal', 1 - Math.SQRT1_2], ['Salida senoidal', Math.SQRT1_2], ['Entrada y salida senoidal', 0.5],
  ['Entrada exponencial', 0.03125], ['Salida exponencial', 0.96875], ['Entrada y salida exponencial', 0.5],
  ['Entrada circular', 1 - Math.sqrt(0.75)], ['Salida circular', Math.sqrt(0.75)], ['Entrada y salida circular', 0.5],
  ['Entrada con retroceso', -0.0876975], ['Salida con rebase', 1.0876975], ['Entrada y salida con rebase', 0.5],
  ['Entrada elástica', -0.015625], ['Salida elástica', 1.015625], ['Entrada y salida elástica', 0.5],
  ['Entrada con rebote', 0.234375], ['Salida con rebote', 0.765625], ['Entrada y salida con rebote', 0.5],
];

describe('easing curves', () => {
  it('offers exactly the tabled curves', () => {
    expect(EASE_NAMES).toEqual(MIDPOINTS.map(([n]) => n));
  });

  it.each(MIDPOINTS.map(([n, v], i) => [n, i, v] as const))('%s is at its midpoint value half way, and at the target at the end', (_n, idx, mid) => {
    const r = run([ev([c('start')], [a('tweenProp', { prop: 0, to: '1000', dur: '1', ease: idx }, 1)])]);
    r.step(30);
    expect(caja(r).x).toBeCloseTo(1000 * mid, 1);
    r.step(30);
    expect(caja(r).x).toBe(1000);
  });

  it('reads the curve by name too (Spanish or the usual English names)', () => {
    const r = run([ev([c('start')], [
      a('tweenProp', { prop: 0, to: '1000', dur: '1', ease: 'easeInQuad' }, 1),
      a('tweenProp', { prop: 1, to: '1000', dur: '1', ease: 'salida cúbica' }, 1),
    ])]);
    r.step(30);
    expect(caja(r).x).toBeCloseTo(250, 1);
    expect(caja(r).y).toBeCloseTo(500 + 500 * 0.875, 1);
  });
});

describe('tween forms', () => {
  it.each([
    ['angle', { prop: 4, to: '90' }, (i: any) => i.rot, 45],
    ['opacity from the default 100', { prop: 5, to: '0' }, (i: any) => i.op, 50],
    ['width', { prop: 2, to: '300' }, (i: any) => i.w, 200],
    ['instance variable', { prop: 6, ivar: 3, to: '30' }, (i: any) => i.iv.vida, 20],
    ['expression target', { prop: 0, to: '=Self.X + 400' }, (i: any) => i.x, 200],
  ])('moves the %s half way in half the time', (_n, p, read, half) => {
    const r = run([ev([c('start')], [a('tweenProp', { ...p, dur: '1', ease: 0 }, 1)])]);
    r.step(30);
    expect(read(caja(r))).toBeCloseTo(half, 3);
  });

  it('eases position and scale as pairs, and a zero duration lands at once', () => {
    const r = run([ev([c('start')], [
      a('tweenTwo', { pair: 0, a: '200', b: '700', dur: '2', ease: 0 }, 1),
      a('tweenTwo', { pair: 2, a: '2', b: '3', dur: '0' }, 1),
    ])]);
    r.step(60);
    expect(caja(r)).toMatchObject({ w: 200, h: 300 });
    expect(caja(r).x).toBeCloseTo(100, 6);
    expect(caja(r).y).toBeCloseTo(600, 6);
  });

  it('fires the end condition once, on the tick after the end, while "in progress" held before', () => {
    const r = run([
      ev([c('start')], [a('tweenProp', { prop: 0, to: '100', dur: '0.5', name: 'ida' }, 1)]),
      ev([c('tweenDone', { name: 'ida' }, 1)], [a('addVar', { var: 1, value: '=tickcount' })]),
      ev([c('tweenPlaying', { name: 'IDA' }, 1)], [a('addVar', { var: 2, value: '1' })]),
      ev([c('tweenDone', { name: 'otra' }, 1)], [a('addVar', { var: 1, value: '1000' })]),
    ]);
    r.step(90);
    expect(r.g('vivo')).toBe(30);
    expect(r.g('fin')).toBe(30); // ticks are counted from 0: the 31st tick
  });

  it('repeats, ping-pongs, and a new tween on the same property replaces the old one', () => {
    const loop = run([ev([c('start')], [a('tweenProp', { prop: 0, to: '100', dur: '1', rep: 1 }, 1)])]);
    loop.step(90);
    expect(caja(loop).x).toBeCloseTo(50, 3);
    const pingpong = run([ev([c('start')], [a('tweenProp', { prop: 0, to: '100', dur: '1', rep: 2 }, 1)])]);
    pingpong.step(90);
    expect(caja(pingpong).x).toBeCloseTo(50, 3);
    pingpong.step(30);
    expect(caja(pingpong).x).toBeCloseTo(0, 3);
    const replaced = run([
      ev([c('start')], [a('tweenProp', { prop: 0, to: '1000', dur: '1' }, 1)]),
      ev([c('after', { sec: '0.25' })], [a('tweenProp', { prop: 0, to: '0', dur: '0.25' }, 1)]),
    ]);
    replaced.step(60);
    expect(caja(replaced).x).toBe(0);
  });

  it('pauses, resumes and stops by name, leaving other tweens alone', () => {
    const r = run([
      ev([c('start')], [
        a('tweenProp', { prop: 0, to: '600', dur: '1', name: 'a' }, 1),
        a('tweenProp', { prop: 1, to: '1100', dur: '1', name: 'b' }, 1),
      ]),
      ev([c('after', { sec: '0.25' })], [a('tweenPause', { name: 'a' }, 1)]),
      ev([c('after', { sec: '0.75' })], [a('tweenResume', { name: 'a' }, 1), a('tweenStop', { name: 'b' }, 1)]),
    ]);
    r.step(30);
    expect(caja(r).x).toBeCloseTo(140, 6); // the pause came before the step of the 15th tick
    expect(caja(r).y).toBeCloseTo(800, 0);
    r.step(30);
    const y = caja(r).y;
    expect(y).toBeGreaterThan(900);
    r.step(20);
    expect(caja(r).x).toBeCloseTo(500, -1); // about half a second of pause
    expect(caja(r).y).toBe(y);
  });

  it('holds the tween of an object in hit-stop and forgets destroyed instances without a warning', () => {
    const r = run([
      ev([c('start')], [a('tweenProp', { prop: 0, to: '600', dur: '1' }, 1), a('hitstopObj', { sec: '0.5' }, 1)]),
      ev([c('after', { sec: '1.2' })], [a('destroy', {}, 1)]),
    ]);
    r.step(60);
    expect(caja(r).x).toBeCloseTo(300, 6); // held on ticks 1–30
    r.step(30);
    expect(r.live('Caja')).toHaveLength(0);
    expect(r.summary.warnings).toEqual([]);
  });
});

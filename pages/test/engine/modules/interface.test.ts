// Interface objects, frame markers and layout transitions through the runner.
import { describe, expect, it } from 'vitest';
import { catalogue } from '../../../src/engine/modules';
import { a, c, ev, num, obj, project, Runner, type J } from '../runtime/fixture';

const vars = ['pulsa', 'mantiene', 'encima', 'activos', 'visibles', 'marca'].map((n, i) => num(i + 1, n));
const add = (id: number) => a('addVar', { var: id, value: '1' });
const button = (extra: J = {}) => obj(1, 'Boton', 960, 540, { type: 'button', w: 300, h: 90, text: 'Jugar', ...extra });

function recordDraw(r: Runner, inst: J): unknown[][] {
  const calls: unknown[][] = [];
  const surface = new Proxy({} as J, {
    get: (t, k) => (k in t ? t[k] : (...args: unknown[]) => calls.push([k, ...args])),
    set: (t, k, v) => ((t[k] = v), true),
  });
  catalogue.drawers.get(inst.type)!(surface, inst, 1, { x: 960, y: 540, hw: 960, hh: 540 }, r.rs);
  return calls;
}

describe('interface objects', () => {
  const watch = [
    ev([c('uiPressed', {}, 1)], [add(1)]),
    ev([c('uiDown', {}, 1)], [add(2)]),
    ev([c('uiHover', {}, 1)], [add(3)]),
    ev([c('uiEnabled', {}, 1)], [add(4)]),
    ev([c('uiShown', {}, 1)], [add(5)]),
  ];

  it('is hovered, pressed once and held with the pointer', () => {
    const r = new Runner(project({ objects: [button()], vars, events: watch }));
    r.step(1, { mouse: { x: 100, y: 100 } });
    r.step(1, { mouse: { x: 960, y: 540 } }).step(1, { mdown: [0] }).step(2).step(1, { mup: [0] }).step(1);
    expect(r.summary.vars).toMatchObject({ pulsa: 1, mantiene: 3, encima: 6, activos: 7, visibles: 7 });
  });

  it('ignores the pointer while disabled or hidden, and takes new texts with expressions', () => {
    const r = new Runner(project({
      objects: [button()], vars,
      events: [ev([c('start')], [a('uiEnable', { on: 0 }, 1), a('uiText', { text: 'Vidas: {2 + 1}' }, 1)]), ...watch],
    }));
    r.step(1, { mouse: { x: 960, y: 540 } }).step(1, { mdown: [0] }).step(1, { mup: [0] });
    expect(r.summary.vars).toMatchObject({ pulsa: 0, mantiene: 0, activos: 0, visibles: 3 });
    const b = r.live('Boton')[0];
    expect(recordDraw(r, b)).toContainEqual(['fillText', 'Vidas: 3', 0, 0, 280]);
    const hidden = new Runner(project({ objects: [button()], vars, events: [ev([c('start')], [a('uiShow', { show: 0 }, 1)]), ...watch] }));
    hidden.step(1, { mouse: { x: 960, y: 540 } }).step(1, { mdown: [0] });
    expect(hidden.summary.vars).toMatchObject({ pulsa: 0, encima: 0, visibles: 0, activos: 2 });
  });

  it('draws text boxes and bars at their values', () => {
    const r = new Runner(project({ objects: [
      obj(1, 'Caja', 500, 500, { type: 'textbox', w: 520, h: 170, text: 'a\nb' }),
      obj(2, 'Barra', 500, 800, { type: 'bar', w: 500, h: 40, bval: 25, bmax: 100 }),
    ] }));
    r.step(1);
    const [box, bar] = [r.live('Caja')[0], r.live('Barra')[0]];
    expect(recordDraw(r, box).filter((x) => x[0] === 'fillText').map((x) => x.slice(1, 4))).toEqual([['a', -240, -65], ['b', -240, -65 + 32 * 1.2]]);
    expect(recordDraw(r, bar)).toContainEqual(['fillRect', -250, -20, 125, 40]);
  });
});

describe('frame markers', () => {
  const frames = [{ id: 1 }, { id: 2, mk: 'golpe' }, { id: 3 }, { id: 4, mk: 'paso' }];
  it.each([
    ['golpe', 4],
    ['', 8],
    ['nada', 0],
  ])('"%s" fires once each time the animation reaches such a frame', (mark, times) => {
    const r = new Runner(project({
      objects: [obj(1, 'Heroe', 100, 100, { anims: [{ id: 1, name: 'a', fps: 4, loop: true, frames }], cur: 1 })], vars,
      events: [ev([c('fmMark', { mark }, 1)], [add(6)])],
    }));
    r.step(240); // 4 s at 4 frames per second: the loop passes each marked frame 4 times
    expect(r.g('marca')).toBe(times);
  });
});

describe('layout transitions', () => {
  const twoLayouts = (sec: string, target: J = 5) => {
    const p = project({
      vars, objects: [obj(1, 'Heroe', 100, 100)],
      events: [ev([c('start')], [a('gotoT', { layout: target, sec })]), ev([c('tick')], [a('move', { vx: '60', vy: '0' }, 1)])],
    });
    p.layouts.push({ id: 5, name: 'Segundo', w: 1920, h: 1080, sheet: null, layers: [{ id: 10, name: 'L', vis: true }], objects: [] });
    return new Runner(p);
  };

  it('freezes the game while the view fades out, changes layout, then fades in', () => {
    const r = twoLayouts('1');
    r.step(20);
    expect(r.summary.layout).toBe('Layout 1');
    expect(r.live('Heroe')[0].x).toBeCloseTo(101, 6); // moved only on the first tick
    r.step(15);
    expect(r.summary.layout).toBe('Segundo');
    r.step(40);
    const calls: unknown[][] = [];
    const surface = new Proxy({} as J, { get: (t, k) => (k in t ? t[k] : (...x: unknown[]) => calls.push([k, ...x])), set: (t, k, v) => ((t[k] = v), true) });
    for (const d of catalogue.overlays) d(surface, r.rs);
    expect(calls).toEqual([]); // the fade-in is over: nothing covers the view
  });

  it('changes at once with no duration, by name too, and reports a missing layout once', () => {
    const r = twoLayouts('0', 'segundo');
    r.step(2);
    expect(r.summary.layout).toBe('Segundo');
    const bad = twoLayouts('1', 99);
    bad.step(5);
    expect(bad.summary.warnings.filter((m) => m.includes('evento 1: error'))).toEqual(['⚠ evento 1: error: el layout ya no existe']);
    expect(bad.summary.layout).toBe('Layout 1');
  });
});

// Conditions and actions of the catalogue, each checked through a small headless run.
import { describe, expect, it } from 'vitest';
import { catalogue } from '../../../src/engine/modules';
import { byCategory as groupBy } from '../../../src/engine/runtime/catalogue_build';

const definitions = catalogue.definitions;
const byCategory = (conditions: boolean) => groupBy(catalogue, conditions);
import { Runner, a, c, ev, num, obj, project, type J } from './fixture';

const V = (name: string, v = '0', type = 'number') => ({ id: 0, name, type, v });
function vars(...list: J[]): J[] {
  return list.map((x, i) => ({ ...x, id: i + 1 }));
}

describe('catalogue scenarios', () => {
  const objects = [obj(1, 'A', 100, 100, { ivars: [{ id: 7, name: 'hp', type: 'number', v: '3' }] }), obj(2, 'A', 300, 100, { tp: 1 }), obj(3, 'A', 900, 100, { tp: 1 })];
  const cases: { name: string; events: J[]; ticks: number; vars?: J[]; data?: J[]; expect: Record<string, unknown> }[] = [
    {
      name: '"Pasados X segundos" fires once when the clock reaches X',
      vars: vars(V('n')), ticks: 200,
      events: [ev([c('after', { sec: '1' })], [a('addVar', { var: 1, value: '=tickcount' })])],
      expect: { n: 59 },
    },
    {
      name: 'a named timer runs, then is done once',
      vars: vars(V('run'), V('done')), ticks: 100,
      events: [
        ev([c('start')], [a('startTimer', { name: 't', sec: '0.5' })]),
        ev([c('timerRun', { name: 't' })], [a('addVar', { var: 1, value: '1' })]),
        ev([c('timerDone', { name: 't' })], [a('addVar', { var: 2, value: '1' })]),
      ],
      expect: { run: 30, done: 1 }, // ticks 1–30: the clock is below 31/60
    },
    {
      name: '"Para cada instancia" runs the body per instance with the loop index',
      vars: vars(V('sum'), V('idx')), ticks: 1,
      events: [ev([c('forEachObj', {}, 1)], [a('addVar', { var: 1, value: '=A.X' }), a('addVar', { var: 2, value: '=loopindex' })])],
      expect: { sum: 1300, idx: 3 },
    },
    {
      name: 'for-each over an array and a dictionary, with their current element',
      vars: vars(V('s', '', 'text')), ticks: 1,
      data: [{ id: 20, name: 'Lista', kind: 'array', w: 2, h: 2, d: [1, 2, 3, 4] }, { id: 21, name: 'Dic', kind: 'dict', e: [['a', 'x'], ['b', 'y']] }],
      events: [
        ev([c('forEachArr', { data: 20 })], [a('addVar', { var: 1, value: '=Lista.CurValue & ","' })]),
        ev([c('forEachDic', { data: 21 })], [a('addVar', { var: 1, value: '=Dic.CurKey & Dic.CurValue' })]),
      ],
      expect: { s: '1,2,3,4,axby' },
    },
    {
      name: 'array and dictionary actions',
      vars: vars(V('s', '', 'text'), V('n')), ticks: 1,
      data: [{ id: 20, name: 'Lista', kind: 'array', w: 0, h: 1, d: [] }, { id: 21, name: 'Dic', kind: 'dict', e: [] }],
      events: [ev([], [
        a('arrPush', { data: 20, value: '3' }), a('arrPush', { data: 20, value: '1' }), a('arrInsert', { data: 20, idx: '0', value: 'z' }),
        a('arrRemove', { data: 20, idx: '0' }), a('arrPush', { data: 20, value: '2' }), a('arrSort', { data: 20, desc: 0 }),
        a('dicSet', { data: 21, key: 'k', value: '5' }), a('dicAdd', { data: 21, key: 'k', value: '2' }),
        a('setVar', { var: 1, value: '=Lista.Join("-")' }), a('setVar', { var: 2, value: '=Dic.Get("k") + Lista.Count' }),
      ])],
      expect: { s: '1-2-3', n: 10 },
    },
    {
      name: 'instance variables: compare, set and add per instance',
      vars: vars(V('n')), ticks: 1,
      events: [
        ev([c('pickIdx', { idx: '1' }, 1)], [a('addIV', { ivar: 7, value: '=Self.X' }, 1)]),
        ev([c('cmpIV', { ivar: 7, op: '>', value: '100' }, 1)], [a('setVar', { var: 1, value: '=A.hp' })]),
      ],
      expect: { n: 303 },
    },
    {
      name: 'picking: nearest, radius, UID, largest variable, count',
      vars: vars(V('near'), V('radius'), V('uid'), V('count')), ticks: 1,
      events: [
        ev([c('pickNearXY', { x: '850', y: '0', far: 0 }, 1)], [a('setVar', { var: 1, value: '=A.X' })]),
        ev([c('pickRadiusXY', { x: '200', y: '100', radius: '150' }, 1)], [a('setVar', { var: 2, value: '=A.PickedCount' })]),
        ev([c('pickUID', { uid: '2' }, 1)], [a('setVar', { var: 3, value: '=A.X' })]),
        ev([c('cmpCount', { mode: 0, op: '≥', value: '3' }, 1)], [a('setVar', { var: 4, value: '=A.Count' })]),
      ],
      expect: { near: 900, radius: 2, uid: 300, count: 3 },
    },
    {
      name: 'groups switched on and off by actions',
      vars: vars(V('n')), ticks: 3,
      events: [
        { grp: 1, gid: 50, name: 'G', act: false, conds: [], acts: [], subs: [ev([], [a('addVar', { var: 1, value: '1' })])] },
        ev([c('start')], [a('grpOn', { grp: 50 })]),
        ev([c('grpActive', { grp: 50 }), c('cmpVar', { var: 1, op: '≥', value: '2' })], [a('grpOff', { grp: 50 })]),
      ],
      expect: { n: 2 },
    },
    {
      name: 'while paused only pause-aware events run; "Al pausar" and "Al reanudar" fire once',
      vars: vars(V('normal'), V('paused'), V('onp'), V('onr'), V('grp')), ticks: 10,
      events: [
        ev([], [a('addVar', { var: 1, value: '1' })]),
        ev([c('cmpExpr', { a: '=tickcount', op: '=', b: '2' })], [a('pause')]), // end of the third tick
        ev([c('isPaused')], [a('addVar', { var: 2, value: '1' })], [ev([c('cmpVar', { var: 2, op: '≥', value: '4' })], [a('resume')])]),
        ev([c('onPause')], [a('addVar', { var: 3, value: '1' })]),
        ev([c('onResume')], [a('addVar', { var: 4, value: '1' })]),
        { grp: 1, gid: 60, name: 'Menú', conds: [], acts: [], subs: [ev([c('isPaused')], [a('addVar', { var: 5, value: '1' })]), ev([], [a('addVar', { var: 5, value: '100' })])] },
      ],
      expect: { normal: 6, paused: 4, onp: 1, onr: 1, grp: 604 },
    },
    {
      name: '"Con probabilidad" 0 and 100 %, "por segundo" 100 %',
      vars: vars(V('never'), V('always'), V('ps')), ticks: 10,
      events: [
        ev([c('chance', { pct: '0' })], [a('addVar', { var: 1, value: '1' })]),
        ev([c('chance', { pct: '100' })], [a('addVar', { var: 2, value: '1' })]),
        ev([c('chancePS', { pct: '100' })], [a('addVar', { var: 3, value: '1' })]),
      ],
      expect: { never: 0, always: 10, ps: 10 },
    },
    {
      name: 'variables of each type: toggle, text append, bool set, random within bounds',
      vars: vars(V('b', 'false', 'bool'), V('t', 'a', 'text'), V('r')), ticks: 1,
      events: [ev([], [a('toggleVar', { var: 1 }), a('addVar', { var: 2, value: 'zz' }), a('randVar', { var: 3, min: '5', max: '5' })])],
      expect: { b: true, t: 'azz', r: 5 },
    },
    {
      name: 'layer opacity fades over the given seconds, also while paused; without a time it is set at once',
      vars: vars(V('mid'), V('end'), V('now')), ticks: 80,
      events: [
        ev([c('start')], [a('layerOp', { lay: 10, op: '0', fade: '1' }), a('pause')]),
        ev([c('isPaused'), c('cmpExpr', { a: '=tickcount', op: '=', b: '30' })], [a('setVar', { var: 1, value: '1' })], [ev([c('layerOpIs', { lay: 10, op: '=', value: '50' })], [a('setVar', { var: 1, value: '2' })])]),
        ev([c('isPaused'), c('layerOpIs', { lay: 10, op: '=', value: '0' })], [a('setVar', { var: 2, value: '=tickcount' }), a('layerOp', { lay: 10, op: '40' })]),
        ev([c('isPaused'), c('layerOpIs', { lay: 10, op: '=', value: '40' })], [a('setVar', { var: 3, value: '1' })]),
      ],
      expect: { mid: 2, end: 60, now: 1 },
    },
  ];

  it.each(cases)('$name', ({ events, ticks, vars: vs, data, expect: want }) => {
    const r = new Runner(project({ objects, events, vars: vs ?? [], data })).step(ticks);
    const got = Object.fromEntries(Object.keys(want).map((k) => [k, r.g(k)]));
    expect(got).toEqual(want);
    expect(r.game.warnings).toEqual([]);
  });

  it('"Scroll to" follows the first instance with the behaviour, clamped to the layout', () => {
    const p = project({ objects: [obj(1, 'Cam', 100, 100, { bhv: [{ id: 9, t: 'scroll', on: true, p: { smooth: 0 } }] })], events: [ev([c('keyDown', { key: 'KeyD' })], [a('setPos', { x: '2500', y: '1500' }, 1)])] });
    p.layouts[0].w = 4000;
    p.layouts[0].h = 3000;
    const r = new Runner(p).step();
    expect([r.rs.camera.x, r.rs.camera.y]).toEqual([960, 540]);
    r.step(1, { down: ['KeyD'] });
    expect([r.rs.camera.x, r.rs.camera.y]).toEqual([2500, 1500]);
  });

  it('switching the "Scroll to" behaviour off stops the camera; on again, it follows', () => {
    const p = project({
      objects: [obj(1, 'Cam', 1500, 1200, { bhv: [{ id: 9, t: 'scroll', on: true, p: { smooth: 0 } }] })],
      events: [
        ev([c('keyHit', { key: 'KeyO' })], [a('bhvOff', { bhv: 9 }, 1), a('setPos', { x: '2500', y: '1500' }, 1)]),
        ev([c('keyHit', { key: 'KeyI' })], [a('bhvOn', { bhv: 'scroll' }, 1)]),
      ],
    });
    p.layouts[0].w = 4000;
    p.layouts[0].h = 3000;
    const r = new Runner(p).step().step(1, { down: ['KeyO'] });
    expect([r.rs.camera.x, r.rs.camera.y]).toEqual([1500, 1200]);
    r.step(1, { down: ['KeyI'] });
    expect([r.rs.camera.x, r.rs.camera.y]).toEqual([2500, 1500]);
  });

  it('"Scroll to" places the camera the whole way once; a new target later is approached smoothly', () => {
    const scroll = { id: 9, t: 'scroll', on: true, p: { smooth: 0.5 } };
    const p = project({
      objects: [obj(1, 'Cam', 1500, 1200, { bhv: [scroll] }), obj(2, 'Cam2', 3000, 1200, { bhv: [{ ...scroll, id: 10 }] })],
      events: [ev([c('keyHit', { key: 'KeyX' })], [a('destroy', {}, 1)])],
    });
    p.layouts[0].w = 4000;
    p.layouts[0].h = 3000;
    const r = new Runner(p).step();
    expect([r.rs.camera.x, r.rs.camera.y]).toEqual([1500, 1200]);
    r.step(1, { down: ['KeyX'] });
    // s^(dt·60) = 0.5 per frame at 60 fps: half of the way to the new target.
    expect([r.rs.camera.x, r.rs.camera.y]).toEqual([2250, 1200]);
  });
  it('a pause request records how the audio should behave while paused', () => {
    const p = project({ events: [ev([c('start')], [a('pause', { audio: 2, fade: '1.5', trk: 4 })]), ev([c('isPaused'), c('keyHit', { key: 'KeyP' })], [a('togglePause')]), ev([c('notPaused'), c('keyHit', { key: 'KeyP' })], [a('togglePause')])] });
    const r = new Runner(p).step(2);
    expect([r.rs.paused, r.rs.pauseAudio]).toEqual([true, { mode: 'mute', duck: 30, fade: 1.5, except: 4 }]);
    r.step(1, { down: ['KeyP'] }).step(1, { up: ['KeyP'] });
    expect(r.rs.paused).toBe(false);
    r.step(1, { down: ['KeyP'] });
    expect([r.rs.paused, r.rs.pauseAudio]).toEqual([true, { mode: 'duck', duck: 30, fade: 0.3, except: null }]);
  });
});

describe('frame loop', () => {
  it.each([
    [0, 0, 0], [30, 0, 30], [0, 45, 45], [60, 30, 30], [24, 30, 24], [-5, 30, 30],
  ])('project fps %s with light-mode fps %s caps at %s', async (projectFps, lightFps, cap) => {
    const { frameCap } = await import('../../../src/engine/runtime/step');
    expect(frameCap(projectFps, lightFps)).toBe(cap);
  });

  it('with a cap, frames arriving sooner than 1000 / cap − 1 ms after the last one are skipped', async () => {
    const { skipFrame } = await import('../../../src/engine/runtime/step');
    expect([skipFrame(10, -1, 30), skipFrame(40, 10, 30), skipFrame(42.4, 10, 30), skipFrame(10.5, 10, 0)]).toEqual([false, true, false, false]);
  });

  it('sprites on a disabled layer keep their animation time; others advance', () => {
    const p = project({
      layers: [{ id: 10, name: 'L0', vis: true }, { id: 11, name: 'L1', vis: true }],
      objects: [obj(1, 'A', 0, 0), obj(2, 'B', 0, 0, { layer: 11 })],
      events: [ev([c('start')], [a('layerEn', { lay: 11, on: 0 })])],
    });
    const r = new Runner(p).step(31);
    expect([r.live('A')[0]._at, r.live('B')[0]._at].map((t) => Math.round(t * 60))).toEqual([31, 1]);
  });
});

describe('pointer', () => {
  // Camera centre (1000, 800), base (960, 540); the pointer 100 px right of the view centre.
  it.each([
    ['no effects', {}, undefined, [1100, 800]],
    ['zoomed in ×2', { zoom: 2 }, undefined, [1050, 800]],
    ['turned 90°', { rot: 90 }, undefined, [1000, 700]],
    ['shaken 40 px right', { shakeX: 40 }, undefined, [1060, 800]],
    ['on a half-parallax layer', {}, { px: 50, py: 50 }, [1080, 670]],
    ['on a layer fixed to the screen, whatever the effects', { zoom: 3, rot: 45 }, { px: 0, py: 0 }, [1060, 540]],
  ])('%s', async (_name, fx, layer, want) => {
    const { viewToLayer } = await import('../../../src/engine/runtime/pointer');
    const r = new Runner(project({}));
    Object.assign(r.rs.camera, { x: 1000, y: 800, bx: 960, by: 540 }, fx);
    const p = viewToLayer(r.rs, 1060, 540, layer ? { ...r.rs.layers[0], ...layer } : undefined);
    expect([p.x, p.y].map((v) => Math.round(v * 1000) / 1000)).toEqual(want);
  });

  it('Mouse.X follows the camera effects; clicks hit what is drawn under the pointer', () => {
    const p = project({ objects: [obj(1, 'Boton', 1110, 540, { w: 20, h: 20 })], vars: [num(1, 'mx'), num(2, 'hit')], events: [ev([], [a('setVar', { var: 1, value: '=Mouse.X' })]), ev([c('click', {}, 1)], [a('setVar', { var: 2, value: '1' })])] });
    const r = new Runner(p);
    r.rs.camera.zoom = 0.5;
    r.step(1, { mouse: { x: 1035, y: 540 }, mdown: [0] });
    expect([r.g('mx'), r.g('hit')]).toEqual([1110, 1]);
  });
});

describe('registry', () => {
  it('gives every entry a Spanish label, a known category and parameters with keys', () => {
    for (const d of definitions.values()) {
      expect(d.l.length, d.id).toBeGreaterThan(3);
      for (const p of d.ps) expect(p.k && p.l, `${d.id}.${p.k}`).toBeTruthy();
    }
    const conds = byCategory(true);
    expect(conds.get('Selección de instancias')!.map((d) => d.id)).toContain('pickNearObj');
    expect(byCategory(false).get('Variables')!.map((d) => d.id)).toContain('setVar');
  });
});

describe('input, templates and families', () => {
  it('mouse clicks pick the instances under the pointer; typed sequences match once', () => {
    const p = project({
      objects: [obj(1, 'Boton', 960, 540), obj(2, 'Boton', 200, 200, { tp: 1 })],
      vars: vars(V('clicked'), V('hover'), V('typed'), V('wheel')),
      events: [
        ev([c('click', {}, 1)], [a('setVar', { var: 1, value: '=Boton.X' })]),
        ev([c('hover', {}, 1)], [a('setVar', { var: 2, value: '=Boton.PickedCount' })]),
        ev([c('typed', { seq: 'idkfa', interval: '0' })], [a('addVar', { var: 3, value: '1' })]),
        ev([c('wheelUp')], [a('setVar', { var: 4, value: '=Mouse.Wheel' })]),
      ],
    });
    const r = new Runner(p).step(1, { mouse: { x: 970, y: 530 }, mdown: [0] });
    expect([r.g('clicked'), r.g('hover')]).toEqual([960, 1]);
    for (const k of ['KeyI', 'KeyD', 'KeyK', 'KeyF', 'KeyA']) r.step(1, { down: [k] }).step(1, { up: [k] });
    r.step(1, { wheel: -2 }).step(3);
    expect([r.g('typed'), r.g('wheel')]).toEqual([1, -2]);
  });

  it('templates are not in the scene at start but are the source for "Crear objeto"; families pick their members', () => {
    const p = project({
      fams: [{ id: 70, name: 'Enemigos', open: true }],
      objects: [obj(1, 'Bala', 0, 0, { ptpl: true, w: 8, h: 8 }), obj(2, 'Orco', 10, 10, { fam: 70 }), obj(3, 'Troll', 20, 20, { fam: 70 })],
      vars: vars(V('balas'), V('enemigos')),
      events: [
        ev([c('start')], [a('setVar', { var: 1, value: '=Bala.Count' }), a('spawn', { obj: 1, x: '5', y: '6' }), a('addVar', { var: 1, value: '=Bala.Count * 10' })]),
        ev([c('start')], [a('spawn', { obj: 70, x: '1', y: '1' }), a('setVar', { var: 2, value: '=Enemigos.PickedCount' })]),
        ev([c('pickNearXY', { x: '0', y: '0' }, 70)], [a('setSize', { w: '1', h: '1' }, 70)]),
      ],
    });
    const r = new Runner(p).step();
    expect([r.g('balas'), r.g('enemigos')]).toEqual([10, 1]);
    const bala = r.live('Bala')[0];
    expect([bala.w, bala.x, bala.y, bala.ptpl]).toEqual([8, 5, 6, undefined]);
    expect(r.rs.instances.filter((i) => i.w === 1)).toHaveLength(1); // the nearest member of the family
    expect(r.rs.instances.filter((i) => i.fam === 70)).toHaveLength(3);
  });
});

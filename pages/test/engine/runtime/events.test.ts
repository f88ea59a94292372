// Event semantics: SOL isolation, else chains, waits, timers, OR, negation, creation, functions.
import { describe, expect, it } from 'vitest';
import { LAYER, Runner, a, c, ev, num, obj, project } from './fixture';

const enemies = () => [obj(1, 'Jugador', 500, 500), obj(2, 'Enemigo', 100, 100), obj(3, 'Enemigo', 500, 520, { tp: 2 }), obj(4, 'Enemigo', 900, 100, { tp: 2 })];

describe('picking', () => {
  it('keeps sibling events apart and lets sub-events see only what the parent picked', () => {
    const p = project({
      objects: enemies(),
      events: [
        // Sibling 1 picks the enemy with x < 200 and tags it.
        ev([c('cmpExpr', { a: '1', op: '=', b: '1' }), c('pickIdx', { idx: '0' }, 2)], [a('setPos', { x: 'Self.X', y: '1' }, 2)]),
        // Sibling 2 sees all three again.
        ev([], [a('moveBy', { dx: '0', dy: '1000' }, 2)]),
        // Parent picks the enemy touching the player; the sub-event acts only on it.
        ev([c('hits', { other: 1 }, 2)], [], [ev([], [a('setSize', { w: '7', h: '7' }, 2)])]),
      ],
    });
    const r = new Runner(p).step();
    const ys = r.live('Enemigo').map((i) => i.y);
    expect(ys).toEqual([1001, 1520, 1100]);
    expect(r.live('Enemigo').map((i) => i.w)).toEqual([100, 100, 100]);
    // Move the touching enemy back next to the player and run once more: only it shrinks.
    const r2 = new Runner(project({ objects: enemies(), events: [p.sheets[0].events[2]] })).step();
    expect(r2.live('Enemigo').map((i) => i.w)).toEqual([100, 7, 100]);
  });

  it('runs else events only after the last non-else event failed, all depending on it', () => {
    const vars = [num(1, 'b'), num(2, 'c')];
    const p = project({
      vars,
      events: [
        ev([c('cmpExpr', { a: '1', op: '=', b: '2' })], []), // A fails
        ev([c('cmpExpr', { a: '1', op: '=', b: '3' })], [a('setVar', { var: 1, value: '1' })], [], { else: true }), // B fails
        ev([c('cmpExpr', { a: '1', op: '=', b: '1' })], [a('setVar', { var: 2, value: '1' })], [], { else: true }), // C runs
      ],
    });
    const r = new Runner(p).step();
    expect([r.g('b'), r.g('c')]).toEqual([0, 1]);
    // An else right after a group or at the start of a list never runs.
    const q = project({
      vars,
      events: [
        ev([], [a('setVar', { var: 1, value: '5' })], [], { else: true }),
        { grp: 1, gid: 50, name: 'G', act: false, subs: [], conds: [], acts: [] },
        ev([], [a('setVar', { var: 2, value: '5' })], [], { else: true }),
      ],
    });
    const r2 = new Runner(q).step();
    expect([r2.g('b'), r2.g('c')]).toEqual([0, 0]);
    // Nor after an event that did not run: disabled, a function definition, or skipped by the pause.
    for (const skipped of [
      ev([c('cmpExpr', { a: '1', op: '=', b: '2' })], [], [], { enabled: false }),
      ev([], [], [], { fn: 1, fid: 9, name: 'F', params: [] }),
    ]) {
      const s = project({
        vars,
        events: [ev([c('cmpExpr', { a: '1', op: '=', b: '2' })], []), skipped, ev([], [a('setVar', { var: 1, value: '5' })], [], { else: true })],
      });
      expect(new Runner(s).step().g('b')).toBe(0);
    }
    const paused = project({
      vars,
      events: [
        ev([c('start')], [a('pause')]),
        ev([c('isPaused'), c('cmpExpr', { a: '1', op: '=', b: '2' })], []), // pause-aware, fails
        ev([c('cmpExpr', { a: '1', op: '=', b: '2' })], []), // not run while paused
        ev([c('isPaused')], [a('addVar', { var: 1, value: '1' })], [], { else: true }),
      ],
    });
    expect(new Runner(paused).step(3).g('b')).toBe(0);
  });

  it('merges the picked lists of successful OR alternatives and runs the actions once', () => {
    const p = project({
      objects: enemies(),
      vars: [num(1, 'n')],
      events: [
        ev([c('keyDown', { key: 'KeyA' }, undefined, { or: [c('keyDown', { key: 'KeyB' })] })], [a('addVar', { var: 1, value: '1' })]),
        ev([c('pickIdx', { idx: '0' }, 2, { or: [c('pickIdx', { idx: '2' }, 2)] })], [a('setSize', { w: '1', h: '1' }, 2)]),
      ],
    });
    const r = new Runner(p).step(1, { down: ['KeyA', 'KeyB'] });
    expect(r.g('n')).toBe(1);
    expect(r.live('Enemigo').map((i) => i.w)).toEqual([1, 100, 1]);
    // An alternative that resets the type to all its instances widens the list again.
    const q = project({
      objects: enemies(),
      events: [ev([c('pickIdx', { idx: '0' }, 2), c('pickAll', {}, 2, { or: [c('cmpExpr', { a: '1', op: '=', b: '2' })] })], [a('setSize', { w: '2', h: '2' }, 2)])],
    });
    expect(new Runner(q).step().live('Enemigo').map((i) => i.w)).toEqual([2, 2, 2]);
  });

  it('a negated collision on three enemies picks the two that do not touch', () => {
    const p = project({
      objects: enemies(),
      events: [
        ev([c('hits', { other: 1 }, 2, { neg: true })], [a('destroy', {}, 2)]),
        ev([c('cmpExpr', { a: '1', op: '=', b: '1' }), c('pickIdx', { idx: '9' }, 2)], []),
      ],
    });
    const r = new Runner(p).step();
    expect(r.live('Enemigo').map((i) => i.uid)).toEqual([3]);
    // The tick's trace: per event its result, reason and what each condition left picked.
    expect(r.rs.world!.trace).toEqual([
      { id: '1', ok: true, why: '', error: false, counts: [2] },
      { id: '2', ok: false, why: 'falló: Elegir por posición', error: false, counts: [1, 0] },
    ]);
  });

  it('objects on a layer invisible at start are not picked until the layer is enabled', () => {
    const p = project({
      layers: [{ id: LAYER, name: 'L0', vis: true }, { id: 11, name: 'Oculto', vis: false }],
      objects: [obj(1, 'A', 0, 0), obj(2, 'A', 50, 0, { tp: 1, layer: 11 })],
      vars: [num(1, 'n')],
      events: [
        ev([c('cmpCount', { mode: 0, op: '=', value: '1' }, 1)], [a('addVar', { var: 1, value: '1' })]),
        ev([c('keyHit', { key: 'KeyE' })], [a('layerEn', { lay: 11, on: 1 })]),
      ],
    });
    const r = new Runner(p).step(2);
    expect(r.g('n')).toBe(2);
    r.step(1, { down: ['KeyE'] }).step(1);
    expect(r.g('n')).toBe(3); // enabled at the end of the third tick's events: the fourth sees two
  });
});

describe('time', () => {
  it('"Cada X segundos" with 0.5 fires on the 30th tick after the first evaluation, then every 30', () => {
    const p = project({ vars: [num(1, 'n')], events: [ev([c('every', { sec: '0.5' })], [a('addVar', { var: 1, value: '1' })])] });
    const r = new Runner(p);
    const fired: number[] = [];
    for (let t = 1; t <= 60 * 30; t++) {
      const before = r.g('n');
      r.step();
      if (r.g('n') !== before) fired.push(t);
    }
    expect(fired[0]).toBe(31); // first evaluated on tick 1
    expect(fired.slice(1, 4)).toEqual([61, 91, 121]);
    expect(fired[fired.length - 1]).toBe(1771); // no drift after 30 s
    expect(fired.length).toBe(59);
  });

  it('a wait continues with the same picked instances one game second later, delayed by pause', () => {
    const p = project({
      objects: [obj(1, 'A', 0, 0), obj(2, 'A', 0, 0, { tp: 1 })],
      events: [
        ev([c('start'), c('pickIdx', { idx: '1' }, 1)], [a('setPos', { x: '10', y: '0' }, 1), a('wait', { sec: '1' }), a('setPos', { x: '10', y: '20' }, 1)]),
        ev([c('keyHit', { key: 'KeyP' })], [a('pause')]),
        ev([c('keyHit', { key: 'KeyR' }), c('isPaused')], [a('resume')]),
      ],
    });
    const r = new Runner(p).step();
    expect(r.live('A').map((i) => [i.x, i.y])).toEqual([[0, 0], [10, 0]]);
    r.step(30).step(1, { down: ['KeyP'] }); // paused at the end of tick 32
    r.step(60, { up: ['KeyP'] }); // 60 paused ticks: the clock stands still
    expect(r.live('A')[1].y).toBe(0);
    r.step(1, { down: ['KeyR'] }).step(27);
    expect(r.live('A')[1].y).toBe(0);
    r.step(3);
    expect(r.live('A').map((i) => [i.x, i.y])).toEqual([[0, 0], [10, 20]]);
  });

  it('a wait pending when the layout changes never runs', () => {
    const p = project({
      vars: [num(1, 'n')],
      events: [ev([c('start')], [a('wait', { sec: '0.1' }), a('setVar', { var: 1, value: '9' })]), ev([c('start')], [a('restart', { keep: 1 })])],
    });
    const r = new Runner(p).step(30);
    expect(r.g('n')).toBe(0);
  });
});

describe('creation', () => {
  it('a created instance is the only one picked and fires "Al ser creado" on the next tick', () => {
    const p = project({
      objects: [obj(1, 'Bala', 0, 0), obj(2, 'Bala', 0, 0, { tp: 1 })],
      vars: [num(1, 'created')],
      events: [
        ev([c('keyHit', { key: 'Space' })], [a('spawn', { obj: 1, x: '300', y: '400' }), a('setSize', { w: '5', h: '5' }, 1)], [ev([], [a('setOpacity', { op: '50' }, 1)])]),
        ev([c('onCreated', {}, 1)], [a('addVar', { var: 1, value: '=Bala.PickedCount' })]),
      ],
    });
    const r = new Runner(p).step(); // objects present at start fire on the first tick
    expect(r.g('created')).toBe(2);
    r.step(1, { down: ['Space'] });
    const made = r.live('Bala')[2];
    expect([made.x, made.y, made.w, made.op, made.uid]).toEqual([300, 400, 5, 50, 1000001]);
    expect(r.live('Bala').slice(0, 2).map((i) => i.w)).toEqual([100, 100]);
    expect(r.g('created')).toBe(2);
    r.step();
    expect(r.g('created')).toBe(3);
    r.step();
    expect(r.g('created')).toBe(3);
  });

  it('stops at 3,000 instances with one warning and the game goes on', () => {
    const p = project({
      objects: [obj(1, 'P', 0, 0)],
      vars: [num(1, 'ticks')],
      events: [ev([], [a('spawn', { obj: 1, x: '0', y: '0' }), a('spawn', { obj: 1, x: '0', y: '0' })]), ev([], [a('addVar', { var: 1, value: '1' })])],
    });
    const r = new Runner(p).step(1600);
    expect(r.rs.instances.length).toBe(3000);
    expect(r.g('ticks')).toBe(1600);
    expect(r.game.warnings.filter((w) => w.includes('límite de 3000 instancias alcanzado: no se crean más'))).toEqual(['⚠ límite de 3000 instancias alcanzado: no se crean más']);
  });

  it('"Al ser destruido" picks the instances removed on the previous tick', () => {
    const p = project({
      objects: [obj(1, 'A', 0, 0), obj(2, 'A', 0, 0, { tp: 1 })],
      vars: [num(1, 'gone')],
      events: [ev([c('start'), c('pickIdx', { idx: '0' }, 1)], [a('destroy', {}, 1)]), ev([c('onDestroyed', {}, 1)], [a('addVar', { var: 1, value: '=A.Count + 10' })])],
    });
    const r = new Runner(p).step();
    expect(r.g('gone')).toBe(0);
    r.step();
    expect(r.g('gone')).toBe(11);
  });

  it('"Al ser destruido" lets actions read and create from the removed instances, which stay out of the scene', () => {
    const p = project({
      objects: [obj(1, 'Enemigo', 300, 200, { ivars: [{ id: 5, name: 'pts', type: 'number', v: '7' }] }), obj(2, 'Enemigo', 900, 400, { tp: 1 }), obj(3, 'Boom', 0, 0, { ptpl: 1 })],
      vars: [num(1, 'picked'), num(2, 'x'), num(3, 'pts'), num(4, 'live'), num(5, 'others')],
      events: [
        ev([c('start'), c('pickIdx', { idx: '0' }, 1)], [a('destroy', {}, 1)]),
        ev([c('onDestroyed', {}, 1)], [
          a('setVar', { var: 1, value: '=Enemigo.PickedCount' }), a('setVar', { var: 2, value: '=Enemigo.X' }),
          a('setVar', { var: 3, value: '=Enemigo.pts' }), a('setVar', { var: 4, value: '=Enemigo.Count' }),
          a('spawnHere', { obj: 3 }, 1),
        ]),
        // Other conditions pick only live instances.
        ev([c('pickRadiusXY', { x: '300', y: '200', radius: '5' }, 1)], [a('addVar', { var: 5, value: '1' })]),
      ],
    });
    const r = new Runner(p).step(2);
    expect([r.g('picked'), r.g('x'), r.g('pts'), r.g('live')]).toEqual([1, 300, 7, 1]);
    expect(r.live('Boom').map((b) => [b.x, b.y])).toEqual([[300, 200]]);
    expect(r.g('others')).toBe(0);
    expect(r.summary.warnings).toEqual([]);
    expect(r.rs.instances.some((i) => i.name === 'Enemigo' && i.x === 300)).toBe(false);
  });
});

describe('functions', () => {
  const recursive = (depth: number) =>
    project({
      vars: [num(1, 'out'), num(2, 'n', String(depth))],
      events: [
        { fn: 1, fid: 40, name: 'Baja', params: [{ id: 41, name: 'k', type: 'number', v: '0' }], ret: 'number', conds: [], acts: [], subs: [
          ev([c('cmpExpr', { a: 'k', op: '≤', b: '1' })], [a('fnRet', { value: '1' })]),
          ev([], [a('fnRet', { value: '=Baja(k - 1) + 1' })]),
        ] },
        ev([c('start')], [a('callFn', { fn: 40, ret: 1, a0: 'n' })]),
      ],
    });

  it('64 nested calls succeed and 65 fail with the recursion message', () => {
    const ok = new Runner(recursive(64)).step();
    expect(ok.g('out')).toBe(64);
    expect(ok.game.warnings).toEqual([]);
    const bad = new Runner(recursive(65)).step();
    // The 65th call ends only the innermost event: its caller returns the default 0.
    expect(bad.g('out')).toBe(63);
    expect(bad.game.warnings.some((w) => w.includes('Recursión demasiado profunda en «Baja» (más de 64 llamadas anidadas)'))).toBe(true);
  });

  it('object parameters carry the caller\'s picked instances; fnRet outside a function fails', () => {
    const p = project({
      objects: [obj(1, 'A', 0, 0), obj(2, 'A', 0, 0, { tp: 1 })],
      events: [
        { fn: 1, fid: 40, name: 'Marca', params: [{ id: 41, name: 'quien', type: 'obj', v: 1 }], conds: [], acts: [], subs: [ev([], [a('setSize', { w: '3', h: '3' }, 41)])] },
        ev([c('start'), c('pickIdx', { idx: '1' }, 1)], [a('callFn', { fn: 40, a0: 1 })]),
        ev([c('start')], [a('fnRet', { value: '1' })]),
      ],
    });
    const r = new Runner(p).step();
    expect(r.live('A').map((i) => i.w)).toEqual([100, 3]);
    expect(r.game.warnings).toContain('⚠ evento 3: error: «Retornar valor» solo se puede usar dentro de una función');
  });

  it('a function of a sheet that is not included is reported as such when an expression calls it', () => {
    const other = { id: 3, name: 'Funciones', inc: [], events: [{ fn: 1, fid: 40, name: 'Doble', params: [], ret: 'number', conds: [], acts: [], subs: [] }] };
    const p = project({ vars: [num(1, 'out')], sheets: [other], events: [ev([c('start')], [a('setVar', { var: 1, value: '=Doble(2)' })])] });
    const r = new Runner(p).step();
    expect(r.game.warnings).toContain('⚠ evento 1: error: La función «Doble» no existe o su event sheet no está incluida en esta hoja');
  });
});

describe('view', () => {
  it('objects on a layer invisible at start are not drawn, hidden and far objects are skipped', async () => {
    const { viewPlan } = await import('../../../src/engine/runtime/view');
    const p = project({
      layers: [{ id: LAYER, name: 'L0', vis: true }, { id: 11, name: 'Oculto', vis: false }, { id: 12, name: 'HUD', vis: true, px: 0, py: 0 }],
      objects: [obj(1, 'A', 100, 100), obj(2, 'A', 50, 0, { tp: 1, layer: 11 }), obj(3, 'B', 9000, 100), obj(4, 'C', 10, 10, { hid: true }), obj(5, 'H', 5, 5, { layer: 12 })],
      events: [ev([c('keyHit', { key: 'KeyE' })], [a('layerEn', { lay: 11, on: 1 })])],
    });
    const r = new Runner(p).step();
    const plan = () => viewPlan(r.rs).map((l) => [l.layer.name, l.fixed, l.objects.map((i) => i.id)]);
    expect(plan()).toEqual([['L0', false, [1]], ['HUD', true, [5]]]);
    r.step(1, { down: ['KeyE'] });
    expect(plan()).toEqual([['L0', false, [1]], ['Oculto', false, [2]], ['HUD', true, [5]]]);
    // Disabling a visible layer stops picking its objects, not drawing them.
    r.rs.layers[0].enabled = false;
    expect(plan()).toEqual([['L0', false, [1]], ['Oculto', false, [2]], ['HUD', true, [5]]]);
  });
});

// Mover a, Búsqueda de camino, Perseguir, Coche, Movimiento por casillas, Seguir, Órbita, Anclar
// and Arrastrar y soltar through the runner (60 ticks = 1 s).
import { describe, expect, it } from 'vitest';
import { num } from '../runtime/fixture';
import { a, bhv, box, c, ev, project, Runner, the, until } from './fixture';

const VARS = [num(101, 'n'), num(102, 'm')];
const run = (objects: unknown[], events: unknown[] = []) => new Runner(project({ objects, events, vars: VARS }));
const wall = (id: number, name: string, x: number, y: number, w: number, h: number) => box(id, name, x, y, w, h, [bhv('solid')]);
const count = (cond: unknown, v = 101) => ev([cond], [a('addVar', { var: v, value: '1' })]);

describe('Mover a', () => {
  it('goes through its waypoints at its speed, facing where it goes, and says when it arrives', () => {
    const r = run([box(1, 'Dron', 100, 100, 20, 20, [bhv('moveto', { speed: 300 })])], [
      ev([c('start')], [a('mtGo', { x: '400', y: '100' }, 1), a('mtAdd', { x: '400', y: '=100 + 150' }, 1)]),
      count(c('mtArrived', {}, 1)),
      ev([c('mtLeft', { op: '=', value: '1' }, 1)], [a('setVar', { var: 102, value: '=Dron.MoveTo.VectorY' })]),
    ]);
    r.step(30);
    expect(the(r, 'Dron')).toMatchObject({ x: 250, y: 100, rot: 0 });
    r.step(30);
    expect(the(r, 'Dron').x).toBeCloseTo(400, 6);
    expect(the(r, 'Dron').y).toBeCloseTo(100, 6);
    r.step(30);
    expect(the(r, 'Dron').y).toBeCloseTo(250, 6);
    expect(the(r, 'Dron').rot).toBe(90);
    expect(r.g('m')).toBeCloseTo(300, 6);
    r.step(5);
    expect(r.g('n')).toBe(1);
  });

  it('accelerates from rest and stops at a solid when told to', () => {
    const r = run([box(1, 'Dron', 100, 100, 20, 20, [bhv('moveto', { speed: 600, acc: 600, stop: 1 })]), wall(2, 'Muro', 300, 100, 40, 200)], [
      ev([c('start')], [a('mtGo', { x: '700', y: '100' }, 1)]),
      count(c('mtBlocked', {}, 1)),
      count(c('mtMoving', {}, 1), 102),
    ]);
    r.step(30); // v = 10, 20 … 300 px/s: 0.5 s covers Σ k·10/60 = 77.5 px
    expect(the(r, 'Dron').x).toBeCloseTo(177.5, 6);
    r.step(60);
    expect(the(r, 'Dron').x).toBeLessThanOrEqual(270);
    expect(the(r, 'Dron').x).toBeGreaterThan(250);
    expect(r.g('n')).toBe(1);
    const moving = r.g('m');
    r.step(10);
    expect(r.g('m')).toBe(moving);
  });
});

describe('Búsqueda de camino', () => {
  // A wall from y = 0 to 800 at x = 480–544 (cells 15 and 16 of 32 px) between start and goal.
  const field = (extra: unknown[] = []) => [
    box(1, 'Hormiga', 208, 208, 16, 16, [bhv('pathfind', { speed: 400 })]),
    wall(2, 'Muro', 512, 400, 64, 800),
    ...extra,
  ];
  const events = (x: string, y: string) => [
    ev([c('start')], [a('pfGo', { x, y }, 1)]),
    count(c('pfFound', {}, 1)),
    count(c('pfFail', {}, 1), 102),
    ev([c('pfArrived', {}, 1)], [a('setVar', { var: 101, value: '100' })]),
  ];

  it('walks round a wall and gets where it was sent', () => {
    const r = run(field(), events('816', '208'));
    r.step(2);
    expect([r.g('n'), r.g('m')]).toEqual([1, 0]);
    let lowest = 0;
    const t = until(r, () => {
      const h = the(r, 'Hormiga');
      lowest = Math.max(lowest, h.y);
      if (h.x + 8 > 480 && h.x - 8 < 544) expect(h.y - 8).toBeGreaterThanOrEqual(800); // never through the wall
      return r.g('n') === 100;
    }, 900);
    expect(t).toBeGreaterThan(0);
    expect(lowest).toBeGreaterThan(800);
    expect(the(r, 'Hormiga')).toMatchObject({ x: 816, y: 208 });
  });

  it.each([
    ['a goal enclosed by walls', '816', '208', [wall(3, 'Techo', 816, 144, 192, 32), wall(4, 'Suelo', 816, 272, 192, 32), wall(5, 'Izq', 736, 208, 32, 160), wall(6, 'Der', 896, 208, 32, 160)]],
    ['a goal inside the wall', '512', '300', []],
    ['a goal outside the layout', '5000', '208', []],
  ])('fails for %s and stays put', (_name, x, y, extra) => {
    const r = run(field(extra as unknown[]), events(x, y));
    r.step(30);
    expect([r.g('n'), r.g('m')]).toEqual([0, 1]);
    expect(the(r, 'Hormiga')).toMatchObject({ x: 208, y: 208 });
  });

  it('uses the chosen object types as obstacles instead of the solids', () => {
    const r = run([
      box(1, 'Hormiga', 208, 208, 16, 16, [bhv('pathfind', { speed: 400, diag: 0 })]),
      wall(2, 'Muro', 512, 400, 64, 800),
      box(3, 'Roca', 400, 208, 32, 32, []),
    ], [
      ev([c('start')], [a('pfObsAdd', { ref: 3 }, 1), a('pfGo', { x: '600', y: '208' }, 1)]),
      ev([c('pfArrived', {}, 1)], [a('setVar', { var: 101, value: '1' })]),
    ]);
    let touched = false;
    until(r, () => {
      const h = the(r, 'Hormiga');
      if (Math.abs(h.x - 400) < 24 && Math.abs(h.y - 208) < 24) touched = true;
      return r.g('n') === 1;
    }, 300);
    expect(r.g('n')).toBe(1); // straight through the solid wall
    expect(touched).toBe(false); // and round the rock
  });
});

describe('Perseguir', () => {
  it('runs after the nearest target in range, stops at its distance, rests when told to', () => {
    const r = run([
      box(1, 'Lobo', 100, 500, 20, 20, [bhv('chase', { speed: 300, range: 1000, near: 50 })]),
      box(2, 'Oveja', 700, 500, 20, 20, []),
      box(3, 'Oveja', 1500, 500, 20, 20, [], { tp: 2 }),
    ], [
      ev([c('start')], [a('chTarget', { ref: 2 }, 1)]),
      count(c('chNear', {}, 1)),
    ]);
    r.step(60);
    expect(the(r, 'Lobo').x).toBeCloseTo(400, 6);
    r.step(60);
    expect(the(r, 'Lobo').x).toBeCloseTo(650, 6);
    expect(r.g('n')).toBeGreaterThan(0);
    const q = run([
      box(1, 'Lobo', 100, 500, 20, 20, [bhv('chase', { speed: 300, range: 200 })]),
      box(2, 'Oveja', 700, 500, 20, 20, []),
    ], [ev([c('start')], [a('chTarget', { ref: 2 }, 1)]), count(c('chHas', {}, 1))]);
    q.step(30);
    expect([the(q, 'Lobo').x, q.g('n')]).toEqual([100, 0]); // out of range
    const s = run([
      box(1, 'Lobo', 100, 500, 20, 20, [bhv('chase', { speed: 300 })]),
      box(2, 'Oveja', 700, 500, 20, 20, []),
    ], [ev([c('start')], [a('chTarget', { ref: 2 }, 1), a('chCool', { sec: '0.5' }, 1)]), count(c('chCan', {}, 1))]);
    s.step(30);
    expect(the(s, 'Lobo').x).toBe(100);
    s.step(30);
    expect(the(s, 'Lobo').x).toBeCloseTo(250, 6);
  });

  it('slides along a solid in its way', () => {
    const r = run([
      box(1, 'Lobo', 100, 500, 20, 20, [bhv('chase', { speed: 300, near: 0, range: 0 })]),
      box(2, 'Oveja', 700, 700, 20, 20, []),
      wall(3, 'Muro', 300, 400, 40, 400),
    ], [ev([c('start')], [a('chTarget', { ref: 2 }, 1)])]);
    r.step(300);
    expect(the(r, 'Lobo').x).toBeCloseTo(700, 3);
    expect(the(r, 'Lobo').y).toBeCloseTo(700, 3);
  });
});

describe('Coche', () => {
  it('accelerates with ↑ up to its top speed, steers only while moving and coasts to a stop', () => {
    const r = run([box(1, 'Coche', 200, 500, 40, 20, [bhv('car', { speed: 300, acc: 300, fric: 150, steer: 90 })])], [
      ev([c('caSpeedCmp', { op: '>', value: '299' }, 1)], [a('setVar', { var: 101, value: '1' })]),
    ]);
    r.step(10, { down: ['ArrowLeft'] });
    expect(the(r, 'Coche').rot).toBe(0);
    r.step(1, { up: ['ArrowLeft'], down: ['ArrowUp'] });
    r.step(59);
    expect(the(r, 'Coche').x).toBeCloseTo(200 + 300 * (60 * 61 / 2) / 3600, 6);
    r.step(30);
    expect(r.g('n')).toBe(1);
    r.step(1, { up: ['ArrowUp'], down: ['ArrowRight'] });
    r.step(59);
    expect(the(r, 'Coche').rot).toBeGreaterThan(60);
    r.step(1, { up: ['ArrowRight'] });
    r.step(180);
    expect(the(r, 'Coche').bhv[0]._vx).toBe(0);
  });

  it('stops dead against a solid and can be driven by simulated controls', () => {
    const r = run([box(1, 'Coche', 200, 500, 40, 20, [bhv('car', { ctl: 0 })]), wall(2, 'Muro', 400, 500, 40, 200)], [
      ev([c('tick')], [a('caSim', { ctl: 0 }, 1)]),
    ]);
    r.step(120);
    expect(the(r, 'Coche').x).toBeLessThanOrEqual(360);
    expect(the(r, 'Coche').x).toBeGreaterThan(340);
  });
});

describe('Movimiento por casillas', () => {
  it('glides one cell per press at its speed, never stops between cells and not into a solid', () => {
    const r = run([box(1, 'Peon', 48, 48, 30, 30, [bhv('tile', { speed: 320 })]), wall(2, 'Muro', 112, 48, 32, 32)], [
      count(c('tlMoving', {}, 1)),
      ev([c('tlAtCell', { col: '2', row: '1' }, 1)], [a('setVar', { var: 102, value: '1' })]),
    ]);
    r.step(1, { down: ['ArrowRight'] });
    r.step(1, { up: ['ArrowRight'] });
    r.step(10);
    expect(the(r, 'Peon')).toMatchObject({ x: 80, y: 48 });
    expect(r.g('n')).toBe(5); // moving from the step of tick 1 to the step of tick 6
    r.step(1, { down: ['ArrowRight'] }); // the wall's cell: no move
    r.step(1, { up: ['ArrowRight'] });
    r.step(10);
    expect(the(r, 'Peon').x).toBe(80);
    r.step(1, { down: ['ArrowDown', 'ArrowRight'] }); // 4 directions: horizontal wins, still blocked … and down is not taken
    r.step(1, { up: ['ArrowDown', 'ArrowRight'] });
    r.step(10);
    expect(the(r, 'Peon')).toMatchObject({ x: 80, y: 48 });
  });

  it('moves by actions and reports its cell', () => {
    const r = run([box(1, 'Peon', 48, 48, 30, 30, [bhv('tile', { speed: 320, ctl: 0 })])], [
      ev([c('start')], [a('tlGo', { cx: '1', cy: '1' }, 1)]),
      ev([c('tlAtCell', { col: '2', row: '2' }, 1)], [a('setVar', { var: 102, value: '1' })]),
      ev([c('tlCanMove', { dir: 0 }, 1)], [a('setVar', { var: 101, value: '1' })]),
    ]);
    r.step(20);
    expect(the(r, 'Peon')).toMatchObject({ x: 80, y: 80 });
    expect([r.g('n'), r.g('m')]).toEqual([1, 1]);
  });
});

describe('Seguir, Órbita, Anclar', () => {
  it('follows the leader\'s path half a second behind and keeps going when it is destroyed', () => {
    const r = run([
      box(1, 'Cabeza', 100, 100, 20, 20, []),
      box(2, 'Cola', 100, 100, 20, 20, [bhv('follow', { delay: 0.5 })]),
    ], [
      ev([c('start')], [a('foObj', { ref: 1 }, 2)]),
      ev([c('tick')], [a('moveBy', { dx: '5', dy: '0' }, 1)]),
      ev([c('every', { sec: '1' })], [a('destroy', {}, 1)]),
      count(c('foHas', {}, 2)),
    ]);
    r.step(60);
    expect(the(r, 'Cola').x).toBeCloseTo(the(r, 'Cabeza').x - 150, 6);
    r.step(60);
    expect(the(r, 'Cola').x).toBeCloseTo(400, 6); // where the head was at its last step
    expect(r.g('n')).toBe(60); // destroyed by the event before the count on tick 60
  });

  it('orbits its starting place, or another object', () => {
    const r = run([box(1, 'Luna', 500, 500, 10, 10, [bhv('orbit', { speed: 90, rx: 100, ry: 50 })])]);
    r.step(60);
    expect(the(r, 'Luna').x).toBeCloseTo(500, 6);
    expect(the(r, 'Luna').y).toBeCloseTo(550, 6);
    const q = run([box(1, 'Luna', 500, 500, 10, 10, [bhv('orbit', { speed: 180, rx: 100, ry: 100 })]), box(2, 'Tierra', 1000, 200, 50, 50, [])], [
      ev([c('start')], [a('obPin', { ref: 2 }, 1)]),
    ]);
    q.step(60);
    expect(the(q, 'Luna').x).toBeCloseTo(900, 6);
    expect(the(q, 'Luna').y).toBeCloseTo(200, 6);
  });

  it('keeps its offset and angle on a turning host, and lets go (or goes) when the host is destroyed', () => {
    for (const die of [0, 1]) {
      const r = run([
        box(1, 'Nave', 500, 500, 40, 40, [bhv('rotate', { speed: 90 })]),
        box(2, 'Escudo', 600, 500, 10, 10, [bhv('pin', { die })]),
      ], [
        ev([c('start')], [a('pinTo', { ref: 1 }, 2)]),
        ev([c('every', { sec: '1' })], [a('destroy', {}, 1)]),
        count(c('pinnedTo', { ref: 1 }, 2)),
      ]);
      r.step(60);
      expect(the(r, 'Escudo').x).toBeCloseTo(500, 6);
      expect(the(r, 'Escudo').y).toBeCloseTo(600, 6);
      expect(the(r, 'Escudo').rot).toBeCloseTo(90, 6);
      r.step(5);
      expect(r.live('Escudo')).toHaveLength(die ? 0 : 1);
      expect(r.g('n')).toBe(60);
    }
  });
});

describe('Arrastrar y soltar', () => {
  it('picks up the top-most object under the pointer, moves it on its axis and drops it on release', () => {
    const r = run([
      box(1, 'Ficha', 500, 500, 100, 100, [bhv('drag', { axes: 1 })]),
      box(2, 'Carta', 520, 500, 100, 100, [bhv('drag')]),
    ], [
      count(c('onDragStart', {}, 2)),
      count(c('onDrop', {}, 2), 102),
    ]);
    r.step(1, { mouse: { x: 490, y: 490 }, mdown: [0] });
    r.step(1, { mouse: { x: 690, y: 590 } });
    expect(the(r, 'Carta')).toMatchObject({ x: 720, y: 600 });
    expect(the(r, 'Ficha')).toMatchObject({ x: 500, y: 500 });
    r.step(1, { mup: [0] });
    r.step(1, { mouse: { x: 100, y: 100 } });
    expect(the(r, 'Carta')).toMatchObject({ x: 720, y: 600 });
    expect([r.g('n'), r.g('m')]).toEqual([1, 1]);
    r.step(1, { mouse: { x: 480, y: 460 }, mdown: [0] });
    r.step(1, { mouse: { x: 300, y: 100 } });
    expect(the(r, 'Ficha')).toMatchObject({ x: 320, y: 500 }); // horizontal only
  });
});

describe('missing targets', () => {
  it('reports an object parameter that names nothing once per event, and never stops the frame', () => {
    const r = run([box(1, 'Dron', 100, 100, 20, 20, [bhv('moveto'), bhv('pin', {}, 2), bhv('pathfind', {}, 3), bhv('chase', {}, 4)])], [
      ev([c('tick')], [a('mtGoObj', { ref: 99 }, 1)]),
      ev([c('tick')], [a('pinTo', {}, 1)]),
      ev([c('tick')], [a('pfGoObj', { ref: 1 }, 1)]), // only itself: no place to go
      count(c('pfFail', {}, 1)),
    ]);
    r.step(10);
    const runtime = r.summary.warnings.filter((w) => w.startsWith('⚠ evento'));
    expect(runtime).toEqual(['⚠ evento 1: error: el objeto elegido ya no existe', '⚠ evento 2: error: el objeto elegido ya no existe']);
    expect(r.g('n')).toBe(9);
  });
});

describe('Arrastrar y soltar with Física', () => {
  it('holds a body against gravity while dragged and throws it with the pointer\'s speed', () => {
    const r = run([box(1, 'Bola', 500, 500, 40, 40, [bhv('drag'), bhv('physics', { friction: 1 }, 2)])]);
    r.step(1, { mouse: { x: 500, y: 500 }, mdown: [0] });
    for (let i = 1; i <= 30; i++) r.step(1, { mouse: { x: 500 + i * 5, y: 500 } }); // 300 px/s to the right
    const b = the(r, 'Bola');
    // Picked up after gravity's first step: it keeps that third of a pixel as its offset.
    expect(b.x).toBeCloseTo(650, 6);
    expect(b.y).toBeCloseTo(500, 0);
    expect(b.bhv[1]._vx).toBeCloseTo(300, 0);
    r.step(1, { mup: [0] });
    const x = b.x;
    r.step(30);
    expect(b.x - x).toBeGreaterThan(140); // flies on to the right
    expect(b.y).toBeGreaterThan(510); // and falls
  });
});

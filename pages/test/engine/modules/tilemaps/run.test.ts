// Tilemaps in a running game: characters stand and walk on solid tiles, events read and change
// cells, collision conditions see the solid rectangles, bad input never breaks the frame.
import { describe, expect, it } from 'vitest';
import { catalogue } from '../../../../src/engine/modules';
import { initTilemap, resizeTilemap, solidTileRects } from '../../../../src/engine/modules/tilemaps';
import { a, bhv, box, c, ev, feet, hero, hold, project, Runner, the, type J } from '../../behaviours/fixture';
import { LAYER } from '../../runtime/fixture';

// A 60 × 34 map of 32 px cells with its top-left corner at the origin: floor rows 32 and 33
// (feet at y = 1024), and whatever extra cells are given as [col, row, tile].
function tilemap(id = 5, extra: [number, number, number][] = [], tm: J = {}): J {
  const o: J = { id, name: 'Mapa', type: 'tilemap', layer: LAYER, x: 0, y: 0, w: 1, h: 1, color: '', ivars: [], bhv: [] };
  initTilemap(o, { w: 1920, h: 1080 });
  for (const [col, row, tile] of extra) o.tm.d[row * o.tm.cols + col] = tile;
  Object.assign(o.tm, tm);
  return o;
}

const FLOOR = 32 * 32;
const run = (objects: J[], events: J[] = [], vars: J[] = []) => new Runner(project({ objects, events, vars }));

// Events run at the n-th tick: a counter variable (id 99) counts the ticks.
const TICKS = { id: 99, name: 'ticks', type: 'number', v: '0' };
const counting = (events: J[]) => [ev([c('tick')], [a('addVar', { var: 99, value: '1' })]), ...events];
const atTick = (n: number, acts: J[]) => ev([c('cmpVar', { var: 99, op: 0, value: String(n) })], acts);

describe('tile solids and the movement behaviours', () => {
  it('a platform character lands on the tile floor and walks along it', () => {
    const r = run([hero(300, 900), tilemap()]);
    r.step(60);
    const p = the(r, 'Jugador');
    expect(feet(p)).toBeCloseTo(FLOOR, 6);
    hold(r, ['ArrowRight'], 60);
    r.step(2);
    expect(p.x).toBeGreaterThan(450);
    expect(feet(p)).toBeCloseTo(FLOOR, 6);
  });

  it('walls of tiles stop it: a column of tiles 3 high in its way', () => {
    const wall: [number, number, number][] = [[15, 29, 2], [15, 30, 2], [15, 31, 2]];
    const r = run([hero(300, FLOOR), tilemap(5, wall)]);
    r.step(3);
    hold(r, ['ArrowRight'], 120);
    const p = the(r, 'Jugador');
    expect(p.x + 16).toBeCloseTo(15 * 32, 6);
  });

  it('a solid tile set under the character is skipped; set elsewhere it takes effect and is stood on', () => {
    // At tick 5 the character (feet on the floor at x 300, cells 8–9) gets tile 2 into its own
    // cell and into the cell of row 31 at column 30, far away.
    const events = counting([
      atTick(5, [
        a('tmSet', { map: 5, col: '9', row: '31', tile: '2' }),
        a('tmSet', { map: 5, col: '30', row: '31', tile: '2' }),
      ]),
    ]);
    const r = run([hero(300, FLOOR), tilemap()], events, [TICKS]);
    r.step(10);
    const m = the(r, 'Mapa');
    expect(m.tm.d[31 * 60 + 9]).toBe(-1);
    expect(m.tm.d[31 * 60 + 30]).toBe(2);
    // Walking right, the character now climbs nothing 32 px high: it stops at the new tile.
    hold(r, ['ArrowRight'], 200);
    expect(the(r, 'Jugador').x + 16).toBeCloseTo(30 * 32, 6);
  });

  it('keeps the merged rectangles current when cells change and when the solid list changes', () => {
    const events = counting([
      atTick(2, [a('tmRect', { map: 5, col: '0', row: '0', w: '3', h: '2', tile: '4' })]),
      atTick(3, [a('tmSolid', { map: 5, tile: '1', solid: '0' })]),
      atTick(4, [a('tmClear', { map: 5 })]),
    ]);
    const r = run([tilemap()], events, [TICKS]);
    r.step(1);
    const before = solidTileRects(r.rs);
    expect(before.map((b) => [b.x, b.y, b.w, b.h])).toEqual([[960, 1056, 1920, 64]]);
    r.step(1);
    expect(solidTileRects(r.rs).map((b) => [b.x, b.y, b.w, b.h])).toEqual([[48, 32, 96, 64], [960, 1056, 1920, 64]]);
    r.step(1);
    expect(solidTileRects(r.rs).map((b) => [b.x, b.y, b.w, b.h])).toEqual([[48, 32, 96, 64], [960, 1040, 1920, 32]]);
    r.step(1);
    expect(solidTileRects(r.rs)).toEqual([]);
  });
});

describe('reading cells from events', () => {
  const vars = [{ id: 90, name: 'v', type: 'number', v: '7' }];
  const probe = (expr: string, objects: J[]) => {
    const r = run(objects, [ev([c('start')], [a('setVar', { var: 90, value: expr })])], vars);
    r.step(1);
    return r.g('v');
  };

  it.each([
    ['tileat(10, 1060)', 1],
    ['tileat(10, 1030)', 0],
    ['tileat(10, 1000)', -1],
    ['tileat(10, 10)', -1],
    ['tileat(-5, 1030)', -1],
    ['tilecell(59, 32)', 0],
    ['tilecell(60, 32)', -1],
    ['tilesolid(100, 1030)', 1],
    ['tilesolid(100, 10)', 0],
    ['tilecol(100)', 3],
    ['tilerow(1030)', 32],
    ['tilex(3)', 112],
    ['tiley(0)', 16],
  ])('%s = %s', (expr, want) => {
    expect(probe(expr, [tilemap()])).toBe(want);
  });

  it('answers "nothing" without a tilemap in the layout', () => {
    expect(['tilesolid(10, 1030)', 'tileat(10, 1030)', 'tilecell(0, 33)', 'tilex(2)'].map((e) => probe(e, []))).toEqual([0, -1, -1, 0]);
  });

  it('conditions test any picked tilemap; a point outside counts as −1', () => {
    const events = [
      ev([c('tmCell', { map: 5, col: '0', row: '33', tile: '1' })], [a('addVar', { var: 91, value: '1' })]),
      ev([c('tmAt', { map: 5, x: '-100', y: '0', tile: '-1' })], [a('addVar', { var: 91, value: '10' })]),
      ev([c('tmSolidAt', { map: 5, x: '100', y: '1030' })], [a('addVar', { var: 91, value: '100' })]),
      ev([c('tmSolidAt', { map: 5, x: '100', y: '100' })], [a('addVar', { var: 91, value: '1000' })]),
    ];
    const r = run([tilemap()], events, [{ id: 91, name: 'n', type: 'number', v: '0' }]);
    r.step(1);
    expect(r.g('n')).toBe(111);
  });

  it('reports an action or condition aimed at an object that is not a tilemap', () => {
    const r = run([box(3, 'Caja', 100, 100, 32, 32, [])], [ev([c('start')], [a('tmSet', { map: 3, col: '0', row: '0', tile: '1' })])]);
    r.step(2);
    expect(r.game.warnings.some((w) => w.includes('Elige un objeto de tipo Tilemap'))).toBe(true);
  });
});

describe('collision conditions against tilemaps', () => {
  it('a sprite touches the map only where its solid tiles are', () => {
    const events = [ev([c('hits', { other: 5 }, 3)], [a('setVar', { var: 92, value: '1' })], [], {})];
    const vars = [{ id: 92, name: 'hit', type: 'number', v: '0' }];
    const over = (y: number) => {
      const r = run([box(3, 'Caja', 300, y, 20, 20, []), tilemap()], events, vars);
      r.step(1);
      return r.g('hit');
    };
    expect(over(1040)).toBe(1);
    expect(over(500)).toBe(0); // inside the map's rectangle, over empty cells
  });
});

describe('bad input', () => {
  it('a map with broken fields runs, clamped, and nothing throws out of the frame', () => {
    const broken = tilemap(5, [], { cols: 'x', rows: -3, tw: 0, d: [1e40, 'a', null], sol: 'all' });
    const r = run([hero(300, 900), broken], [ev([c('tick')], [a('tmSet', { map: 5, col: 'NaN', row: '1e99', tile: '999999999' })])]);
    expect(() => r.step(30)).not.toThrow();
    const m = the(r, 'Mapa');
    expect([m.tm.cols, m.tm.rows, m.tm.tw]).toEqual([60, 1, 4]);
  });

  it('resizing to zero or huge clamps and keeps the top-left corner', () => {
    const o = tilemap();
    resizeTilemap(o, 600, 600, 32, 32);
    expect([o.tm.cols, o.tm.rows, o.w, o.h, o.x - o.w / 2, o.y - o.h / 2]).toEqual([500, 500, 16000, 16000, 0, 0]);
    expect(o.tm.d[33 * 500 + 5]).toBe(1);
    resizeTilemap(o, 0, 0, 0, 9999);
    expect([o.tm.cols, o.tm.rows, o.tm.tw, o.tm.th, o.x - o.w / 2, o.y - o.h / 2]).toEqual([1, 1, 4, 256, 0, 0]);
  });

  it('normalises tilemaps when a document is opened', () => {
    const p = project({ objects: [{ ...tilemap(), tsImg: 'http://example.invalid/x.png', tm: { cols: 10, rows: 3, d: [0] } }] });
    for (const step of catalogue.normaliseSteps) step(p);
    const o = p.layouts[0].objects[0];
    expect(o.tsImg).toBeUndefined();
    expect([o.w, o.h, o.tm.d.length]).toEqual([320, 96, 30]);
  });
});

// Merged solid rectangles, flood fill, lines and grid limits: pure geometry over plain grids.
import { describe, expect, it } from 'vitest';
import {
  clampSize, floodRegion, lineCells, mergeSolidCells, readGrid, rectCells, solidTest, LINE_MAX_STEPS, type TileGrid,
} from '../../../../src/engine/modules/tilemaps';

// A grid from rows of text: '#' solid tile 0, 'w' non-solid tile 8, '.' empty.
function grid(rows: string[]): TileGrid {
  const d = rows.join('').split('').map((ch) => (ch === '#' ? 0 : ch === 'w' ? 8 : -1));
  return readGrid({ cols: rows[0].length, rows: rows.length, d, sol: [0] });
}

// Paints the rectangles into a count per cell: exact cover means 1 on solid cells, 0 elsewhere.
function coverage(g: TileGrid): number[] {
  const count = new Array(g.cols * g.rows).fill(0);
  for (const r of mergeSolidCells(g.d, g.cols, g.rows, solidTest(g.sol))) {
    expect(r.w).toBeGreaterThan(0);
    expect(r.h).toBeGreaterThan(0);
    for (let y = r.r; y < r.r + r.h; y++) for (let x = r.c; x < r.c + r.w; x++) count[y * g.cols + x]++;
  }
  return count;
}

const merged = (rows: string[]) => {
  const g = grid(rows);
  return mergeSolidCells(g.d, g.cols, g.rows, solidTest(g.sol));
};

describe('merged solid rectangles', () => {
  const maps: [string, string[], number][] = [
    ['a 3 × 2 block', ['.....', '.###.', '.###.', '.....'], 1],
    ['an L', ['#..', '#..', '###'], 2],
    ['full rows', ['####', '####', '####'], 1],
    ['a ring with a hole', ['####', '#..#', '####'], 4],
    ['a checkerboard', ['#.#.', '.#.#', '#.#.'], 6],
    ['non-solid tiles between solids', ['#w#', '#w#'], 2],
    ['a staircase', ['#...', '##..', '###.'], 3],
    ['nothing solid', ['ww..', '....'], 0],
  ];
  it.each(maps)('%s: covers exactly the solid cells, in %i rectangles', (_name, rows, n) => {
    const g = grid(rows);
    expect(coverage(g)).toEqual(g.d.map((t) => (t === 0 ? 1 : 0)));
    expect(merged(rows)).toHaveLength(n);
  });

  it('covers random maps exactly, whatever the solid list', () => {
    let seed = 12345;
    const rand = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
    for (let k = 0; k < 30; k++) {
      const cols = 1 + Math.floor(rand() * 40), rows = 1 + Math.floor(rand() * 30);
      const d = Array.from({ length: cols * rows }, () => Math.floor(rand() * 12) - 1);
      const g = readGrid({ cols, rows, d, sol: [0, 3, 5, 7, 9, 10, 11, 2, 1] });
      const solid = solidTest(g.sol);
      expect(coverage(g)).toEqual(g.d.map((t) => (solid(t) ? 1 : 0)));
    }
  });
});

describe('grid limits', () => {
  it.each([
    [600, 600, 500, 500],
    [60, 34, 60, 34],
    [0, -5, 1, 1],
    [Number.NaN, 'x', 60, 34],
    [500, 499.6, 500, 500],
    [1e9, 1e9, 500, 500],
  ])('cols %s × rows %s clamp to %i × %i', (c, r, ec, er) => {
    expect(clampSize(c, r)).toEqual({ cols: ec, rows: er });
  });

  it('shrinks the larger side one at a time while the cell count is over 250,000', () => {
    // 500 × 500 is exactly the limit; a stored 500 × 501 is already clamped per side.
    expect(clampSize(500, 500)).toEqual({ cols: 500, rows: 500 });
    const g = readGrid({ cols: 400, rows: 500, tw: 'x', th: 1000, sw: 2, d: 'nope' });
    expect([g.cols, g.rows, g.tw, g.th, g.sw, g.sh]).toEqual([400, 500, 32, 256, 4, 256]);
    expect(g.d).toHaveLength(400 * 500);
    expect(g.d.every((t) => t === -1)).toBe(true);
  });

  it('reads bad cells as empty and keeps the solid list sorted and unique', () => {
    const g = readGrid({ cols: 3, rows: 2, d: [0, -7, 'x', 2.4, 1e12, null, 99], sol: [7, '3', 3, -1, 'a', 0] });
    expect(g.d).toEqual([0, -1, -1, 2, -1, -1]);
    expect(g.sol).toEqual([0, 3, 7]);
  });
});

describe('painting geometry', () => {
  it('fills only the 4-connected region of the clicked tile', () => {
    const g = grid(['..#..', '..#..', '###..', '.....']);
    const region = floodRegion(g, 0, 0).sort((a, b) => a - b);
    expect(region).toEqual([0, 1, 5, 6]);
    // The region of solid cells does not leak diagonally or past the grid's edges.
    expect(floodRegion(g, 2, 0).sort((a, b) => a - b)).toEqual([2, 7, 10, 11, 12]);
    expect(floodRegion(g, 4, 0)).toHaveLength(20 - 5 - 4);
  });

  it('stops at the cell limit and ignores clicks outside the grid', () => {
    const g = readGrid({ cols: 500, rows: 500, d: [] });
    expect(floodRegion(g, 10, 10, 1000)).toHaveLength(1000);
    expect(floodRegion(g, 250, 250)).toHaveLength(250_000);
    expect(floodRegion(g, -1, 0)).toEqual([]);
    expect(floodRegion(g, 0, 500)).toEqual([]);
  });

  it('joins pointer positions with a line of cells, capped in steps', () => {
    expect(lineCells(0, 0, 3, 1)).toEqual([[0, 0], [1, 0], [2, 1], [3, 1]]);
    expect(lineCells(2, 2, 2, 2)).toEqual([[2, 2]]);
    expect(lineCells(0, 0, 0, -2)).toEqual([[0, 0], [0, -1], [0, -2]]);
    expect(lineCells(0, 0, 1e7, 0)).toHaveLength(LINE_MAX_STEPS + 1);
    expect(lineCells(0, 0, Number.NaN, 0)).toEqual([]);
  });

  it('clips a dragged rectangle to the grid, whichever corner it starts from', () => {
    const g = readGrid({ cols: 4, rows: 3, d: [] });
    expect(rectCells(g, 5, 2, 2, 1)).toEqual([6, 7, 10, 11]);
    expect(rectCells(g, -3, -3, 0, 0)).toEqual([0]);
  });
});

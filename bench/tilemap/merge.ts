// Solid rectangles of a 512 × 512 tilemap with 40 % solid cells, recomputed after one cell change
// (the cost a game pays the tick after an event changes a cell), against a reference measured in
// the same process: one plain pass over the same cells testing each for solidity, the least work
// any merge has to do. Prints median milliseconds of each and their ratio.
import { bumpGrid, readGrid, tilemapSolidBoxes } from '../../pages/src/engine/modules/tilemaps';
import { mulberry32 } from '../../pages/src/engine/runtime';

type J = any; // eslint-disable-line @typescript-eslint/no-explicit-any
const N = 512, SOLID_SHARE = 0.4, ROUNDS = Number(process.env.BENCH_ROUNDS ?? 41);

// Solid tiles 0–7 and non-solid 8–15, in clumps (runs of 1–12 cells), about 40 % solid.
function cells(): number[] {
  const r = mulberry32(11);
  const d: number[] = new Array(N * N);
  let i = 0;
  while (i < d.length) {
    const run = 1 + Math.floor(r() * 12);
    const solid = r() < SOLID_SHARE;
    const tile = solid ? Math.floor(r() * 8) : r() < 0.5 ? -1 : 8 + Math.floor(r() * 8);
    for (let k = 0; k < run && i < d.length; k++) d[i++] = tile;
  }
  return d;
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function time(f: () => void): number {
  const t = performance.now();
  f();
  return performance.now() - t;
}

const d = cells();
const map: J = { type: 'tilemap', x: N * 16, y: N * 16, tm: { cols: N, rows: N, tw: 32, th: 32, d, sol: [0, 1, 2, 3, 4, 5, 6, 7] } };
const g = readGrid(map.tm);
const share = g.d.filter((t) => t >= 0 && t < 8).length / g.d.length;

// Reference: one pass over the cells with the same solid test the merge uses.
let sink = 0;
function scan(): void {
  const sol = new Set(g.sol);
  let n = 0;
  for (let i = 0; i < g.d.length; i++) if (sol.has(g.d[i])) n++;
  sink += n;
}

const r = mulberry32(3);
function changeOneCell(): void {
  const i = Math.floor(r() * g.d.length);
  g.d[i] = g.d[i] >= 0 && g.d[i] < 8 ? -1 : 2;
  bumpGrid(g);
}

let rects = 0;
for (let k = 0; k < 5; k++) {
  scan();
  changeOneCell();
  rects = tilemapSolidBoxes(map).length;
}
const merged: number[] = [], plain: number[] = [], cached: number[] = [];
for (let k = 0; k < ROUNDS; k++) {
  plain.push(time(scan));
  changeOneCell();
  merged.push(time(() => void (rects = tilemapSolidBoxes(map).length)));
  cached.push(time(() => void tilemapSolidBoxes(map)));
}
const m = median(merged), p = median(plain), c = median(cached);
console.log(`tilemap ${N} × ${N}, ${(share * 100).toFixed(1)} % solid cells → ${rects} rectangles (${sink > 0 ? 'checked' : ''})`);
console.log(`  merge after one cell change: ${m.toFixed(2)} ms (median of ${ROUNDS})`);
console.log(`  reference, one pass over the cells: ${p.toFixed(2)} ms`);
console.log(`  ratio merge / reference: ${(m / p).toFixed(2)}`);
console.log(`  unchanged map (cached rectangles): ${(c * 1000).toFixed(1)} µs, ratio to the merge ${(c / m).toFixed(4)}`);

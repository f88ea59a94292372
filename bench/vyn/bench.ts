// Evaluations per second of typical field expressions, VYN against the same expressions written as
// plain JavaScript functions over the same world, in the same run.
import { compile, createEmptyWorld, evaluateText, fieldValue, parse, type VynContext, type VynInstance } from '../../pages/src/engine/vyn';

const player = { id: 1, uid: 1, tid: 't1', name: 'Jugador', x: 420, y: 300, w: 64, h: 64, iv: { vidas: 3 } } as unknown as VynInstance;
const W = createEmptyWorld({
  instances: [player],
  typesByName: new Map([['Jugador', { key: 't1', name: 'Jugador' }]]),
  globals: new Map<string, unknown>([
    ['x', 12],
    ['y', 40],
    ['score', 1250],
    ['total', 3000],
  ]),
});
W.liveInstances = (key) => (key === 't1' ? W.instances : []);
W.picked = (sol, key) => sol?.get(key) ?? W.liveInstances(key);
const ctx: VynContext = { W, sol: null, self: player };

type Case = { name: string; src: string; js: (c: VynContext) => number | string };
const g = (c: VynContext, n: string) => c.W.globals.get(n) as number;
const first = (c: VynContext, key: string) => c.W.picked(c.sol, key)[0];

const cases: Case[] = [
  { name: 'arithmetic', src: '(x + 3) * 2 - y / 4', js: (c) => (g(c, 'x') + 3) * 2 - g(c, 'y') / 4 },
  { name: 'text joining', src: '"Puntos: " & score & " / " & total', js: (c) => 'Puntos: ' + g(c, 'score') + ' / ' + g(c, 'total') },
  { name: 'Object.X', src: 'Jugador.X + 10', js: (c) => first(c, 't1').x + 10 },
  { name: 'instance variable', src: 'Self.vidas - 1', js: (c) => (c.self!.iv.vidas as number) - 1 },
  {
    name: 'function calls',
    src: 'max(abs(x - y), sqrt(score)) + clamp(x, 0, 10)',
    js: (c) => Math.max(Math.abs(g(c, 'x') - g(c, 'y')), Math.sqrt(g(c, 'score'))) + Math.min(Math.max(g(c, 'x'), 0), 10),
  },
  {
    name: 'condition',
    src: 'Jugador.X > 100 ? "lejos" : "cerca"',
    js: (c) => (first(c, 't1').x > 100 ? 'lejos' : 'cerca'),
  },
];

let sink: unknown;
/** One timed stretch of calls: calls per second. */
function stretch(fn: () => unknown, ms: number): number {
  let n = 0;
  const start = performance.now();
  let now = start;
  while (now - start < ms) {
    for (let i = 0; i < 10_000; i++) sink = fn();
    n += 10_000;
    now = performance.now();
  }
  return (n / (now - start)) * 1000;
}

/** Best of five stretches: the machine is shared, and the best stretch is the one least disturbed
 * by other work, for both sides of a ratio alike. */
function rate(fn: () => unknown, ms = 150): number {
  for (let i = 0; i < 20_000; i++) sink = fn(); // warm up
  let best = 0;
  for (let round = 0; round < 5; round++) best = Math.max(best, stretch(fn, ms));
  return best;
}

const fmt = (v: number) => (v / 1e6).toFixed(1).padStart(8) + ' M/s';
console.log('expression'.padEnd(20), 'plain JS'.padStart(12), 'VYN compiled'.padStart(12), 'ratio'.padStart(7), 'VYN from text'.padStart(14), 'ratio'.padStart(7));
let worst = 0;
let geo = 0;
for (const c of cases) {
  const tree = parse(c.src);
  const fn = compile(tree);
  if (fn(ctx) !== c.js(ctx)) throw new Error(`${c.name}: ${fn(ctx)} ≠ ${c.js(ctx)}`);
  const js = rate(() => c.js(ctx));
  const vyn = rate(() => fn(ctx));
  const text = rate(() => evaluateText(c.src, ctx));
  const ratio = js / vyn;
  worst = Math.max(worst, ratio);
  geo += Math.log(ratio);
  console.log(c.name.padEnd(20), fmt(js), fmt(vyn), (ratio.toFixed(1) + '×').padStart(7), fmt(text).padStart(14), ((js / text).toFixed(1) + '×').padStart(7));
}
// A parameter field goes through the field rule first (as conditions and actions do every tick).
const fieldJs = rate(() => first(ctx, 't1').x + 10);
const field = rate(() => fieldValue('Jugador.X + 10', ctx));
console.log(`\nfield value 'Jugador.X + 10': plain JS ${fmt(fieldJs).trim()}, VYN field rule ${fmt(field).trim()}, ratio ${(fieldJs / field).toFixed(1)}×`);
console.log(`plain JS / VYN compiled: geometric mean ${Math.exp(geo / cases.length).toFixed(1)}×, worst ${worst.toFixed(1)}×`);
void sink;

// Saving and loading a state with 3,000 instances against JSON.stringify / JSON.parse of the very
// same record in the same process. Prints the median milliseconds of each and the ratios.
import { catalogue } from '../../pages/src/engine/modules';
import { applyState, captureState } from '../../pages/src/engine/modules/saves';
import { startHeadless, tick } from '../../pages/src/engine/runtime';

type J = any; // eslint-disable-line @typescript-eslint/no-explicit-any
const N = 3000, ROUNDS = Number(process.env.BENCH_ROUNDS ?? 9);

function project(): J {
  const objects: J[] = [];
  for (let i = 0; i < N; i++) {
    objects.push({ id: 100 + i, ...(i >= 3 ? { tp: 100 + (i % 3) } : {}), name: ['Moneda', 'Enemigo', 'Caja'][i % 3], type: 'sprite', layer: 10,
      x: (i * 37) % 1920, y: (i * 53) % 1080, w: 32, h: 32, color: '#fc0', ivars: i < 3 ? [{ name: 'vida', type: 'number', v: '3' }] : [], bhv: [] });
  }
  return {
    pid: 'bench', name: 'Banco', next: 100 + N,
    layouts: [{ id: 1, name: 'L', w: 1920, h: 1080, bg: '#000', sheet: 2, layers: [{ id: 10, name: 'L', vis: true, lock: false }], active: 10, objects }],
    sheets: [{ id: 2, name: 'E', events: [], inc: [] }], vars: [], sounds: [], data: [], fams: [], seed: 1,
  };
}

const median = (xs: number[]) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
function time(fn: () => void): number {
  const t0 = performance.now();
  fn();
  return performance.now() - t0;
}

const game = startHeadless(project(), { catalogue, seed: 1 });
tick(game, 1 / 60, 16);
// Move every instance so most fields differ from nothing but position.
for (const i of game.rs.instances) i.x += 5;
const rs = game.rs;
const saveT: number[] = [], loadT: number[] = [], strT: number[] = [], parseT: number[] = [];
let text = '';
for (let r = 0; r < ROUNDS; r++) {
  saveT.push(time(() => { text = JSON.stringify(captureState(rs)); }));
  loadT.push(time(() => { applyState(rs, JSON.parse(text)); }));
  const record = JSON.parse(text);
  strT.push(time(() => { text = JSON.stringify(record); }));
  parseT.push(time(() => { JSON.parse(text); }));
}
if (rs.instances.length !== N) throw new Error(`expected ${N} instances after loading, found ${rs.instances.length}`);
const [s, l, js, jp] = [median(saveT), median(loadT), median(strT), median(parseT)];
const f = (x: number) => x.toFixed(2);
console.log(`savegame: ${N} instances, ${(text.length / 1024).toFixed(0)} KB saved`);
console.log(`  save ${f(s)} ms   JSON.stringify ${f(js)} ms   ratio ${(s / js).toFixed(2)}`);
console.log(`  load ${f(l)} ms   JSON.parse ${f(jp)} ms   ratio ${(l / jp).toFixed(2)}`);

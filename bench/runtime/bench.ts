// Per-tick cost of the event runtime on two stress projects, each against a plain JavaScript
// loop doing the same work in the same process. Prints CPU time per tick and ratios.
import { normalise } from '../../pages/src/engine/doc';
import { catalogue } from '../../pages/src/engine/modules';
import { mulberry32 as rng, startHeadless, tick } from '../../pages/src/engine/runtime';
import { alternate, best, msPer, ratio } from '../timing';

type J = any; // eslint-disable-line @typescript-eslint/no-explicit-any
const W = 1920, H = 1080, DT = 1 / 60;
const WARMUP = 30, TICKS = Number(process.env.BENCH_TICKS ?? 100);

function projectWith(name: string, count: number, size: number, events: J[], ivars: J[]): J {
  const r = rng(11);
  const objects = [];
  for (let i = 0; i < count; i++) {
    objects.push({ id: 100 + i, name, type: 'sprite', layer: 2, x: r() * W, y: r() * H, w: size, h: size, color: '#fff', ivars: i === 0 ? ivars : [], bhv: [], ...(i ? { tp: 100 } : {}) });
  }
  return normalise({
    name: 'bench', layouts: [{ id: 1, name: 'L', w: W, h: H, sheet: 3, layers: [{ id: 2, name: 'L0', vis: true }], objects }],
    sheets: [{ id: 3, name: 'S', events }], vars: [{ id: 4, name: 'hits', type: 'number', v: '0' }], seed: 5,
  });
}

const item = (id: string, p: J, o?: number) => ({ id, p, ...(o !== undefined ? { o } : {}) });

// 3,000 instances, each with its own velocity, moved every tick and wrapped around the layout.
// The velocity lives in instance variables named spdx/spdy: `Self.vx` would read the built-in
// velocity of a movement behaviour (0 without one), and nothing would move.
function bunnies(): J {
  return projectWith('Conejo', 3000, 26, [
    { conds: [item('start', {})], acts: [item('setIV', { ivar: 90, value: '=random(-300, 300)' }, 100), item('setIV', { ivar: 91, value: '=random(-300, 300)' }, 100)], subs: [] },
    { conds: [], acts: [item('move', { vx: 'Self.spdx', vy: 'Self.spdy' }, 100)], subs: [] },
    { conds: [item('outLayout', {}, 100)], acts: [item('setPos', { x: '=mod(Self.X, 1920)', y: '=mod(Self.Y, 1080)' }, 100)], subs: [] },
  ], [{ id: 90, name: 'spdx', type: 'number', v: '0' }, { id: 91, name: 'spdy', type: 'number', v: '0' }]);
}

// 500 instances drifting right; every tick each one tests "Mientras colisiona con" against the others.
function rocks(): J {
  return projectWith('Roca', 500, 40, [
    { conds: [], acts: [item('move', { vx: '60', vy: '0' }, 100)], subs: [] },
    { conds: [item('outLayout', {}, 100)], acts: [item('setPos', { x: '0', y: 'Self.Y' }, 100)], subs: [] },
    { conds: [item('hits', { other: 100, hbA: 0, hbB: 0 }, 100)], acts: [item('addVar', { var: 4, value: '=Roca.PickedCount' })], subs: [] },
  ], []);
}

// The machine may be shared with other work, so time is the process's CPU time (user + system),
// not the wall clock: waiting for a core does not count. Each round runs ticks until at least
// ROUND_MS of CPU time have passed; engine and plain loop alternate rounds and each keeps its
// best round.
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const ROUND_MS = Number(process.env.BENCH_ROUND_MS ?? 250);

function measure(doc: J, plain: () => void): { engine: number; plain: number; game: J } {
  const game = startHeadless(doc, { catalogue, seed: 5 });
  let t = 0;
  const step = () => tick(game, DT, t++ * DT * 1000);
  for (let k = 0; k < WARMUP; k++) {
    step();
    plain();
  }
  const round = (work: () => void) => () => msPer(work, TICKS, { minMs: ROUND_MS });
  const [engine, ref] = alternate(ROUNDS, round(step), round(plain));
  return { engine: best(engine), plain: best(ref), game };
}

function plainBunnies(): () => void {
  const r = rng(11);
  const bs = Array.from({ length: 3000 }, () => ({ x: r() * W, y: r() * H, vx: r() * 600 - 300, vy: r() * 600 - 300, w: 26, h: 26 }));
  return () => {
    for (const b of bs) {
      b.x += b.vx * DT;
      b.y += b.vy * DT;
      if (b.x + b.w / 2 < 0 || b.x - b.w / 2 > W || b.y + b.h / 2 < 0 || b.y - b.h / 2 > H) {
        b.x = ((b.x % W) + W) % W;
        b.y = ((b.y % H) + H) % H;
      }
    }
  };
}

// The straightforward version: every pair's rectangles compared.
function plainRocks(): () => void {
  const r = rng(11);
  const rs = Array.from({ length: 500 }, () => ({ x: r() * W, y: r() * H, s: 40 }));
  let hits = 0;
  return () => {
    for (const a of rs) {
      a.x += 60 * DT;
      if (a.x - a.s / 2 > W) a.x = 0;
    }
    let n = 0;
    for (let i = 0; i < rs.length; i++) {
      const a = rs[i];
      for (let j = 0; j < rs.length; j++) {
        if (i === j) continue;
        const b = rs[j];
        if (Math.abs(a.x - b.x) < a.s && Math.abs(a.y - b.y) < a.s) {
          n++;
          break;
        }
      }
    }
    hits += n;
  };
}

function report(name: string, engine: number, plain: number): void {
  console.log(`${name.padEnd(34)} engine ${engine.toFixed(3).padStart(8)} ms/tick   plain JS ${plain.toFixed(3).padStart(8)} ms/tick   ratio ${ratio(engine, plain, 1)}×`);
}

const b = measure(bunnies(), plainBunnies());
report('bunnymark (3,000 moved + wrapped)', b.engine, b.plain);
const c = measure(rocks(), plainRocks());
report('collisions (500 × 500 "hits")', c.engine, c.plain);
console.log(`CPU time per tick, best of ${ROUNDS} rounds of at least ${TICKS} ticks and ${ROUND_MS} ms each, after ${WARMUP} warm-up ticks; instances alive: ${b.game.rs.instances.length} / ${c.game.rs.instances.length}`);

// Per-tick cost of the extra behaviours and tweens: 2,000 instances each with Sinusoidal, Rotar
// and a running tween; and 200 Búsqueda de camino agents on a 128 × 128 grid with walls, sent to
// a new random place whenever they arrive (or find no way). Each against plain JavaScript loops
// doing the same work (the same waves, turns and easing; A* with a binary heap on the same grid).
// Prints the median CPU milliseconds per tick of each and their ratios.
import { normalise } from '../../pages/src/engine/doc';
import { catalogue } from '../../pages/src/engine/modules';
import { mulberry32, startHeadless, tick } from '../../pages/src/engine/runtime';
import { alternate, engineVsPlain, median, msPer } from '../timing';

type J = any; // eslint-disable-line @typescript-eslint/no-explicit-any
const DT = 1 / 60;
const MOVERS = 2000, AGENTS = 200, GRID = 128, CELL = 32, WALLS = 2000;
const WARMUP = 30, ROUNDS = Number(process.env.BENCH_ROUNDS ?? 7), TICKS = Number(process.env.BENCH_TICKS ?? 60);

const sprite = (id: number, name: string, rep: number, x: number, y: number, w: number, h: number, bhv: J[]): J => ({
  id, name, type: 'sprite', layer: 2, x, y, w, h, color: '#fff', ivars: [], bhv, ...(id !== rep ? { tp: rep } : {}),
});

function game(objects: J[], events: J[], w: number, h: number): J {
  const doc = normalise({
    name: 'bench', layouts: [{ id: 1, name: 'L', w, h, sheet: 3, layers: [{ id: 2, name: 'L0', vis: true }], objects }],
    sheets: [{ id: 3, name: 'S', events }], seed: 5,
  });
  return startHeadless(doc, { catalogue, seed: 5 });
}

// ---- 2,000 oscillating, turning, tweened instances -------------------------------------------------

interface Mover { x: number; y: number; rot: number; op: number; t: number; off: number; period: number; phase: number; speed: number }

function movers(): Mover[] {
  const r = mulberry32(3);
  const out: Mover[] = [];
  for (let i = 0; i < MOVERS; i++) {
    out.push({ x: 40 + r() * 1840, y: 40 + r() * 1000, rot: 0, op: 100, t: 0, off: 0, period: 1 + r() * 3, phase: r(), speed: 30 + r() * 300 });
  }
  return out;
}

function moversGame(list: Mover[]): J {
  const objects = list.map((m, i) => sprite(100 + i, 'Cosa', 100, m.x, m.y, 24, 24, [
    { id: 1, t: 'sine', on: true, p: { period: m.period, mag: 40, phase: m.phase } },
    { id: 2, t: 'rotate', on: true, p: { speed: m.speed } },
  ]));
  // Opacity 100 → 0 in 2 s with "Entrada y salida cuadrática", back and forth for ever.
  const events = [{ conds: [{ id: 'start', p: {} }], acts: [{ id: 'tweenProp', o: 100, p: { prop: 5, to: '0', dur: '2', ease: 'easeInOutQuad', rep: 2 } }], subs: [] }];
  return game(objects, events, 1920, 1080);
}

function moversPlain(list: Mover[]): () => void {
  const ms = list.map((m) => ({ ...m }));
  let tw = 0;
  const quad = (k: number) => (k < 0.5 ? 2 * k * k : 1 - (-2 * k + 2) ** 2 / 2);
  return () => {
    tw += DT;
    const cycle = tw % 4, k = cycle < 2 ? cycle / 2 : 2 - cycle / 2;
    const op = 100 + (0 - 100) * quad(k);
    for (const m of ms) {
      m.t += DT;
      const u = m.t / m.period + m.phase;
      const off = 40 * Math.sin(2 * Math.PI * (u - Math.floor(u)));
      m.x += off - m.off;
      m.off = off;
      m.rot += m.speed * DT;
      m.op = op;
    }
  };
}

// ---- 200 pathfinding agents --------------------------------------------------------------------------

interface Level { walls: { c: number; r: number }[]; agents: { x: number; y: number }[] }

function level(): Level {
  const r = mulberry32(11);
  const used = new Set<number>();
  const walls: { c: number; r: number }[] = [];
  // Wall segments of 2 to 9 cells, horizontal or vertical.
  while (walls.length < WALLS) {
    const c0 = Math.floor(r() * GRID), r0 = Math.floor(r() * GRID), len = 2 + Math.floor(r() * 8), across = r() < 0.5;
    for (let k = 0; k < len && walls.length < WALLS; k++) {
      const c = across ? c0 + k : c0, rr = across ? r0 : r0 + k;
      if (c >= GRID || rr >= GRID || used.has(rr * GRID + c)) continue;
      used.add(rr * GRID + c);
      walls.push({ c, r: rr });
    }
  }
  const agents: { x: number; y: number }[] = [];
  while (agents.length < AGENTS) {
    const c = Math.floor(r() * GRID), rr = Math.floor(r() * GRID);
    if (used.has(rr * GRID + c)) continue;
    agents.push({ x: (c + 0.5) * CELL, y: (rr + 0.5) * CELL });
  }
  return { walls, agents };
}

const SIZE = GRID * CELL, SPEED = 600;

function agentsGame(L: Level): J {
  const objects: J[] = [];
  L.walls.forEach((w, i) => objects.push(sprite(100 + i, 'Muro', 100, (w.c + 0.5) * CELL, (w.r + 0.5) * CELL, CELL, CELL, [{ id: 1, t: 'solid', on: true, p: {} }])));
  const first = 100 + L.walls.length;
  L.agents.forEach((a, i) => objects.push(sprite(first + i, 'Hormiga', first, a.x, a.y, 16, 16, [{ id: 1, t: 'pathfind', on: true, p: { cell: CELL, speed: SPEED } }])));
  const go = { id: 'pfGo', o: first, p: { x: `=random(${SIZE})`, y: `=random(${SIZE})` } };
  const events = [
    { conds: [{ id: 'start', p: {} }], acts: [go], subs: [] },
    { conds: [{ id: 'pfArrived', o: first, p: {} }], acts: [go], subs: [] },
    { conds: [{ id: 'pfFail', o: first, p: {} }], acts: [go], subs: [] },
  ];
  return game(objects, events, SIZE, SIZE);
}

// The reference: the same grid, A* with a binary heap (octile estimate, no corner cutting), the
// agents walking cell centres at the same speed and replanning on arrival or failure.
function agentsPlain(L: Level): () => void {
  const blocked = new Uint8Array(GRID * GRID);
  for (const w of L.walls) blocked[w.r * GRID + w.c] = 1;
  const r = mulberry32(5);
  const n = GRID * GRID;
  const g = new Float64Array(n), from = new Int32Array(n), seen = new Uint32Array(n), done = new Uint32Array(n);
  let run = 0;
  const astar = (s: number, goal: number): number[] | null => {
    if (blocked[goal]) return null;
    run++;
    const gc = goal % GRID, gr = Math.floor(goal / GRID);
    const h = (i: number) => {
      const dx = Math.abs((i % GRID) - gc), dy = Math.abs(Math.floor(i / GRID) - gr);
      return Math.max(dx, dy) + (Math.SQRT2 - 1) * Math.min(dx, dy);
    };
    const heap: [number, number][] = [];
    const push = (i: number, f: number) => {
      heap.push([f, i]);
      let k = heap.length - 1;
      while (k > 0) {
        const p = (k - 1) >> 1;
        if (heap[p][0] <= heap[k][0]) break;
        [heap[p], heap[k]] = [heap[k], heap[p]];
        k = p;
      }
    };
    const pop = (): number => {
      const top = heap[0][1], last = heap.pop()!;
      if (heap.length) {
        heap[0] = last;
        let k = 0;
        for (;;) {
          let c = 2 * k + 1;
          if (c >= heap.length) break;
          if (c + 1 < heap.length && heap[c + 1][0] < heap[c][0]) c++;
          if (heap[c][0] >= heap[k][0]) break;
          [heap[c], heap[k]] = [heap[k], heap[c]];
          k = c;
        }
      }
      return top;
    };
    g[s] = 0; seen[s] = run; from[s] = -1;
    push(s, h(s));
    while (heap.length) {
      const cur = pop();
      if (done[cur] === run) continue;
      done[cur] = run;
      if (cur === goal) {
        const out: number[] = [];
        for (let i = goal; i !== -1; i = from[i]) out.push(i);
        return out.reverse();
      }
      const c = cur % GRID, rr = Math.floor(cur / GRID);
      for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) {
        if (!dx && !dy) continue;
        const nc = c + dx, nr = rr + dy;
        if (nc < 0 || nr < 0 || nc >= GRID || nr >= GRID) continue;
        const ni = nr * GRID + nc;
        if (blocked[ni] || done[ni] === run) continue;
        if (dx && dy && (blocked[rr * GRID + nc] || blocked[nr * GRID + c])) continue;
        const cost = g[cur] + (dx && dy ? Math.SQRT2 : 1);
        if (seen[ni] === run && cost >= g[ni]) continue;
        seen[ni] = run; g[ni] = cost; from[ni] = cur;
        push(ni, cost + h(ni));
      }
    }
    return null;
  };
  const agents = L.agents.map((a) => ({ ...a, path: [] as { x: number; y: number }[], replan: true }));
  return () => {
    for (const a of agents) {
      if (a.replan) {
        const gx = r() * SIZE, gy = r() * SIZE;
        const cells = astar(Math.floor(a.y / CELL) * GRID + Math.floor(a.x / CELL), Math.floor(gy / CELL) * GRID + Math.floor(gx / CELL));
        a.replan = !cells;
        a.path = cells ? cells.slice(1).map((i) => ({ x: ((i % GRID) + 0.5) * CELL, y: (Math.floor(i / GRID) + 0.5) * CELL })) : [];
        if (cells) a.path.push({ x: gx, y: gy });
      }
      let left = SPEED * DT;
      while (a.path.length && left > 0) {
        const t = a.path[0], d = Math.hypot(t.x - a.x, t.y - a.y);
        if (d <= left) {
          a.x = t.x; a.y = t.y; left -= d; a.path.shift();
        } else {
          a.x += ((t.x - a.x) / d) * left; a.y += ((t.y - a.y) / d) * left; left = 0;
        }
      }
      if (!a.path.length && !a.replan) a.replan = true;
    }
  };
}

// ---- measuring ------------------------------------------------------------------------------------

function measure(label: string, engine: J, plain: () => void, check: () => string): void {
  let t = 0;
  const engineTick = () => tick(engine, DT, t++ * DT * 1000);
  for (let i = 0; i < WARMUP; i++) {
    engineTick();
    plain();
  }
  const [eng, ref] = alternate(ROUNDS, () => msPer(engineTick, TICKS), () => msPer(plain, TICKS));
  const warnings = engine.warnings.length;
  const note = `; ${check()}${warnings ? `; ${warnings} warnings: ${engine.warnings.slice(0, 3).join(' | ')}` : ''}`;
  console.log(engineVsPlain(label, median(eng), median(ref), `median of ${ROUNDS} rounds of ${TICKS} ticks`, note));
}

const list = movers();
const mg = moversGame(list);
measure(`catalogue: ${MOVERS} instances with Sinusoidal, Rotar and a running tween`, mg, moversPlain(list), () => {
  const i = mg.rs.instances[0];
  return `first instance at x ${Number(i.x).toFixed(1)}, angle ${Number(i.rot).toFixed(1)}, opacity ${Number(i.op).toFixed(1)}`;
});

const L = level();
const ag = agentsGame(L);
measure(`catalogue: ${AGENTS} Búsqueda de camino agents on a ${GRID} × ${GRID} grid with ${WALLS} wall cells`, ag, agentsPlain(L), () => {
  const moving = ag.rs.instances.filter((i: J) => i.name === 'Hormiga' && i.bhv[0]._vx !== 0).length;
  return `${moving} agents moving at the end`;
});

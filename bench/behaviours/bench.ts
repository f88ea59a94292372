// Per-tick cost of the movement behaviours: 1,000 Plataforma characters running over 2,000 solid
// blocks and 500 Física bodies colliding with each other, against plain JavaScript loops that do
// the same moves and box tests (a uniform grid over the solids, sort-and-sweep for the bodies).
// Prints the median CPU milliseconds per tick of each and their ratio.
import { normalise } from '../../pages/src/engine/doc';
import { catalogue } from '../../pages/src/engine/modules';
import { keyDown, mulberry32, startHeadless, tick } from '../../pages/src/engine/runtime';
import { alternate, engineVsPlain, median, msPer } from '../timing';

type J = any; // eslint-disable-line @typescript-eslint/no-explicit-any
const W = 6400, H = 3200, DT = 1 / 60;
const COLS = 50, ROWS = 39, BLOCK_W = 96, BLOCK_H = 32; // 1,950 blocks + walls and floor = 2,000 solids
const PLAYERS = 1000, BODIES = 500, SIZE = 24, BALL = 16;
const WARMUP = 30, ROUNDS = Number(process.env.BENCH_ROUNDS ?? 7), TICKS = Number(process.env.BENCH_TICKS ?? 60);

interface Rect { x: number; y: number; w: number; h: number; mark?: number }

// The level, shared by both sides.
function level(): { solids: Rect[]; players: Rect[]; bodies: Rect[] } {
  const r = mulberry32(7);
  const solids: Rect[] = [];
  for (let row = 0; row < ROWS; row++) {
    for (let col = 0; col < COLS; col++) solids.push({ x: col * 128 + 64 + (row % 2) * 32, y: 120 + row * 80, w: BLOCK_W, h: BLOCK_H });
  }
  solids.push({ x: W / 2, y: H - 16, w: W, h: 32 }, { x: 16, y: H / 2, w: 32, h: H }, { x: W - 16, y: H / 2, w: 32, h: H });
  while (solids.length < 2000) solids.push({ x: 200 + solids.length * 3, y: H - 48, w: 16, h: 32 });
  const players: Rect[] = [];
  for (let i = 0; i < PLAYERS; i++) {
    const b = solids[Math.floor(r() * COLS * ROWS)];
    players.push({ x: b.x - 30 + r() * 60, y: b.y - BLOCK_H / 2 - SIZE / 2, w: SIZE, h: SIZE });
  }
  const bodies: Rect[] = [];
  for (let i = 0; i < BODIES; i++) bodies.push({ x: 100 + r() * (W - 200), y: 80 + Math.floor(r() * ROWS) * 80 - 10, w: BALL, h: BALL });
  return { solids, players, bodies };
}

function engineGame(L: ReturnType<typeof level>): J {
  const objects: J[] = [];
  let id = 100;
  const add = (name: string, rep: number, o: Rect, bhv: J[]) => {
    objects.push({ id, name, type: 'sprite', layer: 2, x: o.x, y: o.y, w: o.w, h: o.h, color: '#fff', ivars: [], bhv, ...(id !== rep ? { tp: rep } : {}) });
    id++;
  };
  const solidRep = id;
  for (const s of L.solids) add('Bloque', solidRep, s, [{ id: 1, t: 'solid', on: true, p: { grab: 1, scal: 0 } }]);
  const playerRep = id;
  for (const p of L.players) add('Jugador', playerRep, p, [{ id: 1, t: 'platform', on: true, p: {} }]);
  const bodyRep = id;
  for (const b of L.bodies) add('Bola', bodyRep, b, [{ id: 1, t: 'physics', on: true, p: { collide: 1 } }]);
  const doc = normalise({
    name: 'bench', layouts: [{ id: 1, name: 'L', w: W, h: H, sheet: 3, layers: [{ id: 2, name: 'L0', vis: true }], objects }],
    sheets: [{ id: 3, name: 'S', events: [] }], seed: 5,
  });
  const game = startHeadless(doc, { catalogue, seed: 5 });
  keyDown(game.rs, 'ArrowRight');
  return game;
}

// ---- the plain loops ------------------------------------------------------------------------------

const CELL = 128;
function grid(solids: Rect[]): Map<number, Rect[]> {
  const g = new Map<number, Rect[]>();
  for (const s of solids) {
    for (let cx = Math.floor((s.x - s.w / 2) / CELL); cx <= Math.floor((s.x + s.w / 2) / CELL); cx++) {
      for (let cy = Math.floor((s.y - s.h / 2) / CELL); cy <= Math.floor((s.y + s.h / 2) / CELL); cy++) {
        const k = cx * 4096 + cy;
        const l = g.get(k);
        if (l) l.push(s);
        else g.set(k, [s]);
      }
    }
  }
  return g;
}

interface Mob extends Rect { vx: number; vy: number; fl: boolean; mark: number }

function plainWorld(L: ReturnType<typeof level>) {
  const solids = L.solids.map((s) => ({ ...s, mark: 0 }));
  const g = grid(solids);
  let stamp = 0;
  const near: Rect[] = [];
  const overlapping = (m: Rect) => {
    near.length = 0;
    stamp++;
    for (let cx = Math.floor((m.x - m.w / 2) / CELL); cx <= Math.floor((m.x + m.w / 2) / CELL); cx++) {
      for (let cy = Math.floor((m.y - m.h / 2) / CELL); cy <= Math.floor((m.y + m.h / 2) / CELL); cy++) {
        const cell = g.get(cx * 4096 + cy);
        if (!cell) continue;
        for (const s of cell) {
          if (s.mark === stamp) continue;
          s.mark = stamp;
          if (Math.abs(m.x - s.x) * 2 < m.w + s.w && Math.abs(m.y - s.y) * 2 < m.h + s.h) near.push(s);
        }
      }
    }
    return near;
  };
  const moveX = (m: Mob, dx: number, bounce: number) => {
    m.x += dx;
    for (const s of overlapping(m)) {
      m.x = dx > 0 ? s.x - s.w / 2 - m.w / 2 : s.x + s.w / 2 + m.w / 2;
      m.vx *= -bounce;
    }
    m.fl = false;
  };
  const moveY = (m: Mob, dy: number, bounce: number) => {
    m.y += dy;
    for (const s of overlapping(m)) {
      if (dy > 0) {
        m.y = s.y - s.h / 2 - m.h / 2;
        m.fl = true;
      } else m.y = s.y + s.h / 2 + m.h / 2;
      m.vy *= -bounce;
      if (Math.abs(m.vy) < 30) m.vy = 0;
    }
  };
  const mob = (r: Rect): Mob => ({ ...r, vx: 0, vy: 0, fl: false, mark: 0 });
  const players = L.players.map(mob), bodies = L.bodies.map(mob);
  return () => {
    for (const p of players) {
      p.vx = 260;
      p.vy += 1800 * DT;
      moveX(p, p.vx * DT, 0);
      moveY(p, p.vy * DT, 0);
    }
    for (const b of bodies) {
      b.vy += 1200 * DT;
      b.vx *= Math.pow(0.99, DT * 60);
      moveX(b, b.vx * DT, 0.4);
      moveY(b, b.vy * DT, 0.4);
    }
    bodies.sort((a, b) => a.x - a.w / 2 - (b.x - b.w / 2));
    for (let i = 0; i < bodies.length; i++) {
      const a = bodies[i];
      for (let k = i + 1; k < bodies.length; k++) {
        const b = bodies[k];
        if (b.x - b.w / 2 >= a.x + a.w / 2) break;
        const ox = (a.w + b.w) / 2 - Math.abs(a.x - b.x), oy = (a.h + b.h) / 2 - Math.abs(a.y - b.y);
        if (ox <= 0 || oy <= 0) continue;
        if (ox < oy) {
          const n = b.x >= a.x ? 1 : -1;
          a.x -= (n * ox) / 2;
          b.x += (n * ox) / 2;
          const rel = (b.vx - a.vx) * n;
          if (rel < 0) {
            a.vx += (n * rel * 1.4) / 2;
            b.vx -= (n * rel * 1.4) / 2;
          }
        } else {
          const n = b.y >= a.y ? 1 : -1;
          a.y -= (n * oy) / 2;
          b.y += (n * oy) / 2;
          const rel = (b.vy - a.vy) * n;
          if (rel < 0) {
            a.vy += (n * rel * 1.4) / 2;
            b.vy -= (n * rel * 1.4) / 2;
          }
        }
      }
    }
  };
}

// ---- measuring ------------------------------------------------------------------------------------

const L = level();
const game = engineGame(L);
let t = 0;
const engineTick = () => tick(game, DT, t++ * DT * 1000);
const plainTick = plainWorld(L);
for (let i = 0; i < WARMUP; i++) {
  engineTick();
  plainTick();
}
const [eng, ref] = alternate(ROUNDS, () => msPer(engineTick, TICKS), () => msPer(plainTick, TICKS));
const warnings = game.warnings.length;
console.log(engineVsPlain(`behaviours: ${PLAYERS} Plataforma on ${L.solids.length} solids + ${BODIES} Física with body collisions`,
  median(eng), median(ref), `median of ${ROUNDS} rounds of ${TICKS} ticks`, ` (goal: within 3×, under 4 ms/tick)${warnings ? `; ${warnings} warnings` : ''}`));

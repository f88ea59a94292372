// The platform step: pushes, input, walls, ladders, wall climbing, gravity, jumps and the move.
// Pure over plain data: the caller reads the keys and builds the surfaces.
import { type BoxIndex, overlaps, type Box, type Proxy, moveX, moveY, type Mover, type Surfaces } from '../resolver';
import { noKeys, type Keys } from '../keys';
import type { Params } from '../params';

export interface PlatformState {
  m: Mover;
  prev: Keys; // keys held at the previous step
  prevJumpIn: boolean;
  coyoteT: number;
  bufT: number;
  jumps: number; // extra jumps used
  vj: boolean; // a variable jump is running
  ladder: boolean;
  ladderBlockT: number;
  wall: number; // wall touched now: −1 left, 1 right, 0 none
  wallSide: number; // remembered for the wall-jump coyote
  wallT: number;
  climbing: boolean;
  deciding: boolean;
  decideT: number;
  lockT: number;
  lockPush: number;
  push: number; // external horizontal push (px/s)
  impulses: { x: number; y: number }[];
  forces: { x: number; y: number }[];
  jumped: boolean; // this step
  wallJumped: boolean;
  sliding: boolean;
}

export function platformState(m: Mover): PlatformState {
  return {
    m, prev: noKeys(), prevJumpIn: false, coyoteT: 0, bufT: 0, jumps: 0, vj: false,
    ladder: false, ladderBlockT: 0, wall: 0, wallSide: 0, wallT: 0, climbing: false, deciding: false, decideT: 0,
    lockT: 0, lockPush: 0, push: 0, impulses: [], forces: [], jumped: false, wallJumped: false, sliding: false,
  };
}

export interface PlatformEnv {
  S: Surfaces;
  ladders: BoxIndex<Proxy>;
}

const found: Proxy[] = [];

interface Wall {
  side: number; // −1 left, 1 right, 0 none
  scal: boolean;
  vy: number;
}
const wall: Wall = { side: 0, scal: false, vy: 0 };
const probe: Box = { x: 0, y: 0, w: 3, h: 0 };

// Walls: 3-px boxes touching each side (left first) over the height minus 8 px, against
// rectangle solids that can be grabbed. The answer is shared: read it before the next probe.
function probeWalls(m: Mover, solids: BoxIndex<Proxy> | null): Wall {
  wall.side = 0;
  wall.scal = false;
  wall.vy = 0;
  if (!solids) return wall;
  probe.h = Math.max(2, m.h - 8);
  probe.y = m.y;
  for (let side = -1; side <= 1; side += 2) {
    probe.x = m.x + side * (m.w / 2 + 1.5);
    for (const s of solids.query(probe.x - 1.5, m.y - probe.h / 2, probe.x + 1.5, m.y + probe.h / 2, found)) {
      if (s.poly || !s.grab || (m.owner !== null && s.owner === m.owner) || !overlaps(probe, s)) continue;
      wall.side = side;
      wall.scal = s.scal;
      wall.vy = s.vy;
      return wall;
    }
  }
  return wall;
}

// A ladder counts when it overlaps and the centres are closer than (ladder w + 0.2 × w) / 2.
function ladderAt(m: Mover, ladders: BoxIndex<Proxy>): boolean {
  for (const l of ladders.query(m.x - m.w / 2, m.y - m.h / 2, m.x + m.w / 2, m.y + m.h / 2, found)) {
    if (overlaps(m, l) && Math.abs(l.x - m.x) < (l.w + 0.2 * m.w) / 2) return true;
  }
  return false;
}

function jump(st: PlatformState, p: Params, extra: boolean): void {
  st.m.vy = -p.jump;
  st.m.fl = false;
  if (extra) st.jumps++;
  st.coyoteT = 0;
  st.bufT = 0;
  st.vj = p.vjump === 1;
  st.jumped = true;
}

function wallJump(st: PlatformState, p: Params, side: number): void {
  st.m.vy = -p.wjy;
  st.m.fl = false;
  st.lockPush = -side * p.wjx;
  st.lockT = p.wjlock;
  st.m.vx = st.lockPush;
  st.wallT = 0;
  st.climbing = false;
  st.deciding = false;
  st.vj = p.vjump === 1;
  st.jumped = true;
  st.wallJumped = true;
}

function applyPushes(st: PlatformState, p: Params, dt: number): void {
  if (st.push === 0 && !st.impulses.length && !st.forces.length) return;
  const m = st.m;
  for (const imp of st.impulses) {
    st.push += imp.x;
    if (imp.y) {
      if (m.vy * imp.y < 0) m.vy = 0;
      m.vy += imp.y;
      st.vj = false;
      if (imp.y < 0) m.fl = false;
    }
  }
  for (const f of st.forces) {
    st.push += f.x * dt;
    m.vy += f.y * dt;
  }
  st.impulses.length = 0;
  st.forces.length = 0;
  st.push *= Math.exp(-(m.fl ? p.exfr : p.exair) * dt);
  if (Math.abs(st.push) < 1 || !Number.isFinite(st.push)) st.push = 0;
}

function finish(st: PlatformState, keys: Keys, jumpIn: boolean, dt: number): void {
  st.prev.left = keys.left;
  st.prev.right = keys.right;
  st.prev.up = keys.up;
  st.prev.down = keys.down;
  st.prev.jump = keys.jump;
  st.prevJumpIn = jumpIn;
  st.lockT = Math.max(0, st.lockT - dt);
}

// A tick spent climbing a wall: only up and down move the character.
function climbStep(st: PlatformState, p: Params, keys: Keys, jumpIn: boolean, S: Surfaces, dt: number): void {
  const m = st.m;
  st.push = 0;
  m.vx = 0;
  m.vy = ((keys.down ? 1 : 0) - (keys.up ? 1 : 0)) * p.wclimb;
  m.fl = false; // on the floor again only when climbing down onto it
  moveY(m, m.vy * dt, S);
  finish(st, keys, jumpIn, dt);
}

// One step. `h` is the horizontal input (−1…1); `keys` are already filtered (keyboard off,
// blocked by a state) and include the simulated ones.
export function platformStep(st: PlatformState, p: Params, keys: Keys, h: number, env: PlatformEnv, dt: number): void {
  const m = st.m;
  const S = env.S;
  st.jumped = st.wallJumped = st.sliding = false;
  applyPushes(st, p, dt);

  const walls = probeWalls(m, p.wjump === 1 || p.wclimb > 0 ? S.solids : null);
  st.wall = walls.side;
  const climbWall = p.wclimb > 0 && walls.side !== 0 && walls.scal;
  const jumpIn = keys.jump || (keys.up && !climbWall);
  const jumpPressed = jumpIn && !st.prevJumpIn;
  const upPressed = keys.up && !st.prev.up;
  const spacePressed = keys.jump && !st.prev.jump;

  m.vx = st.lockT > 0 ? st.lockPush : h * p.speed;

  // Ladders.
  st.ladderBlockT = Math.max(0, st.ladderBlockT - dt);
  let handled = false;
  if (p.climb > 0 && ladderAt(m, env.ladders)) {
    if (st.ladder && spacePressed && !keys.up) {
      st.ladder = false;
      st.ladderBlockT = 0.25;
      jump(st, p, false);
      handled = true;
    } else if ((st.ladder || keys.up || keys.down) && st.ladderBlockT <= 0) {
      st.ladder = true;
      st.climbing = false;
      st.push = 0;
      m.vy = 0;
      moveX(m, 0.6 * m.vx * dt, S);
      moveY(m, ((keys.down ? 1 : 0) - (keys.up ? 1 : 0)) * p.climb * dt, S);
      m.fl = false;
      finish(st, keys, jumpIn, dt);
      return;
    }
  } else st.ladder = false;

  // Wall state in the air.
  if (!m.fl && walls.side !== 0) {
    st.wallT = p.wjcoyote;
    st.wallSide = walls.side;
  } else st.wallT = Math.max(0, st.wallT - dt);
  const side = walls.side || (st.wallT > 0 ? st.wallSide : 0);
  const away = side !== 0 && h !== 0 && Math.sign(h) === -side;

  // Climbable walls.
  if (p.wclimb > 0) {
    if (st.climbing) {
      const jumpOff = spacePressed || (upPressed && away);
      if (!climbWall || m.fl || away || jumpOff) {
        st.climbing = false;
        if (jumpOff && p.wjump === 1 && walls.side !== 0) {
          wallJump(st, p, walls.side);
          handled = true;
        }
      } else {
        climbStep(st, p, keys, jumpIn, S, dt);
        return;
      }
    } else if (climbWall && !handled) {
      const leave = () => {
        st.deciding = false;
        if (m.fl) jump(st, p, false);
        else if (p.wjump === 1) wallJump(st, p, walls.side);
        handled = true;
      };
      if (upPressed && !keys.jump) {
        if (away) leave();
        else {
          st.deciding = true;
          st.decideT = p.wjbuf;
        }
      } else if (st.deciding) {
        if (!keys.up) st.deciding = false;
        else if (away) leave();
        else st.decideT -= dt;
      }
      if (st.deciding && st.decideT <= 0) {
        st.deciding = false;
        st.climbing = true;
        climbStep(st, p, keys, jumpIn, S, dt);
        return;
      }
    } else st.deciding = false;
  }

  // Gravity and wall slides.
  m.vy += p.gravity * dt;
  if (!m.fl && walls.side !== 0 && h !== 0 && Math.sign(h) === walls.side && p.wjslide >= 0) {
    const limit = walls.vy + p.wjslide;
    if (m.vy > limit) {
      m.vy = limit;
      st.sliding = true;
    }
  }

  if (m.fl) {
    st.coyoteT = p.coyote;
    st.jumps = 0;
    st.vj = false;
  } else {
    st.coyoteT = Math.max(0, st.coyoteT - dt);
    st.bufT = Math.max(0, st.bufT - dt);
  }

  // Jump decision.
  if (!handled) {
    if (m.fl) {
      if (jumpIn || st.bufT > 0) jump(st, p, false);
    } else if (jumpPressed) {
      if (p.wjump === 1 && side !== 0 && st.coyoteT <= 0) wallJump(st, p, side);
      else if (st.coyoteT > 0) jump(st, p, false);
      else if (st.jumps < p.djump) jump(st, p, true);
      else if (p.jbuf > 0) st.bufT = p.jbuf;
    }
  }
  if (st.vj && m.vy < 0 && !jumpIn) m.vy = Math.max(m.vy, (-p.jump * p.vjcut) / 100);

  if (st.ladder || st.climbing) st.push = 0;
  const x0 = m.x;
  moveX(m, (m.vx + st.push) * dt, S);
  if (Math.abs(st.push) > 20 && m.x === x0) st.push = 0;
  moveY(m, m.vy * dt, S);
  finish(st, keys, jumpIn, dt);
}

// Jump-thrus no longer overlapping leave the set being dropped through; an object on the floor
// that asks to drop adds every jump-thru under its feet (its box 2 px lower overlaps it and its
// feet are at most 2 px below the top).
export function updateDrops(m: Mover, wantDrop: boolean, jumpthrus: BoxIndex<Proxy>): void {
  if (m.dropping) {
    for (const owner of m.dropping) {
      let still = false;
      for (const j of jumpthrus.query(m.x - m.w / 2, m.y - m.h / 2, m.x + m.w / 2, m.y + m.h / 2, found)) {
        if (j.owner === owner && overlaps(m, j)) still = true;
      }
      if (!still) m.dropping.delete(owner);
    }
  }
  if (!wantDrop || !m.fl) return;
  const feet = m.y + m.h / 2;
  const low: Box = { x: m.x, y: m.y + 2, w: m.w, h: m.h };
  for (const j of jumpthrus.query(m.x - m.w / 2, m.y - m.h / 2 + 2, m.x + m.w / 2, m.y + m.h / 2 + 2, found)) {
    if (!j.owner || !overlaps(low, j) || feet - (j.y - j.h / 2) > 2) continue;
    (m.dropping ??= new Set()).add(j.owner);
  }
}

// One tick of the game: the core step (module systems, waits, events) wrapped by the frame work
// that follows it (end-of-frame removal, pause requests, input clearing, layout changes).
import { scrollCamera } from './camera';
import { runDueWaits, runList, wireExpressionCalls } from './events';
import { warn } from './messages';
import { viewToLayer } from './pointer';
import { startLayout } from './state';
import type { Game, Inst, Phase, RunState, World } from './types';
import { buildWorld } from './world';

export const MAX_DT = 0.1;

// Frame-rate cap: the smaller of the project's and light mode's when both are set, else whichever
// is; 0 = none.
export function frameCap(projectFps: number, lightFps: number): number {
  const p = Number(projectFps) > 0 ? Number(projectFps) : 0;
  const l = Number(lightFps) > 0 ? Number(lightFps) : 0;
  return p && l ? Math.min(p, l) : p || l;
}

// With a cap, a frame that comes less than 1000 / cap − 1 ms after the last processed one is skipped.
export function skipFrame(now: number, last: number, cap: number): boolean {
  return last >= 0 && cap > 0 && now - last < 1000 / cap - 1;
}

// An instance in its own hit-stop (`_hs` real seconds left, counted down by the hit-stop module)
// stands still: no animation, behaviour or state-machine time passes for it.
export const inOwnHitStop = (inst: Inst): boolean => Number(inst._hs) > 0;

// Sprites' animation clocks advance only on enabled layers, and not while the object is in hit-stop.
function advanceAnimations(rs: RunState, dt: number): void {
  const off = rs.layers.some((l) => !l.enabled) ? new Set(rs.layers.filter((l) => !l.enabled).map((l) => l.id)) : null;
  for (const inst of rs.instances) {
    if (inst.dead || (off && off.has(inst.layer)) || inOwnHitStop(inst)) continue;
    if (inst.type === 'sprite' || inst.anims) inst._at = (Number(inst._at) || 0) + dt;
  }
}

// The modules' systems of one stage, in module order.
function runSystems(rs: RunState, phase: Phase, dt: number): void {
  const paused = rs.paused;
  for (const s of rs.game.catalogue.systems[phase]) if (!paused || s.whilePaused) s.run(rs, dt);
}

function reportErrors(w: World): void {
  const rs = w.rs;
  for (const t of w.trace) {
    if (!t.error) continue;
    const key = t.id + '\n' + t.why;
    if (rs.reported.has(key)) continue;
    rs.reported.add(key);
    warn(rs.game, `evento ${t.id}: ${t.why}`);
  }
}

export function coreStep(rs: RunState, dt: number): void {
  const paused = rs.paused;
  if (!paused) advanceAnimations(rs, dt);
  runSystems(rs, 'advance', dt);
  if (!rs.world) {
    rs.world = buildWorld(rs);
    wireExpressionCalls(rs.world);
    if (rs.game.validation.length) warn(rs.game, `${rs.game.validation.length} aviso(s) en el proyecto: revisa la consola al salir`);
  }
  const w = rs.world;
  w.dt = paused ? 0 : dt;
  w.trace = [];
  runSystems(rs, 'beforeEvents', w.dt);
  if (!paused) runDueWaits(w, (m) => warn(rs.game, m));
  runList(w, w.events, new Map(), paused);
  runSystems(rs, 'afterEvents', w.dt);
  reportErrors(w);
}

// Shared by every tick that removed nothing; frozen so no one can add to it.
const NONE_REMOVED = Object.freeze([]) as unknown as Inst[];

function removeDead(rs: RunState): void {
  const all = rs.instances;
  let any = false;
  for (let k = 0; k < all.length; k++) {
    if (all[k].dead) {
      any = true;
      break;
    }
  }
  if (!any) {
    rs.removedLast = NONE_REMOVED;
    return;
  }
  const removed = all.filter((i) => i.dead);
  rs.removedLast = removed;
  for (const i of removed) i.gone = true;
  rs.instances = rs.instances.filter((i) => !i.dead);
  rs.version++;
}

function clearInput(rs: RunState): void {
  const inp = rs.input;
  if (inp.pressed.size) inp.pressed.clear();
  if (inp.released.size) inp.released.clear();
  if (inp.mPressed.size) inp.mPressed.clear();
  if (inp.mReleased.size) inp.mReleased.clear();
  inp.wheel = 0;
  inp.dbl = false;
  const c = inp.clicked;
  if (c.l.length || c.r.length || c.d.length) inp.clicked = { l: [], r: [], d: [] };
  inp.any = false;
  inp.typedNow = false;
  if (inp.typedMatched) inp.typed = [];
  inp.typedMatched = false;
}

function changeLayout(game: Game, rs: RunState): void {
  const { id, keep } = rs.pendingLayout!;
  rs.pendingLayout = null;
  startLayout(game, id, {
    held: rs.input.held,
    globals: keep ? rs.globals : null,
    data: keep ? rs.data : null,
    checkpoints: rs.checkpoints,
  });
}

// Events already catch their own errors; this keeps a failing module or a damaged document from
// stopping the frame loop. Each stage reports a given message once per run.
function guarded(game: Game, stage: string, fn: () => void): void {
  try {
    fn();
  } catch (e) {
    const rs = game.rs;
    const msg = `${stage}: ${e instanceof Error ? e.message : String(e)}`;
    if (rs.reported.has(msg)) return;
    rs.reported.add(msg);
    warn(game, msg);
  }
}

// One frame of logic with an already clamped real time step (seconds). `nowMs` is the frame
// clock used for HUD ages and the log throttle. Returns the run state that is current afterwards.
export function tick(game: Game, dtR: number, nowMs: number): RunState {
  const rs = game.rs;
  game.nowMs = nowMs;
  let real = Math.min(Math.max(dtR, 0), MAX_DT);
  let frozen = false;
  if (game.catalogue.frameTime) {
    guarded(game, 'tiempo', () => {
      const bent = game.catalogue.frameTime!(rs, real);
      real = Math.min(Math.max(Number(bent.dtR) || 0, 0), MAX_DT);
      frozen = bent.frozen;
    });
  }
  // A global hit-stop freezes the clock and every timed system; events still run (with a zero step).
  const dt = frozen ? 0 : real * rs.clock.scale;
  rs.clock.frameMs = nowMs;
  rs.clock.frozen = frozen;
  if (!rs.paused) rs.clock.time += dt;
  if (rs.input.px >= 0) {
    const p = viewToLayer(rs, rs.input.px, rs.input.py);
    rs.input.lx = p.x;
    rs.input.ly = p.y;
  }
  guarded(game, 'antes del paso', () => game.hooks.beforeStep?.(rs));
  guarded(game, 'eventos', () => coreStep(rs, dt));
  guarded(game, 'después del paso', () => game.hooks.afterStep?.(rs));
  if (!rs.paused) guarded(game, 'cámara', () => (game.catalogue.camera ?? scrollCamera)(rs, dt));
  guarded(game, 'fin del paso', () => runSystems(rs, 'frameEnd', dt));
  removeDead(rs);
  rs.clock.first = false;
  rs.clock.tick++;
  rs.pauseChanged = '';
  if (rs.pauseReq !== null) {
    if (rs.pauseReq !== rs.paused) rs.pauseChanged = rs.pauseReq ? 'pause' : 'resume';
    rs.paused = rs.pauseReq;
    rs.pauseReq = null;
  }
  clearInput(rs);
  if (rs.pendingLayout) guarded(game, 'cambio de layout', () => changeLayout(game, rs));
  return game.rs;
}

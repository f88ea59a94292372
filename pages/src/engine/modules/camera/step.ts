// The camera step with effects: channels, shake, and following a target with transitions. Runs
// in place of the plain "Scroll to" step, after the events of every unpaused frame.
import { approachPoint, scrollPoint, scrollTarget, type Inst, type Json, type RunState } from '../../runtime';
import { stepChannel } from './channels';
import { fxOf, shakeRng, type CameraFx, type Transition } from './state';

export const MIN_ZOOM = 0.05;

function stepEffects(rs: RunState, fx: CameraFx, dt: number): void {
  const cam = rs.camera;
  const z = stepChannel(fx.ch.zoom, fx.zoom, dt);
  if (z !== null) fx.zoom = Math.max(MIN_ZOOM, z);
  const r = stepChannel(fx.ch.rot, fx.rot, dt);
  if (r !== null) fx.rot = r;
  const x = stepChannel(fx.ch.cx, cam.x, dt);
  const y = stepChannel(fx.ch.cy, cam.y, dt);
  if (x !== null) cam.x = x;
  if (y !== null) cam.y = y;
  if (x !== null || y !== null) cam.placed = true;
  const s = fx.shake;
  if (s) {
    s.t += dt;
    if (s.t >= s.d) {
      fx.shake = null;
      fx.sx = fx.sy = 0;
    } else {
      const k = s.fade ? 1 - s.t / s.d : 1;
      const rng = shakeRng(rs, fx);
      fx.sx = (rng() * 2 - 1) * s.a * k;
      fx.sy = (rng() * 2 - 1) * s.a * k;
    }
  }
  publish(rs, fx);
}

// Copies the effect values onto the run's camera, which the drawing and the pointer read.
export function publish(rs: RunState, fx: CameraFx): void {
  const cam = rs.camera;
  cam.zoom = fx.zoom;
  cam.rot = fx.rot;
  cam.shakeX = fx.sx;
  cam.shakeY = fx.sy;
}

function scrollOf(inst: Inst): Json {
  for (const b of Array.isArray(inst.bhv) ? inst.bhv : []) if (b && b.t === 'scroll') return b;
  return null;
}

const alive = (i: Inst | null): i is Inst => !!i && !i.dead && !i.gone;

function currentTarget(rs: RunState, fx: CameraFx): { inst: Inst; bhv: Json } | null {
  if (alive(fx.forced)) return { inst: fx.forced, bhv: scrollOf(fx.forced) };
  return scrollTarget(rs);
}

// A change of target: the pending transition (set by "Cámara sigue a este objeto" or "Volver a
// seguir") or the target's own "Scroll to" settings decide how the camera gets there. Returns
// 'snap' for "Al instante", 'smooth' when neither names a transition (the plain "Scroll to"
// smoothing then carries the camera over).
function beginTransition(rs: RunState, fx: CameraFx, bhv: Json): Transition | 'snap' | 'smooth' {
  const p: Json = (bhv && bhv.p) ?? {};
  if (!fx.pending && (p.trans === undefined || p.trans === null || p.trans === '')) return 'smooth';
  const type = fx.pending ? fx.pending.type : Number(p.trans) || 0;
  const d = Math.max(0.01, fx.pending ? fx.pending.d : Number(p.tsec) || 0);
  fx.pending = null;
  if (!(type >= 1 && type <= 5)) return 'snap';
  return { type: Math.floor(type), t: 0, d, sx: rs.camera.x, sy: rs.camera.y, switched: false };
}

export const transitionEase = (type: number, p: number): number =>
  type === 4 ? p * p * (3 - 2 * p) : type === 5 ? 1 - (1 - p) * (1 - p) : p;

function stepTransition(rs: RunState, tr: Transition, tx: number, ty: number, dt: number): boolean {
  const cam = rs.camera;
  tr.t += dt;
  const p = Math.min(1, tr.t / tr.d);
  if (tr.type === 1) approachPoint(rs, tx, ty, null, dt, true);
  else if (tr.type === 2) {
    if (p >= 0.5) {
      tr.switched = true;
      approachPoint(rs, tx, ty, null, dt, true);
    }
  } else {
    const e = transitionEase(tr.type, p);
    cam.x = tr.sx + (tx - tr.sx) * e;
    cam.y = tr.sy + (ty - tr.sy) * e;
  }
  return p >= 1;
}

// What the drawing lays over the view during a transition: the old view fading out
// ("Desvanecido") or a black cover ("Fundido a negro").
function publishCover(rs: RunState, tr: Transition | null): void {
  const cam = rs.camera;
  cam.cover = 0;
  cam.ghost = null;
  if (!tr) return;
  const p = Math.min(1, tr.t / tr.d);
  if (tr.type === 2) cam.cover = p < 0.5 ? 2 * p : 2 - 2 * p;
  else if (tr.type === 1 && p < 1) cam.ghost = { x: tr.sx, y: tr.sy, alpha: 1 - p };
}

function follow(rs: RunState, fx: CameraFx, dt: number): void {
  if (fx.free) return;
  const t = currentTarget(rs, fx);
  if (!t) return;
  const pt = scrollPoint(rs, t.inst, t.bhv);
  if (t.inst !== fx.last) {
    fx.last = t.inst;
    fx.trans = null;
    if (rs.camera.placed) {
      const how = beginTransition(rs, fx, t.bhv);
      if (how === 'snap') return approachPoint(rs, pt.x, pt.y, t.bhv, dt, true);
      if (how !== 'smooth') fx.trans = how;
    }
  }
  if (fx.trans) {
    if (stepTransition(rs, fx.trans, pt.x, pt.y, dt)) fx.trans = null;
    return;
  }
  approachPoint(rs, pt.x, pt.y, t.bhv, dt);
}

export function cameraStep(rs: RunState, dt: number): void {
  const fx = fxOf(rs);
  stepEffects(rs, fx, dt);
  follow(rs, fx, dt);
  publishCover(rs, fx.trans);
}

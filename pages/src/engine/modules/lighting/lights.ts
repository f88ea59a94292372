// The lights of a frame: which objects shine, how strongly, how far and where, with flicker and
// pulse computed from the game clock. Pure: the drawing and the "inside a light" test share it.
import { readParams, type Params } from '../../behaviours';
import { warn, type Inst, type Json, type RunState } from '../../runtime';
import { LIGHT, lightColour } from './behaviours';

export interface ActiveLight {
  inst: Inst;
  layer: number; // layer id
  x: number;
  y: number;
  r: number;
  // The radius without flicker or pulse (r never exceeds it): shadows are cast over this square,
  // so a flickering light keeps its shadow shape from frame to frame.
  reach: number;
  k: number; // intensity after flicker and pulse (> 0)
  colour: string;
  soft: number; // 0..1
  mode: number; // 0 darkness only, 1 glow only, 2 both
  glow: number; // %
  cone: number; // degrees, 1..360
  dir: number; // radians: object rotation + the light's direction
  shadow: number; // 0 none, 1 shadow casters, 2 casters and solids
}

// Flicker and pulse factor f at game time t for a light of id (uid or id, mod 97).
export function lightFactor(t: number, id: number, p: { flick: number; fspeed: number; pulse: number; pper: number }): number {
  let f = 1;
  if (p.flick > 0) {
    const ts = t * p.fspeed;
    const n = (Math.sin(ts + 1.7 * id) + 0.6 * Math.sin(1.93 * ts + 3.1 * id) + 0.3 * Math.sin(3.7 * ts + 0.9 * id)) / 1.9;
    f = 1 - (p.flick / 100) * (0.5 + 0.5 * n);
  }
  if (p.pulse > 0) f *= 1 - (p.pulse / 100) * (0.5 + 0.5 * Math.sin((2 * Math.PI * t) / Math.max(0.1, p.pper) + id));
  return f;
}

export function lightBehaviour(inst: Inst): Json | null {
  if (!Array.isArray(inst.bhv)) return null;
  for (const b of inst.bhv as Json[]) if (b && b.t === 'light' && b.on !== false) return b;
  return null;
}

function reportBad(rs: RunState) {
  return (b: { param: { k: string; l: string }; raw: unknown; used: number }) => {
    const key = 'light:' + b.param.k + ':' + String(b.raw);
    if (rs.reported.has(key)) return;
    rs.reported.add(key);
    warn(rs.game, `«${LIGHT.label}»: el valor ${JSON.stringify(b.raw) ?? String(b.raw)} de «${b.param.l}» no es válido; se usa ${b.used}`);
  };
}

const finite = (v: unknown): number => (Number.isFinite(Number(v)) ? Number(v) : 0);

// One light as it shines at time t, or null when it is off or gives no light (k ≤ 0).
export function shine(rs: RunState, inst: Inst, b: Json, t: number, scratch: Params = {}): ActiveLight | null {
  const p = readParams(LIGHT, b.p, scratch, reportBad(rs));
  if (!p.on) return null;
  const id = Math.abs(Math.trunc(finite(inst.uid ?? inst.id))) % 97;
  const f = lightFactor(t, id, { flick: p.flick, fspeed: p.fspeed, pulse: p.pulse, pper: p.pper });
  const k = (p.inten / 100) * f;
  if (!(k > 0)) return null;
  const rot = (finite(inst.rot) * Math.PI) / 180;
  const c = Math.cos(rot), s = Math.sin(rot);
  const x = finite(inst.x) + p.offx * c - p.offy * s;
  const y = finite(inst.y) + p.offx * s + p.offy * c;
  return {
    inst, layer: inst.layer, x, y, r: p.radius * Math.min(1, 0.9 + 0.1 * f), reach: p.radius, k, colour: lightColour(b.p),
    soft: p.soft / 100, mode: p.mode, glow: p.glow, cone: p.cone, dir: rot + (p.dir * Math.PI) / 180, shadow: p.shadow,
  };
}

// Every light shining this frame: live, visible objects on shown layers with an enabled light.
export function activeLights(rs: RunState): ActiveLight[] {
  const shown = new Set(rs.layers.filter((l) => l.vis && l.op > 0).map((l) => l.id));
  const out: ActiveLight[] = [];
  const t = rs.clock.time;
  for (const inst of rs.instances) {
    if (inst.dead || inst.gone || inst.hid || !shown.has(inst.layer)) continue;
    const b = lightBehaviour(inst);
    if (!b) continue;
    const l = shine(rs, inst, b, t);
    if (l) out.push(l);
  }
  return out;
}

export interface LayerCam {
  x: number;
  y: number;
  hw: number; // half the visible area, widened under zoom-out or rotation
  hh: number;
}

// Drops lights that cannot reach the view of their layer; when more than `max` remain, keeps
// the ones nearest their layer's camera point (order among the kept is preserved).
export function cullLights(lights: ActiveLight[], cams: ReadonlyMap<number, LayerCam>, max: number): ActiveLight[] {
  const near: { l: ActiveLight; d: number }[] = [];
  for (const l of lights) {
    const c = cams.get(l.layer);
    if (!c) continue;
    const dx = Math.abs(l.x - c.x), dy = Math.abs(l.y - c.y);
    if (dx > l.r + c.hw || dy > l.r + c.hh) continue;
    near.push({ l, d: dx * dx + dy * dy });
  }
  if (near.length <= max) return near.map((n) => n.l);
  const keep = new Set([...near].sort((a, b) => a.d - b.d).slice(0, Math.max(0, max)).map((n) => n.l));
  return lights.filter((l) => keep.has(l));
}

// Is the point inside the light's cone (always for a full circle)?
export function inCone(l: ActiveLight, px: number, py: number): boolean {
  if (l.cone >= 360) return true;
  const a = Math.atan2(py - l.y, px - l.x) - l.dir;
  const d = Math.abs(Math.atan2(Math.sin(a), Math.cos(a)));
  return d <= ((l.cone / 2) * Math.PI) / 180;
}

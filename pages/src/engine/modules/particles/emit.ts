// Particle emitters: the particles of each `particles` instance live in this module's slot, keyed
// by instance, and last as long as the layout's run state.
import { slot, slotOf, type Inst, type RunState } from '../../runtime';

export interface Particle {
  x: number;
  y: number;
  vx: number;
  vy: number;
  age: number;
}

export interface Emitter {
  ps: Particle[];
  acc: number; // particles owed by the continuous rate
  off: boolean; // "Apagar partículas": no continuous emission (bursts still work)
}

const EMITTERS = slot(() => new WeakMap<Inst, Emitter>());

export function emitterOf(rs: RunState, inst: Inst): Emitter {
  const all = slotOf(rs, EMITTERS);
  let e = all.get(inst);
  if (!e) all.set(inst, (e = { ps: [], acc: 0, off: false }));
  return e;
}

// The particles an instance shows now (empty for one that never emitted).
export function particlesOf(rs: RunState, inst: Inst): readonly Particle[] {
  return slotOf(rs, EMITTERS).get(inst)?.ps ?? [];
}

// Particle effects use an unseeded generator: they are decoration and must not shift the
// seeded sequence that game logic depends on.
export function emitParticle(e: Emitter, inst: Inst, at?: { x: number; y: number }): void {
  const a = (((Number(inst.angle) || 0) + (Math.random() - 0.5) * (Number(inst.spread) || 0)) * Math.PI) / 180;
  const sp = Number(inst.speed) || 0;
  e.ps.push({ x: at?.x ?? inst.x, y: at?.y ?? inst.y, vx: Math.cos(a) * sp, vy: Math.sin(a) * sp, age: 0 });
}

function advanceEmitter(e: Emitter, inst: Inst, dt: number): void {
  const life = Math.max(0.05, Number(inst.life) || 1.5);
  const g = Number(inst.gravity) || 0;
  for (const p of e.ps) {
    p.age += dt;
    p.vy += g * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
  }
  e.ps = e.ps.filter((p) => p.age < life);
  if (e.off) return;
  e.acc += (Number(inst.rate) || 0) * dt;
  const max = Number(inst.max) || 300;
  while (e.acc >= 1) {
    e.acc -= 1;
    if (e.ps.length < max) emitParticle(e, inst);
  }
}

// The particle instances of the scene in scene order, remade when the scene changes shape.
const EMITTER_LIST = slot(() => ({ arr: null as Inst[] | null, len: -1, version: -1, list: [] as Inst[] }));

function particleInstances(rs: RunState): Inst[] {
  const c = slotOf(rs, EMITTER_LIST);
  if (c.arr !== rs.instances || c.len !== rs.instances.length || c.version !== rs.version) {
    c.arr = rs.instances;
    c.len = rs.instances.length;
    c.version = rs.version;
    c.list = rs.instances.filter((i) => i.type === 'particles');
  }
  return c.list;
}

// Particle systems advance only on enabled layers, and not while paused.
export function advanceParticles(rs: RunState, dt: number): void {
  const list = particleInstances(rs);
  if (!list.length) return;
  const off = rs.layers.some((l) => !l.enabled) ? new Set(rs.layers.filter((l) => !l.enabled).map((l) => l.id)) : null;
  for (const inst of list) {
    if (inst.dead || (off && off.has(inst.layer))) continue;
    advanceEmitter(emitterOf(rs, inst), inst, dt);
  }
}

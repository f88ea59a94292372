// Drawing a particle emitter: each particle fades from `color` to `color2` and shrinks to half
// its size over its life.
import type { DrawSurface, Inst, RunState, VisibleArea } from '../../runtime';
import { particlesOf } from './emit';

// Particle colours between `color` and `color2`, in 32 steps; the strings are cached.
const COLOUR_CACHE_MAX = 8192;
const colourCache = new Map<string, string>();
function rgb(hex: string): [number, number, number] {
  const m = /^#?([0-9a-f]{6}|[0-9a-f]{3})$/i.exec(hex.trim());
  if (!m) return [255, 255, 255];
  const h = m[1].length === 3 ? m[1].replace(/./g, (c) => c + c) : m[1];
  return [parseInt(h.slice(0, 2), 16), parseInt(h.slice(2, 4), 16), parseInt(h.slice(4, 6), 16)];
}
function mix(c1: string, c2: string, k: number): string {
  const step = Math.round(k * 32);
  const key = `${c1}|${c2}|${step}`;
  let out = colourCache.get(key);
  if (!out) {
    const a = rgb(c1), b = rgb(c2), t = step / 32;
    out = `rgb(${Math.round(a[0] + (b[0] - a[0]) * t)},${Math.round(a[1] + (b[1] - a[1]) * t)},${Math.round(a[2] + (b[2] - a[2]) * t)})`;
    if (colourCache.size >= COLOUR_CACHE_MAX) colourCache.clear();
    colourCache.set(key, out);
  }
  return out;
}

export function drawParticles(ctx: DrawSurface, inst: Inst, alpha: number, v: VisibleArea, rs: RunState): void {
  const life = Math.max(0.05, Number(inst.life) || 1.5);
  const size = Number(inst.size) || 8;
  const c1 = String(inst.color ?? '#ffb347'), c2 = String(inst.color2 ?? '#ff3b3b');
  const ps = particlesOf(rs, inst);
  const cull = ps.length > 24;
  for (const p of ps) {
    if (cull && (Math.abs(p.x - v.x) > v.hw + size || Math.abs(p.y - v.y) > v.hh + size)) continue;
    const k = Math.min(1, p.age / life);
    ctx.globalAlpha = alpha * (1 - k);
    ctx.fillStyle = mix(c1, c2, k);
    const r = size * (1 - k / 2);
    if (inst.pshape === 'square') ctx.fillRect(p.x - r, p.y - r, r * 2, r * 2);
    else {
      ctx.beginPath();
      ctx.arc(p.x, p.y, r, 0, Math.PI * 2);
      ctx.fill();
    }
  }
}

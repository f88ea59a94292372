// The sprite editor's heaviest pixel work against plain typed-array loops doing the same work in
// the same process: a flood fill of a 1024 × 1024 layer, and flattening 8 layers of 512 × 512
// with mixed blend modes. Prints CPU milliseconds per run and the ratios.
import { createBitmap, packRgba, type Bitmap } from '../../pages/src/common/pixels/bitmap';
import type { BlendMode } from '../../pages/src/common/pixels/blend';
import { floodFill } from '../../pages/src/common/pixels/fill';
import { flatten } from '../../pages/src/common/pixels/flatten';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const ROUND_MS = Number(process.env.BENCH_ROUND_MS ?? 300);

// CPU time of this process (user + system): waiting for a shared core does not count.
const cpuMs = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1000; };

function msPerRun(prepare: () => void, work: () => void): number {
  let n = 0, spent = 0;
  while (n < 3 || spent < ROUND_MS) {
    prepare();
    const t0 = cpuMs();
    work();
    spent += cpuMs() - t0;
    n++;
  }
  return spent / n;
}

function best(prepare: () => void, work: () => void): number {
  let b = Infinity;
  for (let r = 0; r < ROUNDS; r++) b = Math.min(b, msPerRun(prepare, work));
  return b;
}

function mulberry32(seed: number) {
  return () => {
    seed |= 0; seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// --- flood fill ------------------------------------------------------------------------------

const SIDE = 1024;
// A layer with scattered walls: about a quarter of the pixels block the fill, so the region is a
// ragged shape rather than a plain rectangle.
const walls = (() => {
  const b = createBitmap(SIDE, SIDE);
  const r = mulberry32(7);
  const px = new Uint32Array(b.data.buffer);
  const wall = packRgba(0, 0, 0, 255);
  for (let i = 0; i < px.length; i++) if (r() < 0.25) px[i] = wall;
  px[0] = 0;
  return b;
})();
const work = createBitmap(SIDE, SIDE);
const reset = () => work.data.set(walls.data);
const RED = packRgba(255, 0, 0, 255);

/** The textbook fill: a stack of pixels, four neighbours each. */
function plainFill(b: Bitmap, x: number, y: number, value: number): void {
  const px = new Uint32Array(b.data.buffer);
  const w = b.w, h = b.h;
  const target = px[y * w + x];
  if (target === value) return;
  const stack = new Int32Array(w * h * 4 + 1);
  let sp = 0;
  stack[sp++] = y * w + x;
  while (sp > 0) {
    const i = stack[--sp];
    if (px[i] !== target) continue;
    px[i] = value;
    const cx = i % w;
    if (cx > 0) stack[sp++] = i - 1;
    if (cx < w - 1) stack[sp++] = i + 1;
    if (i >= w) stack[sp++] = i - w;
    if (i < w * (h - 1)) stack[sp++] = i + w;
  }
}

reset(); floodFill(work, 0, 0, [255, 0, 0, 255]);
const ours = new Uint8ClampedArray(work.data);
reset(); plainFill(work, 0, 0, RED);
if (!ours.every((v, i) => v === work.data[i])) throw new Error('the two fills disagree');

const fillOurs = best(reset, () => floodFill(work, 0, 0, [255, 0, 0, 255]));
const fillPlain = best(reset, () => plainFill(work, 0, 0, RED));

// --- flattening ------------------------------------------------------------------------------

const FW = 512, FH = 512;
const MODES: BlendMode[] = ['normal', 'multiply', 'screen', 'overlay', 'add', 'soft-light', 'difference', 'color'];
const layers = MODES.map((bl, k) => {
  const b = createBitmap(FW, FH);
  const r = mulberry32(100 + k);
  for (let i = 0; i < b.data.length; i += 4) {
    b.data[i] = r() * 256; b.data[i + 1] = r() * 256; b.data[i + 2] = r() * 256;
    b.data[i + 3] = r() < 0.2 ? 0 : 128 + r() * 128;
  }
  return { bitmap: b, vis: true, op: 60 + k * 5, bl };
});

// The same formulas written straight into one loop per layer, the mode chosen per pixel.
function plainFlatten(): Uint8ClampedArray {
  const out = new Uint8ClampedArray(FW * FH * 4);
  for (const l of layers) {
    const src = l.bitmap.data, k = l.op / 100 / 255;
    for (let i = 0; i < out.length; i += 4) {
      const sa = src[i + 3] * k;
      if (sa === 0) continue;
      const ba = out[i + 3] / 255;
      const oa = sa + ba * (1 - sa);
      const cb = [out[i] / 255, out[i + 1] / 255, out[i + 2] / 255];
      const cs = [src[i] / 255, src[i + 1] / 255, src[i + 2] / 255];
      let m = [0, 0, 0];
      if (l.bl === 'color') {
        const lum = (c: number[]) => 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
        const d = lum(cb) - lum(cs);
        let c = [cs[0] + d, cs[1] + d, cs[2] + d];
        const L = lum(c), n = Math.min(...c), x = Math.max(...c);
        if (n < 0) c = c.map((v) => L + ((v - L) * L) / (L - n));
        if (x > 1) c = c.map((v) => L + ((v - L) * (1 - L)) / (x - L));
        m = c;
      } else {
        for (let j = 0; j < 3; j++) {
          const b = cb[j], s = cs[j];
          switch (l.bl) {
            case 'normal': m[j] = s; break;
            case 'multiply': m[j] = b * s; break;
            case 'screen': m[j] = b + s - b * s; break;
            case 'overlay': m[j] = b <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b); break;
            case 'add': m[j] = Math.min(1, b + s); break;
            case 'soft-light': m[j] = s <= 0.5 ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * ((b <= 0.25 ? ((16 * b - 12) * b + 4) * b : Math.sqrt(b)) - b); break;
            case 'difference': m[j] = Math.abs(b - s); break;
            default: m[j] = s;
          }
        }
      }
      for (let j = 0; j < 3; j++) {
        const mix = l.bl === 'normal' || ba === 0 ? cs[j] * sa + cb[j] * ba * (1 - sa) : sa * (1 - ba) * cs[j] + sa * ba * m[j] + (1 - sa) * ba * cb[j];
        out[i + j] = (mix / oa) * 255;
      }
      out[i + 3] = oa * 255;
    }
  }
  return out;
}

const flatOurs = flatten(FW, FH, layers).data;
const flatPlain = plainFlatten();
let worst = 0;
for (let i = 0; i < flatOurs.length; i++) worst = Math.max(worst, Math.abs(flatOurs[i] - flatPlain[i]));
if (worst > 1) throw new Error(`the two flattenings disagree by ${worst}`);

const none = () => {};
const flatMs = best(none, () => flatten(FW, FH, layers));
const flatPlainMs = best(none, () => plainFlatten());

const row = (name: string, a: number, b: number) =>
  console.log(`${name.padEnd(38)} mobile ${a.toFixed(2).padStart(8)} ms   plain loop ${b.toFixed(2).padStart(8)} ms   ratio ${(a / b).toFixed(2)}`);
console.log('VORAN Mobile pixel work (CPU time, best of rounds; ratio < 1 = faster than the plain loop)');
row('flood fill 1024 × 1024', fillOurs, fillPlain);
row('flatten 8 layers 512 × 512, mixed', flatMs, flatPlainMs);

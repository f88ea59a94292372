// Layer blend modes and the compositing of one layer over another. Colours are 0–1 floats; the
// separable and non-separable mode formulas and the source-over mix follow the usual compositing
// model (W3C Compositing and Blending), so a flattened frame looks like the canvas preview.

export const BLEND_MODES = [
  ['normal', 'Normal'],
  ['multiply', 'Multiplicar'],
  ['screen', 'Trama'],
  ['add', 'Sumar (luz)'],
  ['overlay', 'Superponer'],
  ['darken', 'Oscurecer'],
  ['lighten', 'Aclarar'],
  ['color-dodge', 'Sobreexponer'],
  ['color-burn', 'Subexponer'],
  ['hard-light', 'Luz fuerte'],
  ['soft-light', 'Luz suave'],
  ['difference', 'Diferencia'],
  ['exclusion', 'Exclusión'],
  ['hue', 'Tono'],
  ['saturation', 'Saturación'],
  ['color', 'Color'],
  ['luminosity', 'Luminosidad'],
] as const;

export type BlendMode = (typeof BLEND_MODES)[number][0];

const KEYS = new Set<string>(BLEND_MODES.map((m) => m[0]));
export function asBlendMode(v: unknown): BlendMode {
  return typeof v === 'string' && KEYS.has(v) ? (v as BlendMode) : 'normal';
}

type Sep = (cb: number, cs: number) => number;

const hardLight: Sep = (cb, cs) => (cs <= 0.5 ? cb * 2 * cs : cb + (2 * cs - 1) - cb * (2 * cs - 1));

export const SEPARABLE: Partial<Record<BlendMode, Sep>> = {
  normal: (_cb, cs) => cs,
  multiply: (cb, cs) => cb * cs,
  screen: (cb, cs) => cb + cs - cb * cs,
  add: (cb, cs) => Math.min(1, cb + cs),
  overlay: (cb, cs) => hardLight(cs, cb),
  darken: (cb, cs) => Math.min(cb, cs),
  lighten: (cb, cs) => Math.max(cb, cs),
  'color-dodge': (cb, cs) => (cb === 0 ? 0 : cs >= 1 ? 1 : Math.min(1, cb / (1 - cs))),
  'color-burn': (cb, cs) => (cb >= 1 ? 1 : cs <= 0 ? 0 : 1 - Math.min(1, (1 - cb) / cs)),
  'hard-light': hardLight,
  'soft-light': (cb, cs) => {
    if (cs <= 0.5) return cb - (1 - 2 * cs) * cb * (1 - cb);
    const d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : Math.sqrt(cb);
    return cb + (2 * cs - 1) * (d - cb);
  },
  difference: (cb, cs) => Math.abs(cb - cs),
  exclusion: (cb, cs) => cb + cs - 2 * cb * cs,
};

type Rgb = [number, number, number];
const lum = (c: Rgb) => 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];

function clipColour(c: Rgb): Rgb {
  const l = lum(c);
  const n = Math.min(c[0], c[1], c[2]);
  const x = Math.max(c[0], c[1], c[2]);
  let out: Rgb = [c[0], c[1], c[2]];
  if (n < 0) out = out.map((v) => l + ((v - l) * l) / (l - n)) as Rgb;
  if (x > 1) out = out.map((v) => l + ((v - l) * (1 - l)) / (x - l)) as Rgb;
  return out;
}

function setLum(c: Rgb, l: number): Rgb {
  const d = l - lum(c);
  return clipColour([c[0] + d, c[1] + d, c[2] + d]);
}

const sat = (c: Rgb) => Math.max(c[0], c[1], c[2]) - Math.min(c[0], c[1], c[2]);

function setSat(c: Rgb, s: number): Rgb {
  const idx = [0, 1, 2].sort((a, b) => c[a] - c[b]);
  const [lo, mid, hi] = idx;
  const out: Rgb = [0, 0, 0];
  if (c[hi] > c[lo]) {
    out[mid] = ((c[mid] - c[lo]) * s) / (c[hi] - c[lo]);
    out[hi] = s;
  }
  return out;
}

export const NON_SEPARABLE: Partial<Record<BlendMode, (cb: Rgb, cs: Rgb) => Rgb>> = {
  hue: (cb, cs) => setLum(setSat(cs, sat(cb)), lum(cb)),
  saturation: (cb, cs) => setLum(setSat(cb, sat(cs)), lum(cb)),
  color: (cb, cs) => setLum(cs, lum(cb)),
  luminosity: (cb, cs) => setLum(cb, lum(cs)),
};

/** The blended colour B(cb, cs) of one pixel, each channel 0–1. */
export function blendColour(mode: BlendMode, cb: Rgb, cs: Rgb): Rgb {
  const sep = SEPARABLE[mode];
  if (sep) return [sep(cb[0], cs[0]), sep(cb[1], cs[1]), sep(cb[2], cs[2])];
  return NON_SEPARABLE[mode]!(cb, cs);
}

type Compositor = (dst: Uint8ClampedArray, src: Uint8ClampedArray, k: number) => void;

// One compositing loop per mode, made once: each keeps its own call site for its formula, so
// the engine can inline it, and no pixel allocates anything for separable modes.
function separableLoop(sep: Sep): Compositor {
  return (dst, src, k) => {
    for (let i = 0; i < dst.length; i += 4) {
      const sa = src[i + 3] * k;
      if (sa === 0) continue;
      const ba = dst[i + 3] / 255;
      const oa = sa + ba * (1 - sa);
      const f = 255 / oa;
      // Weights of the source alone, the blend, and the backdrop alone.
      const ws = sa * (1 - ba), wm = sa * ba, wb = (1 - sa) * ba;
      const s0 = src[i] / 255, s1 = src[i + 1] / 255, s2 = src[i + 2] / 255;
      const b0 = dst[i] / 255, b1 = dst[i + 1] / 255, b2 = dst[i + 2] / 255;
      dst[i] = (ws * s0 + wm * sep(b0, s0) + wb * b0) * f;
      dst[i + 1] = (ws * s1 + wm * sep(b1, s1) + wb * b1) * f;
      dst[i + 2] = (ws * s2 + wm * sep(b2, s2) + wb * b2) * f;
      dst[i + 3] = oa * 255;
    }
  };
}

function nonSeparableLoop(fn: (cb: Rgb, cs: Rgb) => Rgb): Compositor {
  return (dst, src, k) => {
    const cb: Rgb = [0, 0, 0];
    const cs: Rgb = [0, 0, 0];
    for (let i = 0; i < dst.length; i += 4) {
      const sa = src[i + 3] * k;
      if (sa === 0) continue;
      const ba = dst[i + 3] / 255;
      const oa = sa + ba * (1 - sa);
      for (let c = 0; c < 3; c++) {
        cb[c] = dst[i + c] / 255;
        cs[c] = src[i + c] / 255;
      }
      const mixed = ba === 0 ? cs : fn(cb, cs);
      for (let c = 0; c < 3; c++) dst[i + c] = ((sa * (1 - ba) * cs[c] + sa * ba * mixed[c] + (1 - sa) * ba * cb[c]) / oa) * 255;
      dst[i + 3] = oa * 255;
    }
  };
}

/** Plain source-over. */
const normalLoop: Compositor = (dst, src, k) => {
  for (let i = 0; i < dst.length; i += 4) {
    const sa = src[i + 3] * k;
    if (sa === 0) continue;
    const ba = dst[i + 3] / 255;
    const keep = ba * (1 - sa);
    const oa = sa + keep;
    dst[i] = (src[i] * sa + dst[i] * keep) / oa;
    dst[i + 1] = (src[i + 1] * sa + dst[i + 1] * keep) / oa;
    dst[i + 2] = (src[i + 2] * sa + dst[i + 2] * keep) / oa;
    dst[i + 3] = oa * 255;
  }
};

const LOOPS = new Map<BlendMode, Compositor>();
for (const [mode] of BLEND_MODES) {
  const sep = SEPARABLE[mode];
  LOOPS.set(mode, mode === 'normal' ? normalLoop : sep ? separableLoop(sep) : nonSeparableLoop(NON_SEPARABLE[mode]!));
}

/**
 * Composites `src` over `dst` in place (both RGBA bytes, same length) with the mode and an extra
 * opacity 0–1: co = αs·(1−αb)·Cs + αs·αb·B(Cb, Cs) + (1−αs)·αb·Cb, αo = αs + αb·(1−αs).
 * Where the backdrop is transparent the formula reduces to the source itself.
 */
export function compositeInto(dst: Uint8ClampedArray, src: Uint8ClampedArray, mode: BlendMode, opacity = 1): void {
  if (opacity <= 0) return;
  LOOPS.get(mode)!(dst, src, Math.min(1, opacity) / 255);
}

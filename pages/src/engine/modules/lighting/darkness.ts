// The darkness of a running layout: the layout's level and colour, replaced by actions, and a
// fade between two of them on the game clock. Pure: the drawing asks `darknessAt` each frame.

export type Rgb = [number, number, number];

export interface Fade {
  t0: number; // game-clock seconds when it started
  dur: number;
  l0: number;
  l1: number;
  c0: Rgb;
  c1: Rgb;
}

export interface Darkness {
  lvl: number | null; // set by an action; null = the layout's own
  col: Rgb | null;
  fade: Fade | null;
}

export const newDarkness = (): Darkness => ({ lvl: null, col: null, fade: null });

export function hexToRgb(hex: string): Rgb {
  const m = /^#?([0-9a-f]{6})$/i.exec(hex.trim());
  const n = m ? parseInt(m[1], 16) : 0;
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

export function rgbToHex(c: Rgb): string {
  return '#' + c.map((v) => Math.round(Math.min(255, Math.max(0, v))).toString(16).padStart(2, '0')).join('');
}

const clampLevel = (v: number): number => (Number.isFinite(v) ? Math.min(100, Math.max(0, v)) : 0);

// Level and colour now. A fade interpolates linearly over its duration and then stays at its
// target (which it also writes back, so the fade is forgotten once done).
export function darknessAt(d: Darkness, layoutLvl: number, layoutAmb: string, t: number): { lvl: number; col: Rgb } {
  const f = d.fade;
  if (f) {
    const u = f.dur > 0 ? (t - f.t0) / f.dur : 1;
    if (u < 1) {
      const a = Math.max(0, u);
      const col = f.c0.map((c, i) => c + (f.c1[i] - c) * a) as Rgb;
      return { lvl: clampLevel(f.l0 + (f.l1 - f.l0) * a), col };
    }
    d.lvl = f.l1;
    d.col = f.c1;
    d.fade = null;
  }
  return { lvl: clampLevel(d.lvl ?? layoutLvl), col: d.col ?? hexToRgb(layoutAmb) };
}

// Starts a change of level (and colour, when given) over `sec` seconds from what shows now.
export function startFade(d: Darkness, now: { lvl: number; col: Rgb }, lvl: number, col: Rgb | null, sec: number, t: number): void {
  const target = clampLevel(lvl);
  const c1 = col ?? now.col;
  if (!(sec > 0)) {
    d.lvl = target;
    d.col = c1;
    d.fade = null;
    return;
  }
  d.fade = { t0: t, dur: sec, l0: now.lvl, l1: target, c0: now.col, c1 };
}

// The light map's base: 255 + (ambient − 255) × level / 100 per channel.
export function baseColour(col: Rgb, lvl: number): Rgb {
  return col.map((c) => Math.round(255 + (c - 255) * (clampLevel(lvl) / 100))) as Rgb;
}

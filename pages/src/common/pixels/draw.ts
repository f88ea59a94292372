// Brush strokes and shapes on a bitmap. A `null` colour erases (transparent pixels). An optional
// selection mask limits every change to the selected pixels.

import { createBitmap, setPixel, type Bitmap, type Rgba } from './bitmap';

const CLEAR: Rgba = [0, 0, 0, 0];

export interface Paint {
  colour: Rgba | null;
  /** Brush size in pixels (square brush), 1 = one pixel. */
  size: number;
  mask?: Uint8Array | null;
}

export function stamp(b: Bitmap, x: number, y: number, p: Paint): void {
  const c = p.colour ?? CLEAR;
  const s = Math.max(1, Math.floor(p.size));
  const x0 = Math.floor(x) - Math.floor((s - 1) / 2);
  const y0 = Math.floor(y) - Math.floor((s - 1) / 2);
  for (let dy = 0; dy < s; dy++) for (let dx = 0; dx < s; dx++) setPixel(b, x0 + dx, y0 + dy, c, p.mask);
}

/** Every integer point of the line from (x0, y0) to (x1, y1) (Bresenham). */
export function linePoints(x0: number, y0: number, x1: number, y1: number): Array<[number, number]> {
  x0 = Math.floor(x0); y0 = Math.floor(y0); x1 = Math.floor(x1); y1 = Math.floor(y1);
  const pts: Array<[number, number]> = [];
  const dx = Math.abs(x1 - x0), dy = -Math.abs(y1 - y0);
  const sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  let err = dx + dy;
  for (;;) {
    pts.push([x0, y0]);
    if (x0 === x1 && y0 === y1) break;
    const e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
  return pts;
}

export function drawLine(b: Bitmap, x0: number, y0: number, x1: number, y1: number, p: Paint): void {
  for (const [x, y] of linePoints(x0, y0, x1, y1)) stamp(b, x, y, p);
}

function box(x0: number, y0: number, x1: number, y1: number) {
  return {
    l: Math.floor(Math.min(x0, x1)), r: Math.floor(Math.max(x0, x1)),
    t: Math.floor(Math.min(y0, y1)), b: Math.floor(Math.max(y0, y1)),
  };
}

export function drawRect(b: Bitmap, x0: number, y0: number, x1: number, y1: number, p: Paint, filled = false): void {
  const r = box(x0, y0, x1, y1);
  if (filled) {
    for (let y = r.t; y <= r.b; y++) for (let x = r.l; x <= r.r; x++) setPixel(b, x, y, p.colour ?? CLEAR, p.mask);
    return;
  }
  drawLine(b, r.l, r.t, r.r, r.t, p);
  drawLine(b, r.r, r.t, r.r, r.b, p);
  drawLine(b, r.r, r.b, r.l, r.b, p);
  drawLine(b, r.l, r.b, r.l, r.t, p);
}

/** Ellipse inside the box from (x0, y0) to (x1, y1), outlined or filled. */
export function drawEllipse(b: Bitmap, x0: number, y0: number, x1: number, y1: number, p: Paint, filled = false): void {
  const r = box(x0, y0, x1, y1);
  const cx = (r.l + r.r) / 2, cy = (r.t + r.b) / 2;
  const rx = (r.r - r.l) / 2 + 0.5, ry = (r.b - r.t) / 2 + 0.5;
  const inside = (x: number, y: number) => ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1;
  for (let y = r.t; y <= r.b; y++) {
    for (let x = r.l; x <= r.r; x++) {
      if (!inside(x, y)) continue;
      const edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (filled || edge) stamp(b, x, y, p);
    }
  }
}

/** Rectangle selection as a mask. */
export function rectMask(w: number, h: number, x0: number, y0: number, x1: number, y1: number): Uint8Array {
  const r = box(x0, y0, x1, y1);
  const mask = new Uint8Array(w * h);
  for (let y = Math.max(0, r.t); y <= Math.min(h - 1, r.b); y++) {
    for (let x = Math.max(0, r.l); x <= Math.min(w - 1, r.r); x++) mask[y * w + x] = 1;
  }
  return mask;
}

/**
 * Moves the pixels under the mask (every pixel when no mask) by (dx, dy); the place they left
 * becomes transparent. Returns the moved mask.
 */
export function moveSelection(b: Bitmap, dx: number, dy: number, mask?: Uint8Array | null): Uint8Array | null {
  dx = Math.round(dx);
  dy = Math.round(dy);
  const src = new Uint8ClampedArray(b.data);
  const { w, h } = b;
  const moved = mask ? new Uint8Array(w * h) : null;
  const sel = (i: number) => !mask || mask[i] === 1;
  for (let i = 0; i < w * h; i++) if (sel(i)) b.data.fill(0, i * 4, i * 4 + 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = y * w + x;
      if (!sel(i)) continue;
      const nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const j = ny * w + nx;
      b.data.set(src.subarray(i * 4, i * 4 + 4), j * 4);
      if (moved) moved[j] = 1;
    }
  }
  return moved;
}

/** Mirrors the bitmap horizontally or vertically. */
export function flip(b: Bitmap, horizontal: boolean): void {
  const src = new Uint8ClampedArray(b.data);
  for (let y = 0; y < b.h; y++) {
    for (let x = 0; x < b.w; x++) {
      const sx = horizontal ? b.w - 1 - x : x;
      const sy = horizontal ? y : b.h - 1 - y;
      const s = (sy * b.w + sx) * 4;
      b.data.set(src.subarray(s, s + 4), (y * b.w + x) * 4);
    }
  }
}

/** Nearest-neighbour copy of a bitmap into a new size. */
export function resample(src: Bitmap, w: number, h: number, out: Bitmap): void {
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const sx = Math.floor((x * src.w) / w), sy = Math.floor((y * src.h) / h);
      const s = (sy * src.w + sx) * 4;
      out.data.set(src.data.subarray(s, s + 4), (y * out.w + x) * 4);
    }
  }
}

/** The picture scaled down (never up) to fit w × h, centred on a transparent bitmap of that size. */
export function fitInto(src: Bitmap, w: number, h: number): Bitmap {
  const k = Math.min(1, w / src.w, h / src.h);
  const sw = Math.max(1, Math.round(src.w * k)), sh = Math.max(1, Math.round(src.h * k));
  const scaled = createBitmap(sw, sh);
  resample(src, sw, sh, scaled);
  return placeCentred(scaled, w, h);
}

/** The picture at its own size, centred on a transparent bitmap of w × h (cut where it is larger). */
export function placeCentred(src: Bitmap, w: number, h: number): Bitmap {
  const out = createBitmap(w, h);
  const ox = Math.floor((w - src.w) / 2), oy = Math.floor((h - src.h) / 2);
  const x0 = Math.max(0, -ox), x1 = Math.min(src.w, w - ox);
  if (x1 <= x0) return out;
  for (let y = Math.max(0, -oy); y < Math.min(src.h, h - oy); y++) {
    out.data.set(src.data.subarray((y * src.w + x0) * 4, (y * src.w + x1) * 4), ((y + oy) * w + ox + x0) * 4);
  }
  return out;
}

// RGBA bitmaps (straight, not premultiplied alpha) as plain typed arrays, so every pixel
// operation runs the same in Node and in the page.

export interface Bitmap {
  w: number;
  h: number;
  /** w × h × 4 bytes, row by row, RGBA. */
  data: Uint8ClampedArray;
}

/** Largest side a drawing or an imported image may have. */
export const MAX_SIDE = 2048;

export function createBitmap(w: number, h: number): Bitmap {
  if (!Number.isInteger(w) || !Number.isInteger(h) || w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) {
    throw new RangeError(`Invalid bitmap size ${w}x${h}`);
  }
  return { w, h, data: new Uint8ClampedArray(w * h * 4) };
}

export function cloneBitmap(b: Bitmap): Bitmap {
  return { w: b.w, h: b.h, data: new Uint8ClampedArray(b.data) };
}

/** Packs a colour so that it equals the 32-bit word of the same pixel on this machine. */
export function packRgba(r: number, g: number, b: number, a: number): number {
  const bytes = new Uint8Array([r, g, b, a]);
  return new Uint32Array(bytes.buffer)[0];
}

export function words(b: Bitmap): Uint32Array {
  return new Uint32Array(b.data.buffer, b.data.byteOffset, b.w * b.h);
}

export type Rgba = [number, number, number, number];

export function getPixel(b: Bitmap, x: number, y: number): Rgba {
  if (x < 0 || y < 0 || x >= b.w || y >= b.h) return [0, 0, 0, 0];
  const i = (y * b.w + x) * 4;
  return [b.data[i], b.data[i + 1], b.data[i + 2], b.data[i + 3]];
}

export function setPixel(b: Bitmap, x: number, y: number, c: Rgba, mask?: Uint8Array | null): void {
  if (x < 0 || y < 0 || x >= b.w || y >= b.h) return;
  const p = y * b.w + x;
  if (mask && !mask[p]) return;
  const i = p * 4;
  b.data[i] = c[0];
  b.data[i + 1] = c[1];
  b.data[i + 2] = c[2];
  b.data[i + 3] = c[3];
}

/** "#rrggbb" or "#rrggbbaa" → RGBA; anything else is opaque black. */
export function parseHex(hex: string): Rgba {
  const m = /^#([0-9a-f]{6})([0-9a-f]{2})?$/i.exec(hex.trim());
  if (!m) return [0, 0, 0, 255];
  const n = parseInt(m[1], 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255, m[2] ? parseInt(m[2], 16) : 255];
}

export function toHex(c: Rgba): string {
  return '#' + [c[0], c[1], c[2]].map((v) => v.toString(16).padStart(2, '0')).join('');
}

/** True when every pixel is fully transparent. */
export function isEmpty(b: Bitmap): boolean {
  for (let i = 3; i < b.data.length; i += 4) if (b.data[i] !== 0) return false;
  return true;
}

/** Smallest box holding every pixel with alpha, or null when the bitmap is empty. */
export function opaqueBounds(b: Bitmap): { x: number; y: number; w: number; h: number } | null {
  let x0 = b.w, y0 = b.h, x1 = -1, y1 = -1;
  for (let y = 0; y < b.h; y++) {
    for (let x = 0; x < b.w; x++) {
      if (b.data[(y * b.w + x) * 4 + 3] === 0) continue;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
  }
  return x1 < 0 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
}

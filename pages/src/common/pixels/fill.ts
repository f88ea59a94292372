// Flood fill and the magic wand: one scanline region walk over 32-bit pixel words.

import { packRgba, words, type Bitmap, type Rgba } from './bitmap';

/** Per-channel tolerance 0–255: a pixel belongs to the region when no channel differs by more. */
function matcher(px: Uint32Array, seed: number, tolerance: number): (i: number) => boolean {
  const target = px[seed];
  if (tolerance <= 0) return (i) => px[i] === target;
  const t = new Uint8Array(new Uint32Array([target]).buffer);
  const bytes = new Uint8Array(px.buffer, px.byteOffset, px.length * 4);
  return (i) => {
    const o = i * 4;
    return (
      Math.abs(bytes[o] - t[0]) <= tolerance &&
      Math.abs(bytes[o + 1] - t[1]) <= tolerance &&
      Math.abs(bytes[o + 2] - t[2]) <= tolerance &&
      Math.abs(bytes[o + 3] - t[3]) <= tolerance
    );
  };
}

/**
 * Marks the 4-connected region around (x, y) whose pixels match the seed pixel. `limit`, when
 * given, keeps the walk inside a selection mask. Returns a mask (1 = in the region) or null when
 * the seed is outside the bitmap or outside the limit.
 */
export function regionMask(b: Bitmap, x: number, y: number, tolerance = 0, limit?: Uint8Array | null): Uint8Array | null {
  const { w, h } = b;
  x = Math.floor(x);
  y = Math.floor(y);
  if (x < 0 || y < 0 || x >= w || y >= h) return null;
  const seed = y * w + x;
  if (limit && !limit[seed]) return null;
  const px = words(b);
  const same = matcher(px, seed, tolerance);
  const ok = limit ? (i: number) => limit[i] === 1 && same(i) : same;
  const mask = new Uint8Array(w * h);
  const stack: number[] = [x, y];
  while (stack.length) {
    const sy = stack.pop()!;
    const sx = stack.pop()!;
    const row = sy * w;
    if (mask[row + sx]) continue;
    let l = sx;
    while (l > 0 && !mask[row + l - 1] && ok(row + l - 1)) l--;
    let r = sx;
    while (r < w - 1 && !mask[row + r + 1] && ok(row + r + 1)) r++;
    for (let i = l; i <= r; i++) mask[row + i] = 1;
    for (const ny of [sy - 1, sy + 1]) {
      if (ny < 0 || ny >= h) continue;
      const nrow = ny * w;
      let inRun = false;
      for (let i = l; i <= r; i++) {
        const hit = !mask[nrow + i] && ok(nrow + i);
        if (hit && !inRun) stack.push(i, ny);
        inRun = hit;
      }
    }
  }
  return mask;
}

/** Every pixel of the bitmap that matches the seed pixel, connected or not. */
export function colourMask(b: Bitmap, x: number, y: number, tolerance = 0): Uint8Array | null {
  if (x < 0 || y < 0 || x >= b.w || y >= b.h) return null;
  const px = words(b);
  const same = matcher(px, Math.floor(y) * b.w + Math.floor(x), tolerance);
  const mask = new Uint8Array(b.w * b.h);
  for (let i = 0; i < px.length; i++) if (same(i)) mask[i] = 1;
  return mask;
}

/**
 * The common case (exact colour, no selection) as a scanline fill straight on the pixel words:
 * a filled pixel no longer matches the target, so no mask is needed.
 */
function fillExact(px: Uint32Array, w: number, h: number, x: number, y: number, value: number): void {
  const target = px[y * w + x];
  // A run pushes at most one seed per matching run above and below it; the stack grows first
  // whenever that many might not fit.
  let stack = new Int32Array(1024);
  let sp = 0;
  stack[sp++] = y * w + x;
  const last = w * h;
  while (sp > 0) {
    const seed = stack[--sp];
    if (px[seed] !== target) continue;
    const row = seed - (seed % w);
    let l = seed, r = seed;
    while (l > row && px[l - 1] === target) l--;
    while (r < row + w - 1 && px[r + 1] === target) r++;
    px.fill(value, l, r + 1);
    if (sp + (r - l + 2) * 2 > stack.length) {
      const grown = new Int32Array(Math.max(stack.length * 2, sp + (r - l + 2) * 2));
      grown.set(stack.subarray(0, sp));
      stack = grown;
    }
    // Seed one pixel per run of matching pixels in the rows above and below.
    if (l >= w) {
      let inRun = false;
      for (let i = l - w; i <= r - w; i++) {
        const hit = px[i] === target;
        if (hit && !inRun) stack[sp++] = i;
        inRun = hit;
      }
    }
    if (r + w < last) {
      let inRun = false;
      for (let i = l + w; i <= r + w; i++) {
        const hit = px[i] === target;
        if (hit && !inRun) stack[sp++] = i;
        inRun = hit;
      }
    }
  }
}

/** Fills the region around (x, y) with the colour. Returns false when nothing changed. */
export function floodFill(b: Bitmap, x: number, y: number, colour: Rgba, tolerance = 0, limit?: Uint8Array | null): boolean {
  const px = words(b);
  const value = packRgba(colour[0], colour[1], colour[2], colour[3]);
  if (x < 0 || y < 0 || x >= b.w || y >= b.h) return false;
  x = Math.floor(x);
  y = Math.floor(y);
  if (tolerance === 0 && px[y * b.w + x] === value) return false;
  if (tolerance === 0 && !limit) {
    fillExact(px, b.w, b.h, x, y, value);
    return true;
  }
  const mask = regionMask(b, x, y, tolerance, limit);
  if (!mask) return false;
  for (let i = 0; i < mask.length; i++) if (mask[i]) px[i] = value;
  return true;
}

/** Magic wand: the region (or, when not contiguous, every matching pixel) as a selection mask. */
export function magicWand(b: Bitmap, x: number, y: number, tolerance: number, contiguous = true): Uint8Array | null {
  return contiguous ? regionMask(b, x, y, tolerance) : colourMask(b, x, y, tolerance);
}

/** Replaces every pixel of one colour with another (the palette's colour replacement). */
export function replaceColour(b: Bitmap, from: Rgba, to: Rgba): number {
  const px = words(b);
  const a = packRgba(...from);
  const v = packRgba(...to);
  let n = 0;
  for (let i = 0; i < px.length; i++) {
    if (px[i] === a) {
      px[i] = v;
      n++;
    }
  }
  return n;
}

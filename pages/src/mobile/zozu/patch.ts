// Exact pixel patches of a shared board: the bounding box of what changed, a mask of the changed
// pixels and their new RGBA values; on the wire raw DEFLATE of mask + colours as base64url.

import { deflateRaw, fromBase64Url, inflateRaw, toBase64Url } from '../../common/workspace/codec';

export interface Image {
  w: number;
  h: number;
  /** RGBA, row by row. */
  data: Uint8ClampedArray | Uint8Array;
}

export interface Patch {
  x: number;
  y: number;
  w: number;
  h: number;
  /** w × h bytes, 1 where the pixel changed. */
  mask: Uint8Array;
  /** w × h × 4 bytes: the new colours. */
  rgba: Uint8Array;
}

/** The patch from `before` to `after` (same size), or null when nothing changed. */
export function diffImages(before: Image, after: Image): Patch | null {
  const { w, h } = after;
  let x0 = w, y0 = h, x1 = -1, y1 = -1;
  const a = before.data, b = after.data;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
  if (x1 < 0) return null;
  const pw = x1 - x0 + 1, ph = y1 - y0 + 1;
  const mask = new Uint8Array(pw * ph);
  const rgba = new Uint8Array(pw * ph * 4);
  for (let y = 0; y < ph; y++) {
    for (let x = 0; x < pw; x++) {
      const src = ((y0 + y) * w + x0 + x) * 4;
      const k = y * pw + x;
      mask[k] = a[src] !== b[src] || a[src + 1] !== b[src + 1] || a[src + 2] !== b[src + 2] || a[src + 3] !== b[src + 3] ? 1 : 0;
      rgba.set(b.subarray(src, src + 4), k * 4);
    }
  }
  return { x: x0, y: y0, w: pw, h: ph, mask, rgba };
}

/** The inverse patch (for undo): the same pixels with the colours of `before`. */
export function invertPatch(p: Patch, before: Image): Patch {
  const rgba = new Uint8Array(p.rgba.length);
  for (let y = 0; y < p.h; y++) {
    for (let x = 0; x < p.w; x++) {
      const src = ((p.y + y) * before.w + p.x + x) * 4;
      rgba.set(before.data.subarray(src, src + 4), (y * p.w + x) * 4);
    }
  }
  return { ...p, rgba };
}

export function encodePatch(p: Patch): string {
  const bytes = new Uint8Array(p.mask.length + p.rgba.length);
  bytes.set(p.mask, 0);
  bytes.set(p.rgba, p.mask.length);
  return toBase64Url(deflateRaw(bytes));
}

/**
 * A received patch, or null when its rectangle leaves the board or its data is not exactly
 * 5 × w × h bytes.
 */
export function decodePatch(m: { x: unknown; y: unknown; w: unknown; h: unknown; d: unknown }, board: { w: number; h: number }): Patch | null {
  const [x, y, w, h] = [m.x, m.y, m.w, m.h].map(Number);
  if (![x, y, w, h].every(Number.isInteger) || w < 1 || h < 1 || x < 0 || y < 0 || x + w > board.w || y + h > board.h) return null;
  if (typeof m.d !== 'string') return null;
  let bytes: Uint8Array;
  try {
    bytes = inflateRaw(fromBase64Url(m.d));
  } catch {
    return null;
  }
  if (bytes.length !== 5 * w * h) return null;
  return { x, y, w, h, mask: bytes.slice(0, w * h), rgba: bytes.slice(w * h) };
}

/** Writes the patch's changed pixels into the image. */
export function applyPatch(img: Image, p: Patch): void {
  for (let y = 0; y < p.h; y++) {
    for (let x = 0; x < p.w; x++) {
      const k = y * p.w + x;
      if (!p.mask[k]) continue;
      img.data.set(p.rgba.subarray(k * 4, k * 4 + 4), ((p.y + y) * img.w + p.x + x) * 4);
    }
  }
}

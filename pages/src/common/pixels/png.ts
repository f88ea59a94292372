// PNG encoding and decoding of RGBA bitmaps; the zlib streams come from fflate.
// Encoding writes 8-bit RGBA without filters. Decoding reads 8-bit greyscale, RGB, palette,
// grey+alpha and RGBA images without interlacing (what drawing programs and canvases write);
// other PNGs answer null and the page decodes them with the browser instead.

import { unzlibSync, zlibSync } from 'fflate';
import { createBitmap, type Bitmap } from './bitmap';

const SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, body: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + body.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, body.length);
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
  out.set(body, 8);
  view.setUint32(8 + body.length, crc32(out.subarray(4, 8 + body.length)));
  return out;
}

export function encodePng(b: Bitmap): Uint8Array {
  const ihdr = new Uint8Array(13);
  const v = new DataView(ihdr.buffer);
  v.setUint32(0, b.w);
  v.setUint32(4, b.h);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const stride = b.w * 4;
  const raw = new Uint8Array((stride + 1) * b.h);
  for (let y = 0; y < b.h; y++) raw.set(b.data.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
  const parts = [Uint8Array.from(SIGNATURE), chunk('IHDR', ihdr), chunk('IDAT', zlibSync(raw, { level: 6 })), chunk('IEND', new Uint8Array(0))];
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let o = 0;
  for (const p of parts) {
    out.set(p, o);
    o += p.length;
  }
  return out;
}

const CHANNELS: Record<number, number> = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

function unfilter(data: Uint8Array, h: number, stride: number, bpp: number): Uint8Array {
  const out = new Uint8Array(h * stride);
  for (let y = 0; y < h; y++) {
    const type = data[y * (stride + 1)];
    const line = data.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const o = y * stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? out[o + x - bpp] : 0;
      const b = y > 0 ? out[o - stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[o - stride + x - bpp] : 0;
      let p = 0;
      if (type === 1) p = a;
      else if (type === 2) p = b;
      else if (type === 3) p = (a + b) >> 1;
      else if (type === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (type !== 0) throw new Error('PNG corrupt: unknown filter');
      out[o + x] = (line[x] + p) & 255;
    }
  }
  return out;
}

/** The bitmap of a PNG, null for PNG kinds this reader does not handle; throws on corrupt data. */
export function decodePng(bytes: Uint8Array): Bitmap | null {
  for (let i = 0; i < 8; i++) if (bytes[i] !== SIGNATURE[i]) throw new Error('PNG corrupt: signature');
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let w = 0, h = 0, depth = 0, colour = 0, interlace = 0;
  let palette: Uint8Array | null = null, trns: Uint8Array | null = null;
  const idat: Uint8Array[] = [];
  for (let o = 8; o + 8 <= bytes.length; ) {
    const len = view.getUint32(o);
    const type = String.fromCharCode(...bytes.subarray(o + 4, o + 8));
    const body = bytes.subarray(o + 8, o + 8 + len);
    if (body.length !== len) throw new Error('PNG corrupt: truncated');
    if (type === 'IHDR') {
      w = view.getUint32(o + 8);
      h = view.getUint32(o + 12);
      depth = body[8];
      colour = body[9];
      interlace = body[12];
    } else if (type === 'PLTE') palette = body;
    else if (type === 'tRNS') trns = body;
    else if (type === 'IDAT') idat.push(body);
    else if (type === 'IEND') break;
    o += 12 + len;
  }
  if (depth !== 8 || interlace !== 0 || !(colour in CHANNELS)) return null;
  const bitmap = createBitmap(w, h);
  const joined = new Uint8Array(idat.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of idat) {
    joined.set(p, at);
    at += p.length;
  }
  const ch = CHANNELS[colour];
  const raw = unfilter(unzlibSync(joined), h, w * ch, ch);
  const d = bitmap.data;
  for (let i = 0; i < w * h; i++) {
    const s = i * ch, o = i * 4;
    if (colour === 6) d.set(raw.subarray(s, s + 4), o);
    else if (colour === 2) { d[o] = raw[s]; d[o + 1] = raw[s + 1]; d[o + 2] = raw[s + 2]; d[o + 3] = 255; }
    else if (colour === 0) { d[o] = d[o + 1] = d[o + 2] = raw[s]; d[o + 3] = 255; }
    else if (colour === 4) { d[o] = d[o + 1] = d[o + 2] = raw[s]; d[o + 3] = raw[s + 1]; }
    else {
      const k = raw[s];
      if (!palette || k * 3 + 2 >= palette.length) throw new Error('PNG corrupt: palette');
      d[o] = palette[k * 3]; d[o + 1] = palette[k * 3 + 1]; d[o + 2] = palette[k * 3 + 2];
      d[o + 3] = trns && k < trns.length ? trns[k] : 255;
    }
  }
  return bitmap;
}

const PREFIX = 'data:image/png;base64,';

function toBase64(bytes: Uint8Array): string {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

export function pngDataUrl(b: Bitmap): string {
  return PREFIX + toBase64(encodePng(b));
}

/** Bitmap of a PNG data URL; null when it is not one this reader handles. */
export function bitmapFromDataUrl(url: string): Bitmap | null {
  if (typeof url !== 'string' || !url.startsWith(PREFIX)) return null;
  try {
    const bin = atob(url.slice(PREFIX.length));
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    return decodePng(bytes);
  } catch {
    return null;
  }
}

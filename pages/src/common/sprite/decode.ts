// Pictures of an animation as bitmaps: PNGs this page wrote are read directly; anything else
// (other PNG kinds, JPEG, WebP from other tools) goes through the browser's decoder first.

import type { Animation } from '../../engine/doc/index';
import { createBitmap, type Bitmap } from '../pixels/bitmap';
import { bitmapFromDataUrl } from '../pixels/png';
import type { Decode } from './model';

function urlsOf(anims: Animation[]): string[] {
  const out: string[] = [];
  for (const a of anims) {
    for (const f of a.frames ?? []) {
      if (typeof f.d === 'string') out.push(f.d);
      const cels = f.cels as unknown;
      if (cels && typeof cels === 'object') for (const v of Object.values(cels)) if (typeof v === 'string') out.push(v);
    }
  }
  return out;
}

async function browserDecode(url: string): Promise<Bitmap | null> {
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d')!;
    g.drawImage(img, 0, 0);
    const data = g.getImageData(0, 0, c.width, c.height);
    const b = createBitmap(data.width, data.height);
    b.data.set(data.data);
    return b;
  } catch {
    return null;
  }
}

/** A decoder for every picture of the animations, ready to use synchronously. A cache kept by the
 * caller spares decoding again the pictures it already holds. */
export async function prepareDecoder(anims: Animation[], cache = new Map<string, Bitmap | null>()): Promise<Decode> {
  for (const url of urlsOf(anims)) {
    if (cache.has(url) || !url.startsWith('data:image/')) continue;
    cache.set(url, bitmapFromDataUrl(url) ?? (await browserDecode(url)));
  }
  return (url) => (cache.has(url) ? cache.get(url)! : bitmapFromDataUrl(url));
}

export function imageDataToBitmap(d: ImageData): Bitmap {
  const b = createBitmap(Math.min(d.width, 2048), Math.min(d.height, 2048));
  for (let y = 0; y < b.h; y++) b.data.set(d.data.subarray(y * d.width * 4, (y * d.width + b.w) * 4), y * b.w * 4);
  return b;
}

// Flattening a frame: its visible layers, bottom first, each with its opacity and blend mode.

import { createBitmap, type Bitmap } from './bitmap';
import { compositeInto, type BlendMode } from './blend';

export interface LayerPlate {
  bitmap: Bitmap | undefined;
  vis: boolean;
  /** 0–100. */
  op: number;
  bl: BlendMode;
}

export function flatten(w: number, h: number, plates: LayerPlate[]): Bitmap {
  const out = createBitmap(w, h);
  for (const p of plates) {
    if (!p.vis || !p.bitmap || p.op <= 0) continue;
    if (p.bitmap.w !== w || p.bitmap.h !== h) continue;
    compositeInto(out.data, p.bitmap.data, p.bl, Math.min(100, p.op) / 100);
  }
  return out;
}

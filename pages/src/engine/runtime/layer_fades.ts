// Layer opacity moving towards a target over some seconds ("Opacidad del layer" with a fade time).
import type { LayerState } from './types';

// One frame of the running layer fades.
export function fadeLayers(layers: LayerState[], dt: number): void {
  for (const l of layers) {
    const f = l.fade;
    if (!f) continue;
    f.t += Math.max(0, dt);
    const k = Math.min(1, f.t / f.dur);
    l.op = f.from + (f.to - f.from) * k;
    if (k >= 1) {
      l.op = f.to;
      l.fade = null;
    }
  }
}

// Sinusoidal: the wave shapes and how an offset is laid onto a property. Pure.

export const SINE_PROPS = ['Horizontal', 'Vertical', 'Ángulo', 'Opacidad', 'Tamaño', 'Anchura', 'Altura', 'Adelante y atrás (según el ángulo)'];
export const SINE_WAVES = ['Seno', 'Triángulo', 'Diente de sierra', 'Diente de sierra invertido', 'Cuadrada'];

// The wave at `u` cycles (any real number), between −1 and 1.
export function wave(kind: number, u: number): number {
  const f = u - Math.floor(u);
  switch (kind) {
    case 1: return f < 0.25 ? 4 * f : f < 0.75 ? 2 - 4 * f : 4 * f - 4;
    case 2: return 2 * f - 1;
    case 3: return 1 - 2 * f;
    case 4: return f < 0.5 ? 1 : -1;
    default: return Math.sin(2 * Math.PI * f);
  }
}

// The offset at time t (s): magnitude × wave(t / period + phase), phase in cycles.
export const sineOffset = (kind: number, t: number, period: number, mag: number, phase: number): number =>
  mag * wave(kind, t / Math.max(0.001, period) + phase);

export interface Shape {
  x: number;
  y: number;
  rot?: number;
  op?: number;
  w: number;
  h: number;
}

// Adds `d` to the property, so other movement of the same property keeps working.
export function addTo(o: Shape, prop: number, d: number, ratio: number): void {
  switch (prop) {
    case 0: o.x += d; break;
    case 1: o.y += d; break;
    case 2: o.rot = (Number(o.rot) || 0) + d; break;
    case 3: o.op = (o.op === undefined ? 100 : Number(o.op)) + d; break;
    case 4: o.w += d; o.h += d * ratio; break;
    case 5: o.w += d; break;
    case 6: o.h += d; break;
    case 7: {
      const a = ((Number(o.rot) || 0) * Math.PI) / 180;
      o.x += d * Math.cos(a);
      o.y += d * Math.sin(a);
      break;
    }
  }
}

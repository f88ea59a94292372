// Signal boxes: invisible rectangles an object puts out for a moment (an attack, a shout, a
// trigger zone) carrying three values and a direction. Other objects ask whether they touch one;
// the box being handled is then readable as `CajaSenal.V1` … `CajaSenal.DuenoY`. Pure.
import type { Inst } from '../../runtime';

export interface SignalBox {
  name: string;
  owner: Inst;
  dx: number; // offset from the owner (mirrored with it)
  dy: number;
  w: number;
  h: number;
  left: number; // seconds to live
  follow: boolean; // moves with its owner
  x: number; // centre now
  y: number;
  v: [number | string, number | string, number | string];
  dir: number; // degrees
}

export function place(b: SignalBox): void {
  if (!b.follow) return;
  b.x = (Number(b.owner.x) || 0) + (b.owner.fx ? -b.dx : b.dx);
  b.y = (Number(b.owner.y) || 0) + (b.owner.fy ? -b.dy : b.dy);
}

// Boxes age by the step; those whose time is up or whose owner is gone are dropped.
export function ageBoxes(boxes: SignalBox[], dt: number): SignalBox[] {
  const kept: SignalBox[] = [];
  for (const b of boxes) {
    b.left -= dt;
    if (b.left <= 1e-9 || b.owner.dead || b.owner.gone) continue;
    place(b);
    kept.push(b);
  }
  return kept;
}

// Axis-aligned overlap of the box and the instance's rectangle (edges touching do not count).
export function touches(b: SignalBox, inst: Inst): boolean {
  const w = Math.abs(Number(inst.w) || 0);
  const h = Math.abs(Number(inst.h) || 0);
  return Math.abs(b.x - Number(inst.x)) < (b.w + w) / 2 && Math.abs(b.y - Number(inst.y)) < (b.h + h) / 2;
}

export const named = (b: SignalBox, name: string): boolean => !name || b.name.toLowerCase() === name.toLowerCase();

// The values `CajaSenal.*` reads for a box (0 when none is being handled).
export function boxValue(b: SignalBox | null, key: string): number {
  if (!b) return 0;
  const n = (v: number | string): number => (typeof v === 'number' ? v : Number(v) || 0);
  switch (key) {
    case 'V1': return n(b.v[0]);
    case 'V2': return n(b.v[1]);
    case 'V3': return n(b.v[2]);
    case 'Dir': return b.dir;
    case 'X': return b.x;
    case 'Y': return b.y;
    case 'DuenoX': return Number(b.owner.x) || 0;
    case 'DuenoY': return Number(b.owner.y) || 0;
    default: return 0;
  }
}

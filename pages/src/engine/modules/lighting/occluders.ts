// What blocks light in a running layout: shadow casters (grown by their padding, turned with the
// object, with their softness) and, for lights that ask for it, solid objects and the solid
// rectangles of tilemaps. Pure.
import { readParams } from '../../behaviours';
import type { Inst, Json, RunState } from '../../runtime';
import { SHADOW_CASTER } from './behaviours';
import { occluderBox, type Occluder } from './shadows';

export interface Blockers {
  casters: Occluder[];
  solids: Occluder[]; // solid objects and solid tile rectangles (hard)
}

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

// The solid tile rectangles of the layout, supplied by the tilemap module when it is listed.
export type TileRects = (rs: RunState) => readonly Box[];

const SOLID_TYPES = new Set(['sprite', 'shape', 'tiled']);

function enabled(inst: Inst, key: string): Json | null {
  if (!Array.isArray(inst.bhv)) return null;
  for (const b of inst.bhv as Json[]) if (b && b.t === key && b.on !== false) return b;
  return null;
}

const noHitboxes = (inst: Inst): boolean => !Array.isArray(inst.hb) || inst.hb.length === 0;

export function gatherBlockers(rs: RunState, tileRects?: TileRects): Blockers {
  const casters: Occluder[] = [];
  const solids: Occluder[] = [];
  const p: Record<string, number> = {};
  for (const inst of rs.instances) {
    if (inst.dead || inst.gone || !Array.isArray(inst.bhv)) continue;
    const c = enabled(inst, 'shadowc');
    if (c) {
      readParams(SHADOW_CASTER, c.p, p);
      const o = occluderBox(Number(inst.x), Number(inst.y), Number(inst.w), Number(inst.h), Number(inst.rot) || 0, p.pad, p.soft, p.sp);
      if (o) casters.push(o);
    }
    if (SOLID_TYPES.has(inst.type) && noHitboxes(inst) && enabled(inst, 'solid')) {
      const o = occluderBox(Number(inst.x), Number(inst.y), Number(inst.w), Number(inst.h), Number(inst.rot) || 0, 0);
      if (o) solids.push(o);
    }
  }
  if (tileRects) {
    for (const b of tileRects(rs)) {
      const o = occluderBox(b.x, b.y, b.w, b.h, 0, 0);
      if (o) solids.push(o);
    }
  }
  return { casters, solids };
}

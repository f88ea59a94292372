// From the 1920 × 1080 view to layout coordinates. The view shows each layer around its own
// camera point, after the camera effects (shake offset, rotation, zoom) are applied around the
// view centre; the pointer undoes them in reverse order. Layers fixed to the screen (parallax
// 0 / 0) are drawn in view coordinates, without camera effects.
import { VIEW_H, VIEW_W, type Camera, type RunState } from './state';
import type { LayerState } from './types';

export interface Point {
  x: number;
  y: number;
}

// The camera point of a layer: base + (camera − base) × parallax / 100 per axis.
export function layerCamera(cam: Camera, layer: Pick<LayerState, 'px' | 'py'> | undefined): Point {
  const px = layer ? layer.px : 100, py = layer ? layer.py : 100;
  return { x: cam.bx + ((cam.x - cam.bx) * px) / 100, y: cam.by + ((cam.y - cam.by) * py) / 100 };
}

export const isFixed = (layer: Pick<LayerState, 'px' | 'py'> | undefined): boolean => !!layer && layer.px === 0 && layer.py === 0;

// View position → position relative to the camera point, with the camera effects undone.
export function unapplyEffects(cam: Camera, vx: number, vy: number): Point {
  const zoom = Number.isFinite(cam.zoom) && cam.zoom > 0 ? cam.zoom : 1;
  const dx = (vx - VIEW_W / 2 - (cam.shakeX || 0)) / zoom;
  const dy = (vy - VIEW_H / 2 - (cam.shakeY || 0)) / zoom;
  const a = (-(cam.rot || 0) * Math.PI) / 180;
  if (!a) return { x: dx, y: dy };
  const c = Math.cos(a), s = Math.sin(a);
  return { x: dx * c - dy * s, y: dx * s + dy * c };
}

// The pointer (view position) in the coordinates of a layer; none when the layer is undefined
// means the base layer (parallax 100 / 100).
export function viewToLayer(rs: RunState, vx: number, vy: number, layer?: LayerState): Point {
  if (isFixed(layer)) return { x: vx, y: vy };
  const d = unapplyEffects(rs.camera, vx, vy);
  const c = layerCamera(rs.camera, layer);
  return { x: c.x + d.x, y: c.y + d.y };
}

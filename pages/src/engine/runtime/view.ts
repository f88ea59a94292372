// What the view shows this frame, decided without a canvas: layers bottom first with their
// camera points and opacity, and the objects of each layer that are close enough to be drawn.
import { VIEW_H, VIEW_W, type Camera, type RunState } from './state';
import type { Inst, LayerState } from './types';
import { isFixed, layerCamera } from './pointer';

export interface LayerView {
  layer: LayerState;
  fixed: boolean; // parallax 0/0: drawn in view coordinates
  camX: number;
  camY: number;
  alpha: number;
  objects: Inst[];
}

const CULLED_TYPES = new Set(['sprite', 'text', 'shape', 'textbox', 'button', 'bar']);

function textSize(inst: Inst): number {
  const size = Number(inst.size) || 48;
  return String(inst.text ?? '').length * size * 0.6 + size;
}

// Objects farther than 1.3 view sizes (plus their own size) from the layer's camera point.
export function isFar(inst: Inst, camX: number, camY: number, reach = 1): boolean {
  if (!CULLED_TYPES.has(inst.type)) return false;
  let ext = Math.max(Math.abs(inst.w), Math.abs(inst.h));
  if (inst.type === 'text') ext = Math.max(ext, textSize(inst));
  if (Number(inst.rot)) ext *= 1.45;
  return Math.abs(inst.x - camX) > VIEW_W * 1.3 * reach + ext || Math.abs(inst.y - camY) > VIEW_H * 1.3 * reach + ext;
}

export function viewPlan(rs: RunState, cam: Camera = rs.camera): LayerView[] {
  const out: LayerView[] = [];
  const byLayer = new Map<number, Inst[]>();
  for (const inst of rs.instances) {
    if (inst.dead || inst.gone || inst.hid) continue;
    const l = byLayer.get(inst.layer);
    if (l) l.push(inst);
    else byLayer.set(inst.layer, [inst]);
  }
  for (const layer of rs.layers) {
    // Only visibility and opacity decide drawing; a disabled layer is still shown, just not picked.
    if (!layer.vis || layer.op <= 0) continue;
    const fixed = isFixed(layer);
    const lc = fixed ? { x: VIEW_W / 2, y: VIEW_H / 2 } : layerCamera(cam, layer);
    const camX = lc.x, camY = lc.y;
    // Zooming out shows more of the layout: the culling distance grows with it.
    // A rotated view reaches into its corners: half as far again.
    const turn = Math.abs(Number(cam.rot) || 0) > 0.1 ? 1.5 : 1;
    const reach = fixed ? 1 : turn / Math.min(1, Number.isFinite(cam.zoom) && cam.zoom > 0 ? cam.zoom : 1);
    const objects = (byLayer.get(layer.id) ?? []).filter((i) => !isFar(i, camX, camY, reach));
    out.push({ layer, fixed, camX, camY, alpha: layer.op, objects });
  }
  return out;
}

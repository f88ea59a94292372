// Interface objects placed in layouts (buttons, text boxes, bars): where the pointer is, and
// their disabled state (`off` on the instance; a disabled object ignores the pointer).
import { viewToLayer, type Inst, type RunState } from '../../runtime';

export const UI_TYPES = new Set(['button', 'textbox', 'bar']);

export const isOff = (inst: Inst): boolean => !!inst.off;

// The pointer is inside the instance's rectangle, in its layer's coordinates.
export function hovered(rs: RunState, inst: Inst): boolean {
  const { px, py } = rs.input;
  if (px < 0 || inst.hid || inst.dead) return false;
  const layer = rs.layers.find((l) => l.id === inst.layer);
  if (layer && !layer.enabled) return false;
  const p = viewToLayer(rs, px, py, layer);
  return Math.abs(p.x - Number(inst.x)) <= Math.abs(Number(inst.w) || 0) / 2 && Math.abs(p.y - Number(inst.y)) <= Math.abs(Number(inst.h) || 0) / 2;
}

// Pressed this tick: under the pointer when the left button went down (the runtime's click list).
export const pressed = (rs: RunState, inst: Inst): boolean => !isOff(inst) && !inst.hid && rs.input.clicked.l.includes(inst);

// Held: the left button is down and the pointer is over it.
export const held = (rs: RunState, inst: Inst): boolean => !isOff(inst) && rs.input.mHeld.has(0) && hovered(rs, inst);

// Feeding input into a run state. Handlers only set flags and lists; the frame loop consumes
// and clears them, so every event is seen by exactly one tick.
import type { RunState } from './state';
import type { Inst } from './types';
import { VIEW_H, VIEW_W } from './state';
import { viewToLayer } from './pointer';

const TYPED_KEEP = 60;

// The character a key code types, for typed-sequence conditions ("KeyA" → "a", "Digit1" → "1").
export function typedChar(code: string, key?: string): string | null {
  if (key && key.length === 1) return key.toLowerCase();
  const m = /^(?:Key([A-Z])|Digit([0-9])|Numpad([0-9]))$/.exec(code);
  if (m) return (m[1] ?? m[2] ?? m[3]).toLowerCase();
  return code === 'Space' ? ' ' : null;
}

export function keyDown(rs: RunState, code: string, key?: string): void {
  const inp = rs.input;
  if (inp.held.has(code)) return; // auto-repeat is ignored
  inp.held.add(code);
  inp.pressed.add(code);
  inp.any = true;
  const ch = typedChar(code, key);
  if (ch) {
    inp.typed.push({ ch, t: rs.clock.time });
    if (inp.typed.length > TYPED_KEEP) inp.typed.splice(0, inp.typed.length - TYPED_KEEP);
    inp.typedNow = true;
  }
}

export function keyUp(rs: RunState, code: string): void {
  const inp = rs.input;
  if (!inp.held.delete(code)) return;
  inp.released.add(code);
}

// Pointer position on the 1920 × 1080 view; (−1, −1) when it left the view.
export function pointerMove(rs: RunState, vx: number, vy: number): void {
  const inside = vx >= 0 && vy >= 0 && vx <= VIEW_W && vy <= VIEW_H;
  rs.input.px = inside ? vx : -1;
  rs.input.py = inside ? vy : -1;
  if (inside) {
    const p = viewToLayer(rs, vx, vy);
    rs.input.lx = p.x;
    rs.input.ly = p.y;
  }
}

function layerPointer(rs: RunState, inst: Inst): { x: number; y: number } {
  return viewToLayer(rs, rs.input.px, rs.input.py, rs.layers.find((x) => x.id === inst.layer));
}

// Instances under the pointer: visible, alive, on an enabled layer, pointer inside their rectangle.
function underPointer(rs: RunState): Inst[] {
  if (rs.input.px < 0 || rs.input.overUi) return [];
  const off = new Set(rs.layers.filter((l) => !l.enabled).map((l) => l.id));
  return rs.instances.filter((i) => {
    if (i.dead || i.gone || i.hid || off.has(i.layer)) return false;
    const p = layerPointer(rs, i);
    return Math.abs(p.x - i.x) <= Math.abs(i.w) / 2 && Math.abs(p.y - i.y) <= Math.abs(i.h) / 2;
  });
}

export function mouseDown(rs: RunState, button: number): void {
  rs.input.mHeld.add(button);
  rs.input.mPressed.add(button);
  if (button === 0) rs.input.clicked.l.push(...underPointer(rs));
  if (button === 2) rs.input.clicked.r.push(...underPointer(rs));
}

export function mouseUp(rs: RunState, button: number): void {
  rs.input.mHeld.delete(button);
  rs.input.mReleased.add(button);
}

export function doubleClick(rs: RunState): void {
  rs.input.dbl = true;
  rs.input.clicked.d.push(...underPointer(rs));
}

export function wheel(rs: RunState, steps: number): void {
  rs.input.wheel += steps;
}

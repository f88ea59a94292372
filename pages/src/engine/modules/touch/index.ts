// Touch controls: an on-screen stick and buttons drawn over the game and fed by touch pointers
// (the player) or scripted steps (headless runs); taps, double taps and swipes off the controls;
// `Touch.StickX` / `Touch.StickY`; device vibration.
import type { EngineModule, Json, RunState } from '../../runtime';
import { stepTouch, touchEnd, touchMove, touchStart } from './controls';
import { defs } from './defs';
import { drawTouch } from './draw';
import { touchOf } from './state';

// The page's touch pointers, in 1920 × 1080 view coordinates. `down` answers whether the touch
// landed on a control (the page then keeps it from acting as a mouse click).
export const touchInput = {
  down: (rs: RunState, id: number, x: number, y: number): boolean => touchStart(touchOf(rs), id, x, y) !== '',
  move: (rs: RunState, id: number, x: number, y: number): void => touchMove(touchOf(rs), id, x, y),
  up: (rs: RunState, id: number): void => touchEnd(touchOf(rs), id),
  // A touch screen was detected before any touch (the controls show at once).
  device: (rs: RunState): void => {
    touchOf(rs).device = true;
  },
};

// Vibrations asked for since the last call, in milliseconds, for the page to play.
export function takeVibrations(rs: RunState): number[] {
  const st = touchOf(rs);
  return st.vibrations.splice(0, st.vibrations.length);
}

// A scripted step: `{"touch": [{"id": 1, "x": 250, "y": 830}, {"id": 2, "up": true}]}` — a
// touch id not yet down starts there, a known one moves, `up` ends it.
function scripted(rs: RunState, entry: Json): void {
  if (!entry || typeof entry !== 'object') return;
  const st = touchOf(rs);
  const id = Math.round(Number(entry.id ?? 1)) || 0;
  if (entry.up) return touchEnd(st, id);
  const x = Number(entry.x), y = Number(entry.y);
  if (!Number.isFinite(x) || !Number.isFinite(y)) return;
  if (st.points.has(id)) touchMove(st, id, x, y);
  else touchStart(st, id, x, y);
}

export const touchModule: EngineModule = {
  id: 'touch',
  conditions: defs.conditions,
  actions: defs.actions,
  systems: [{ phase: 'advance', whilePaused: true, run: (rs, dt) => stepTouch(touchOf(rs), dt) }],
  values: { Touch: (rs, key) => (key === 'StickX' ? touchOf(rs).stickX : key === 'StickY' ? touchOf(rs).stickY : 0) },
  overlay: drawTouch,
  input: (rs, step) => {
    for (const entry of Array.isArray(step.touch) ? step.touch : step.touch ? [step.touch] : []) scripted(rs, entry);
  },
};

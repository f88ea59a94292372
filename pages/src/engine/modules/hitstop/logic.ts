// Hit-stop and slow motion: both bend the frame's real time step before it is scaled. Durations
// are real seconds, so a hit-stop lasts as long whatever the game's time scale or slow motion.
import type { Inst } from '../../runtime';

export interface Slow {
  factor: number; // share of real time the game gets (0.3 = 30 %)
  left: number; // seconds at that factor; Infinity = until changed
  back: number; // seconds to ease back to normal speed afterwards
  t: number; // seconds spent easing back
}

export interface TimeState {
  hold: number; // seconds of global hit-stop left
  slow: Slow | null;
  slowEnded: number; // tick on which slow motion ended (-1 none)
  held: Set<Inst>; // instances in their own hit-stop (`_hs` seconds left)
}

export const newTimeState = (): TimeState => ({ hold: 0, slow: null, slowEnded: -1, held: new Set() });

// Steps like 1/60 do not add up exactly in binary: this close to zero, a count-down has run out
// (so a 0.5 s hit-stop holds 30 ticks at 60 fps, not 31).
const EPS = 1e-9;

const positive = (v: number, dflt: number): number => (Number.isFinite(v) && v > 0 ? v : dflt);

export function startSlow(st: TimeState, factor: number, sec: number, back: number, tick: number): void {
  const f = Number.isFinite(factor) ? Math.min(Math.max(factor, 0), 10) : 1;
  if (f === 1) {
    if (st.slow) st.slowEnded = tick + 1; // seen by the next tick's events
    st.slow = null;
    return;
  }
  st.slow = { factor: f, left: sec > 0 ? sec : Infinity, back: Number.isFinite(back) && back > 0 ? back : 0, t: 0 };
}

// The speed slow motion gives now (1 when none).
export function slowFactor(s: Slow | null): number {
  if (!s) return 1;
  if (s.left > 0) return s.factor;
  return s.back > 0 ? s.factor + (1 - s.factor) * Math.min(1, s.t / s.back) : 1;
}

// One frame: counts hit-stops and slow motion down by the real step and returns the step the
// game gets and whether the whole game is held still.
export function bend(st: TimeState, dtR: number, tick: number, paused: boolean): { dtR: number; frozen: boolean } {
  if (paused) return { dtR, frozen: st.hold > 0 };
  for (const inst of st.held) {
    inst._hs = (Number(inst._hs) || 0) - dtR;
    if (inst._hs <= EPS || inst.gone) {
      delete inst._hs;
      st.held.delete(inst);
    }
  }
  const frozen = st.hold > 0;
  if (frozen) st.hold = st.hold - dtR > EPS ? st.hold - dtR : 0;
  const s = st.slow;
  if (!s) return { dtR, frozen };
  const f = slowFactor(s);
  if (s.left > 0) s.left = s.left - dtR > EPS ? s.left - dtR : 0;
  else s.t += dtR;
  if (s.left <= 0 && s.t >= s.back - EPS) {
    st.slow = null;
    st.slowEnded = tick;
  }
  return { dtR: dtR * f, frozen };
}

export function holdInstance(st: TimeState, inst: Inst, sec: number): void {
  inst._hs = Math.max(Number(inst._hs) || 0, positive(sec, 0));
  if (inst._hs > 0) st.held.add(inst);
}

export function holdAll(st: TimeState, sec: number): void {
  st.hold = Math.max(st.hold, positive(sec, 0));
}

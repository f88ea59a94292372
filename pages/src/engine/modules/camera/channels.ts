// Timed value channels: a queue of segments, each moving a value to a target over some seconds
// with an easing. Pure; the camera effects keep one channel each for zoom, rotation and the
// camera centre.

export type Easing = 0 | 1; // 0 linear, 1 smooth

export interface Segment {
  to: number;
  d: number; // seconds
  e: Easing;
  t: number; // elapsed
  from: number | null; // taken when the segment begins
}

export type Channel = Segment[];

// A frame never runs through more than this many segments (a long row of zero-length segments
// cannot stall it).
const MAX_SEGMENTS_PER_FRAME = 8;

export const ease = (e: Easing, p: number): number => (e === 1 ? p * p * (3 - 2 * p) : p);

export const segment = (to: number, d: number, e: Easing = 0): Segment => ({ to, d: Math.max(0, Number(d) || 0), e, t: 0, from: null });

// Advances a channel by `dt` seconds from the current value; returns the new value, or null
// when the channel had nothing to do.
export function stepChannel(ch: Channel, value: number, dt: number): number | null {
  if (!ch.length) return null;
  let budget = dt;
  let v = value;
  for (let n = 0; n < MAX_SEGMENTS_PER_FRAME && ch.length; n++) {
    const s = ch[0];
    if (s.from === null) s.from = v;
    const need = s.d - s.t;
    const used = Math.min(Math.max(need, 0), budget);
    s.t += used;
    budget -= used;
    const p = s.d > 0 ? Math.min(1, s.t / s.d) : 1;
    v = s.from + (s.to - s.from) * ease(s.e, p);
    if (p < 1) break;
    v = s.to;
    ch.shift();
  }
  return v;
}

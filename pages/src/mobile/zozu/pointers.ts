// Others' pointers on a board: where each member last pointed, fading after 4 s (never below 15 %
// opacity) and gone after 8 s; and the throttle that sends one's own position at most every 90 ms.

import type { Clock } from '../../common/workspace/socket';

export const POINTER_FADE_MS = 4_000;
export const POINTER_GONE_MS = 8_000;
export const POINTER_MIN_OPACITY = 0.15;
export const POINTER_EVERY_MS = 90;

export interface ShownPointer {
  id: string;
  x: number;
  y: number;
  opacity: number;
}

export class PointerTable {
  private at = new Map<string, { x: number; y: number; t: number }>();

  /** A member's pointer moved; null coordinates take it off the board. */
  set(id: string, x: unknown, y: unknown, now: number): void {
    if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y)) this.at.delete(id);
    else this.at.set(id, { x, y, t: now });
  }

  remove(id: string): void {
    this.at.delete(id);
  }

  shown(now: number): ShownPointer[] {
    const out: ShownPointer[] = [];
    for (const [id, p] of this.at) {
      const age = now - p.t;
      if (age > POINTER_GONE_MS) {
        this.at.delete(id);
        continue;
      }
      const fade = Math.max(0, age - POINTER_FADE_MS) / (POINTER_GONE_MS - POINTER_FADE_MS);
      out.push({ id, x: p.x, y: p.y, opacity: Math.max(POINTER_MIN_OPACITY, 1 - fade * (1 - POINTER_MIN_OPACITY)) });
    }
    return out;
  }
}

/** Sends the latest position at most every 90 ms; the last one is never lost. */
export class PointerThrottle {
  private last = -Infinity;
  private timer: unknown = null;
  private latest: [number | null, number | null] = [null, null];

  constructor(private readonly clock: Clock, private readonly send: (x: number | null, y: number | null) => void) {}

  move(x: number | null, y: number | null): void {
    this.latest = [x, y];
    if (this.timer !== null) return;
    const wait = this.last + POINTER_EVERY_MS - this.clock.now();
    if (wait <= 0) return this.flush();
    this.timer = this.clock.setTimeout(() => this.flush(), wait);
  }

  private flush(): void {
    this.timer = null;
    this.last = this.clock.now();
    this.send(...this.latest);
  }

  stop(): void {
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = null;
  }
}

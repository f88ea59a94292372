// The reconnect overlay's model, shared by the live session with a Host and the room: since when
// the link is down, which try of how many, and how long is left before the connection gives up.
// The page draws it ("RECONECTANDO", the try line and a bar of the time left); the sessions own
// the rules that decide when it shows, when a try starts and when it ends.

import type { Clock } from '../../common/workspace/socket';

export class ReconnectOverlay {
  /** When the overlay appeared; null while connected. */
  since: number | null = null;
  /** The try under way (1 is the first). */
  attempt = 0;
  private deadline = 0;

  constructor(private readonly clock: Clock, readonly total: number) {}

  get shown(): boolean {
    return this.since !== null;
  }

  /** The link is down: the overlay shows from now (if it was not showing) and gives up `left` ms from now. */
  show(left: number): void {
    const now = this.clock.now();
    if (this.since === null) {
      this.since = now;
      this.attempt = 0;
    }
    this.deadline = now + left;
  }

  /** The link is back, or the connection ended. */
  hide(): void {
    this.since = null;
    this.attempt = 0;
  }

  /** Milliseconds left before giving up. */
  left(): number {
    return this.since === null ? 0 : Math.max(0, this.deadline - this.clock.now());
  }

  /** The part of the overlay's whole time still left (the bar), from 1 down to 0. */
  fraction(): number {
    if (this.since === null) return 0;
    const whole = this.deadline - this.since;
    return whole > 0 ? Math.min(1, this.left() / whole) : 0;
  }

  /** "Intento {n} de {total} · quedan {s} s" while shown. */
  text(): string {
    if (this.since === null) return '';
    const n = Math.min(this.total, Math.max(1, this.attempt));
    return `Intento ${n} de ${this.total} · quedan ${Math.ceil(this.left() / 1000)} s`;
  }
}

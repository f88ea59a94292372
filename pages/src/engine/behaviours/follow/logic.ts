// Seguir (rastro): a record of where the leader was, read back some seconds later. Pure.

export interface Sample {
  t: number;
  x: number;
  y: number;
  r: number;
}

export class Trail {
  private s: Sample[] = [];
  private head = 0;

  get size(): number {
    return this.s.length - this.head;
  }

  clear(): void {
    this.s = [];
    this.head = 0;
  }

  push(t: number, x: number, y: number, r: number): void {
    this.s.push({ t, x, y, r });
  }

  // Where the leader was at time t (interpolated), or null when the record does not reach back
  // that far yet. Samples older than the one needed are dropped.
  at(t: number): Sample | null {
    const s = this.s;
    if (this.size === 0 || s[this.head].t > t + 1e-9) return null;
    while (this.head + 1 < s.length && s[this.head + 1].t <= t + 1e-9) this.head++;
    if (this.head > 64 && this.head * 2 > s.length) {
      this.s = s.slice(this.head);
      this.head = 0;
    }
    const a = this.s[this.head], b = this.s[this.head + 1];
    if (!b || b.t <= a.t) return a;
    const k = Math.min(1, Math.max(0, (t - a.t) / (b.t - a.t)));
    return { t, x: a.x + (b.x - a.x) * k, y: a.y + (b.y - a.y) * k, r: a.r + (b.r - a.r) * k };
  }
}

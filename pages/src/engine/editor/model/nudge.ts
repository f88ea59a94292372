// Keyboard nudges: a run of arrow presses less than 700 ms apart is one undo step.

export const NUDGE_RUN_MS = 700;

export class NudgeRun {
  private last = -Infinity;

  /** True when this press starts a new run (the caller records an undo step first). */
  press(now: number): boolean {
    const fresh = now - this.last >= NUDGE_RUN_MS;
    this.last = now;
    return fresh;
  }

  /** Any other edit ends the run. */
  end(): void {
    this.last = -Infinity;
  }
}

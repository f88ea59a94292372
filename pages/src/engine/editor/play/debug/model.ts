// The debug mode's state and figures, DOM-free: pause and single steps, the game speed, frame
// statistics, the most numerous objects and the typed reading of an edited global variable.

export const SPEEDS = [0.25, 0.5, 1, 2] as const;
export const speedLabel = (s: number) => (s === 0.25 ? '¼×' : s === 0.5 ? '½×' : `${s}×`);

const FPS_FRAMES = 60;
const CHART_FRAMES = 120;
// Weight of the newest frame in the running averages of logic and drawing time.
const AVERAGE_WEIGHT = 0.1;

export interface FrameStats {
  fps: number;
  worst: number;
  logic: number;
  draw: number;
  /** The last frame intervals (ms), oldest first. */
  intervals: number[];
}

export class DebugState {
  paused = false;
  speed = 1;
  private steps = 0;
  private intervals: number[] = [];
  private logic = 0;
  private draw = 0;

  togglePause(): void {
    this.paused = !this.paused;
    this.steps = 0;
  }

  /** One frame of game time; pauses first. */
  step(): void {
    this.paused = true;
    this.steps++;
  }

  takeStep(): boolean {
    if (!this.steps) return false;
    this.steps--;
    return true;
  }

  noteFrame(interval: number, logic: number, draw: number): void {
    this.intervals.push(interval);
    if (this.intervals.length > CHART_FRAMES) this.intervals.shift();
    const first = this.intervals.length === 1;
    this.logic = first ? logic : this.logic + (logic - this.logic) * AVERAGE_WEIGHT;
    this.draw = first ? draw : this.draw + (draw - this.draw) * AVERAGE_WEIGHT;
  }

  stats(): FrameStats {
    const recent = this.intervals.slice(-FPS_FRAMES);
    const total = recent.reduce((a, b) => a + b, 0);
    return {
      fps: total > 0 ? Math.round((recent.length * 1000) / total) : 0,
      worst: recent.length ? Math.max(...recent) : 0,
      logic: this.logic,
      draw: this.draw,
      intervals: [...this.intervals],
    };
  }

  /** Stopping the debug run forgets pause, pending steps and the statistics. */
  reset(): void {
    this.paused = false;
    this.steps = 0;
    this.intervals = [];
    this.logic = 0;
    this.draw = 0;
  }
}

/** The `limit` most numerous object names, most first (ties by name). */
export function topCounts(names: Iterable<string>, limit = 14): Array<[string, number]> {
  const counts = new Map<string, number>();
  for (const n of names) counts.set(n, (counts.get(n) ?? 0) + 1);
  return [...counts].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0])).slice(0, limit);
}

/** An edited global: a number, `true`, `false`, or else the text itself. */
export function readGlobal(text: string): number | boolean | string {
  const t = text.trim();
  if (t === 'true') return true;
  if (t === 'false') return false;
  if (t !== '' && Number.isFinite(Number(t))) return Number(t);
  return text;
}

export interface DebugViewChoices {
  outlines: boolean;
  overlay: boolean;
}

export function readChoices(stored: string | null): DebugViewChoices {
  try {
    const v = JSON.parse(stored ?? '{}') as Partial<DebugViewChoices> | null;
    return { outlines: v?.outlines === true, overlay: v?.overlay === true };
  } catch {
    return { outlines: false, overlay: false };
  }
}

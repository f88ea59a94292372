// What every edit ends with: the debounced local save and the window-title refresh. The launcher
// bridge supplies its own implementation; the page alone writes the Local Project Store.
import type { Project } from '../../doc';

export interface Persistence {
  /** Called after every editing step (the debounced local save). */
  edited(doc: Project): void;
  /** A project was opened or created. */
  opened(doc: Project): void;
  /** Writes the local copy at once (leaving the editor, page hidden); false when it failed. */
  flush(doc: Project | null): boolean;
  /** The explicit "Guardar" (button and Ctrl+S). */
  save(doc: Project): void;
  /** The window title should be brought up to date. */
  refreshTitle(doc: Project | null): void;
}

export const DEBOUNCE_MS = 800;

/** Runs `fn` once, `ms` after the last call of `poke`. Timers come from the caller (tests). */
export class Debounce {
  private timer: unknown = null;

  constructor(
    private readonly ms: number,
    private readonly fn: () => void,
    private readonly timers: { set: (f: () => void, ms: number) => unknown; clear: (t: unknown) => void },
  ) {}

  poke(): void {
    this.cancel();
    this.timer = this.timers.set(() => {
      this.timer = null;
      this.fn();
    }, this.ms);
  }

  cancel(): void {
    if (this.timer !== null) this.timers.clear(this.timer);
    this.timer = null;
  }

  get pending(): boolean {
    return this.timer !== null;
  }
}

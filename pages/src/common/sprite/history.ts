// Undo and redo of the sprite editor: each step knows how to put itself back and forth.

export interface Step {
  undo(): void;
  redo(): void;
}

export const HISTORY_LIMIT = 60;

export class StepHistory {
  private done: Step[] = [];
  private undone: Step[] = [];

  /** Steps pushed so far: tells a caller whether a gesture recorded anything. */
  pushed = 0;

  push(step: Step): void {
    this.pushed++;
    this.done.push(step);
    if (this.done.length > HISTORY_LIMIT) this.done.shift();
    this.undone = [];
  }

  get canUndo(): boolean { return this.done.length > 0; }
  get canRedo(): boolean { return this.undone.length > 0; }

  undo(): boolean {
    const s = this.done.pop();
    if (!s) return false;
    s.undo();
    this.undone.push(s);
    return true;
  }

  redo(): boolean {
    const s = this.undone.pop();
    if (!s) return false;
    s.redo();
    this.done.push(s);
    return true;
  }

  clear(): void {
    this.done = [];
    this.undone = [];
  }
}

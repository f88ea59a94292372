// Between the editor's canvas and a shared board: every finished edit becomes one patch against
// what the canvas showed before it, and the room's image (master plus own unconfirmed patches) is
// put back on the canvas at most every 90 ms, never while a finger is drawing or dragging.

import type { Clock } from '../../common/workspace/socket';
import { diffImages, type Image, type Patch } from './patch';

export const REDRAW_EVERY_MS = 90;

/** A Host or a guest: takes own patches, answers the image to show. */
export interface BoardRoomLike {
  draw(p: Patch): void;
  visible(): Image | null;
}

export interface CanvasAccess {
  read(): Image;
  /** Replaces the canvas pixels (no undo step). */
  write(data: Uint8ClampedArray | Uint8Array): void;
  busy(): boolean;
  /** The canvas was replaced: draw it (and save it where boards are kept). */
  shown(): void;
}

export class BoardSync {
  room: BoardRoomLike | null = null;
  private last: Uint8ClampedArray;
  private timer: unknown = null;

  constructor(private readonly canvas: CanvasAccess, private readonly clock: Clock) {
    this.last = new Uint8ClampedArray(canvas.read().data);
  }

  /** An own edit finished (stroke, undo, redo, text, clearing). */
  edited(): void {
    const now = this.canvas.read();
    const p = diffImages({ w: now.w, h: now.h, data: this.last }, now);
    this.last = new Uint8ClampedArray(now.data);
    if (p && this.room) this.room.draw(p);
  }

  /** The room's image changed. */
  changed(): void {
    if (this.timer !== null) return;
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      this.apply();
    }, REDRAW_EVERY_MS);
  }

  private apply(): void {
    if (this.canvas.busy()) return this.changed();
    const img = this.room?.visible();
    if (!img) return;
    const now = this.canvas.read();
    if (img.w !== now.w || img.h !== now.h) return;
    this.canvas.write(img.data);
    this.last = new Uint8ClampedArray(img.data);
    this.canvas.shown();
  }

  stop(): void {
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = null;
    this.room = null;
  }
}

// Undo/redo history of the editor: serialised snapshots of the document (standard replacer).
// Bounded to 40 snapshots and, beyond a single one, to 60,000,000 characters in total, because a
// project with embedded images can make each snapshot tens of megabytes.

import { serialise } from './serialise';
import type { Project } from './types';

export const MAX_SNAPSHOTS = 40;
export const MAX_TOTAL_CHARS = 60_000_000;
export const NOTHING_TO_UNDO = 'Nada que deshacer';
export const NOTHING_TO_REDO = 'Nada que rehacer';

export type Restore = { doc: Project } | { message: string };

export class UndoHistory {
  private undoList: string[] = [];
  private redoList: string[] = [];
  private undoChars = 0;

  get undoCount(): number {
    return this.undoList.length;
  }

  get redoCount(): number {
    return this.redoList.length;
  }

  clear(): void {
    this.undoList = [];
    this.redoList = [];
    this.undoChars = 0;
  }

  /** Call before each change. */
  record(doc: Project): void {
    const snap = serialise(doc);
    this.redoList = [];
    if (this.undoList[this.undoList.length - 1] === snap) return;
    this.undoList.push(snap);
    this.undoChars += snap.length;
    while (
      this.undoList.length > MAX_SNAPSHOTS ||
      (this.undoList.length > 1 && this.undoChars > MAX_TOTAL_CHARS)
    ) {
      this.undoChars -= this.undoList.shift()!.length;
    }
  }

  undo(current: Project): Restore {
    const snap = this.undoList.pop();
    if (snap === undefined) return { message: NOTHING_TO_UNDO };
    this.undoChars -= snap.length;
    this.redoList.push(serialise(current));
    return { doc: restore(snap, current) };
  }

  redo(current: Project): Restore {
    const snap = this.redoList.pop();
    if (snap === undefined) return { message: NOTHING_TO_REDO };
    const now = serialise(current);
    this.undoList.push(now);
    this.undoChars += now.length;
    return { doc: restore(snap, current) };
  }
}

/** A snapshot brought back keeps what is not part of the change: each layout's editor camera, the
 * store key the document was opened under and the page's other flags (`_guest`, `_idbOn` …), which
 * snapshots never contain — losing `_guest` would turn a guest's document into a host's. */
function restore(snap: string, current: Project): Project {
  const doc = JSON.parse(snap) as Project;
  const cams = new Map(current.layouts.map((l) => [l.id, l.cam]));
  for (const layout of doc.layouts) {
    const cam = cams.get(layout.id);
    if (cam) layout.cam = cam;
    else delete layout.cam;
  }
  const target = doc as unknown as Record<string, unknown>;
  for (const [k, v] of Object.entries(current)) if (k.startsWith('_')) target[k] = v;
  return doc;
}

// Undoable edits of the project document. Each command remembers the top-level members it may
// change (as JSON text) before and after its first run, so undo and redo put back exactly those
// states even when the edit drew fresh ids or random event ids the first time.
import type { Project } from '../../../doc';
import type { EditCommand } from './types';

type Member = keyof Project & string;

function capture(doc: Project, members: readonly Member[]): string[] {
  return members.map((m) => JSON.stringify(doc[m] ?? null));
}

function put(doc: Project, members: readonly Member[], states: string[]): void {
  const target = doc as Record<string, unknown>;
  members.forEach((m, i) => {
    const v = JSON.parse(states[i]);
    if (v === null) delete target[m];
    else target[m] = v;
  });
}

/** A command that runs `edit` on the document and can be undone by restoring `members`.
 * `edit` returns false when it found nothing to do (the document is then left as it was). */
export function documentCommand(
  label: string,
  members: readonly Member[],
  edit: (doc: Project) => boolean | void,
): EditCommand {
  let before: string[] | null = null;
  let after: string[] | null = null;
  return {
    label,
    do(doc) {
      if (after) {
        put(doc, members, after);
        return;
      }
      before = capture(doc, members);
      if (edit(doc) === false) {
        put(doc, members, before);
      }
      after = capture(doc, members);
    },
    undo(doc) {
      if (before) put(doc, members, before);
    },
  };
}

/** Edits of event sheets may also draw ids (`next`) for groups. */
export const SHEET_MEMBERS: readonly Member[] = ['sheets', 'next'];
/** Global variable edits. */
export const VARIABLE_MEMBERS: readonly Member[] = ['vars', 'next'];

export function sheetCommand(label: string, edit: (doc: Project) => boolean | void): EditCommand {
  return documentCommand(label, SHEET_MEMBERS, edit);
}

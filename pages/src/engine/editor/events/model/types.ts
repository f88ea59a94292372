// Shapes the event-sheet editor works with: the catalogue of conditions and actions it offers,
// the undoable command it hands to its host, and the address of an event inside a sheet.
import type { Project } from '../../../doc';

/** One parameter of a condition or action definition (the runtime registry's shape). */
export interface ParamEntry {
  k: string;
  t: string;
  l: string;
  d?: unknown;
  o?: string[];
  of?: string;
  zero?: boolean;
}

/** One condition or action definition as the registry describes it. `bh` names the behaviour
 * an object needs for the entry to be offered, `needs` an object field its type must have
 * (absent: any object). `help` and `note` feed the dialog's help box. */
export interface DefEntry {
  id: string;
  s: 'obj' | 'sys';
  c?: 1;
  l: string;
  ic: string;
  ps: ParamEntry[];
  cat: string;
  bh?: string;
  needs?: string;
  help?: string;
  note?: string;
}

/** What the dialog and the chips read: every definition with its category order. */
export interface EventCatalogue {
  conditions: DefEntry[];
  actions: DefEntry[];
  conditionCategories: string[];
  actionCategories: string[];
  byId: Map<string, DefEntry>;
}

export function makeCatalogue(
  defs: Iterable<DefEntry>,
  conditionCategories: string[],
  actionCategories: string[],
): EventCatalogue {
  const all = [...defs];
  return {
    conditions: all.filter((d) => d.c === 1),
    actions: all.filter((d) => d.c !== 1),
    conditionCategories,
    actionCategories,
    byId: new Map(all.map((d) => [d.id, d])),
  };
}

/** An undoable edit. `do` may be called again after `undo` (redo) and then gives the same
 * result as the first time; a host that keeps whole-document snapshots may call only `do`. */
export interface EditCommand {
  label: string;
  do(doc: Project): void;
  undo(doc: Project): void;
}

/** Position of an event: index in the sheet's list, then index in each `subs` below it. */
export type EventPath = number[];

export type Side = 'conds' | 'acts';

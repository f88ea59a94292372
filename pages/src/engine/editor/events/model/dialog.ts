// The condition/action dialog as a small state machine: origin (1) → definition (2) →
// parameters (3). The view draws the state and calls these transitions; committing hands back the
// command to run.
import type { Item, Project } from '../../../doc';
import type { CommitTarget } from './edits';
import { commitItem } from './edits';
import { originTarget, type Origin } from './origins';
import { buildItem, initialValues } from './params';
import type { DefEntry, EditCommand } from './types';

export interface DialogState {
  conditions: boolean;
  target: CommitTarget;
  step: 1 | 2 | 3;
  query: string;
  origin: Origin | null;
  folder: string | null; // open category folder in step 2
  def: DefEntry | null;
  values: Record<string, string>;
  prev: Item | null; // the item being edited
  error: { key: string; message: string; at: [number, number] } | null;
}

export function newDialog(conditions: boolean, target: CommitTarget): DialogState {
  return { conditions, target, step: 1, query: '', origin: null, folder: null, def: null, values: {}, prev: null, error: null };
}

/** Editing an existing item opens at step 3 with its values. */
export function editDialog(doc: Project, sheetId: number, conditions: boolean, target: CommitTarget, origin: Origin, def: DefEntry, item: Item): DialogState {
  return {
    ...newDialog(conditions, target), step: 3, origin, def, prev: item,
    values: initialValues(doc, sheetId, def, item, originTarget(origin)),
  };
}

export function dialogTitle(s: DialogState): string {
  const what =
    s.target.kind === 'newEvent'
      ? s.target.parent && s.target.parent.length ? 'Nuevo subevento · primera condición' : 'Nuevo evento · primera condición'
      : s.target.kind === 'replace' ? (s.conditions ? 'Editar condición' : 'Editar acción')
      : s.conditions ? 'Nueva condición' : 'Nueva acción';
  if (s.step === 1) return `${what}: elige un origen`;
  if (s.step === 2) return `${what}: ${s.origin?.name ?? ''}`;
  return `${what}: ${s.def?.l ?? ''}`;
}

export function chooseOrigin(s: DialogState, origin: Origin): DialogState {
  return { ...s, step: 2, origin, folder: null, query: '', def: null, error: null };
}

/** Picks a definition; one without parameters is committed at once (the command is returned). */
export function chooseDefinition(doc: Project, sheetId: number, s: DialogState, def: DefEntry, origin: Origin | null = s.origin): DialogState | { commit: EditCommand } {
  const o = origin ?? s.origin;
  if (!o) return s;
  const next: DialogState = { ...s, step: 3, origin: o, def, error: null, values: initialValues(doc, sheetId, def, s.prev && s.prev.id === def.id ? s.prev : null, originTarget(o)) };
  if (!def.ps.length) {
    const c = commit(sheetId, next);
    if ('commit' in c) return c;
  }
  return next;
}

export function back(s: DialogState): DialogState | null {
  if (s.step === 3) return { ...s, step: 2, error: null };
  if (s.step === 2) return s.folder && !s.query ? { ...s, folder: null } : { ...s, step: 1, origin: null, folder: null, query: '' };
  return null;
}

/** "Aceptar": the command that stores the item, or the state showing the first field error. */
export function commit(sheetId: number, s: DialogState): { commit: EditCommand } | DialogState {
  if (!s.def || !s.origin) return s;
  const built = buildItem(s.def, originTarget(s.origin), s.values, s.prev);
  if (!('item' in built)) return { ...s, error: built };
  return { commit: commitItem(sheetId, s.target, built.item) };
}

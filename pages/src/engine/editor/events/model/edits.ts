// The sheet's edits as undoable commands. Each finds its sheet by id when it runs, so a command
// built before an undo still lands in the document that is current when it runs.
import { allocId, toIdentifier } from '../../../doc';
import type { DocEvent, Item, Project, Sheet, VarType } from '../../../doc';
import { documentCommand, sheetCommand, VARIABLE_MEMBERS } from './commands';
import {
  appendComment, appendEvent, appendGroup, eventAt, findSheet, moveEvent, placeItem, removeEvent, removeItem,
  type ItemPlace,
} from './sheet_ops';
import type { EditCommand, EventPath, Side } from './types';

function onSheet(label: string, sheetId: number, edit: (sheet: Sheet, doc: Project) => boolean | void): EditCommand {
  return sheetCommand(label, (doc) => {
    const sheet = findSheet(doc, sheetId);
    return sheet ? edit(sheet, doc) : false;
  });
}

/** Where the dialog's item goes: a new event (with its first condition), or an existing one. */
export type CommitTarget =
  | { kind: 'newEvent'; parent: EventPath | null }
  | ItemPlace;

export function commitItem(sheetId: number, target: CommitTarget, item: Item): EditCommand {
  const label = target.kind === 'newEvent' ? 'Nuevo evento' : target.kind === 'replace' ? 'Editar' : 'Añadir';
  return onSheet(label, sheetId, (sheet) => {
    if (target.kind === 'newEvent') {
      const path = appendEvent(sheet, target.parent);
      return path ? placeItem(sheet, { kind: 'append', path, side: 'conds' }, item) : false;
    }
    return placeItem(sheet, target, item);
  });
}

export const addEmptyEvent = (sheetId: number, parent: EventPath | null) =>
  onSheet('Nuevo evento', sheetId, (sheet) => appendEvent(sheet, parent) !== null);

export const addGroup = (sheetId: number, parent: EventPath | null) =>
  onSheet('Nuevo grupo', sheetId, (sheet, doc) => {
    let n = 1;
    const names = new Set<string>();
    const collect = (list: DocEvent[]) => list.forEach((e) => { if (e?.name) names.add(String(e.name)); collect(e?.subs ?? []); });
    collect(sheet.events ?? []);
    while (names.has(`Grupo ${n}`)) n++;
    return appendGroup(doc, sheet, parent, `Grupo ${n}`) !== null;
  });

export const addComment = (sheetId: number, parent: EventPath | null, text: string) =>
  onSheet('Nuevo comentario', sheetId, (sheet) => appendComment(sheet, parent, text) !== null);

export const deleteEvent = (sheetId: number, path: EventPath) =>
  onSheet('Eliminar evento', sheetId, (sheet) => removeEvent(sheet, path));

export const moveEventBy = (sheetId: number, path: EventPath, by: -1 | 1) =>
  onSheet('Mover evento', sheetId, (sheet) => moveEvent(sheet, path, by));

export const deleteItem = (sheetId: number, path: EventPath, side: Side, index: number, alt?: number) =>
  onSheet(side === 'conds' ? 'Eliminar condición' : 'Eliminar acción', sheetId, (sheet) => removeItem(sheet, path, side, index, alt));

/** Changes one event's own fields (else, enabled, a group's name or active state, a comment). */
export function patchEvent(sheetId: number, path: EventPath, label: string, patch: (ev: DocEvent) => void): EditCommand {
  return onSheet(label, sheetId, (sheet) => {
    const ev = eventAt(sheet, path);
    if (!ev) return false;
    patch(ev);
  });
}

export const toggleElse = (sheetId: number, path: EventPath) =>
  patchEvent(sheetId, path, 'ELSE', (ev) => { if (ev.else) delete ev.else; else ev.else = true; });

export const toggleEnabled = (sheetId: number, path: EventPath) =>
  patchEvent(sheetId, path, 'Activar o desactivar', (ev) => { if (ev.enabled === false) delete ev.enabled; else ev.enabled = false; });

export const toggleNegated = (sheetId: number, path: EventPath, index: number) =>
  onSheet('Invertir condición', sheetId, (sheet) => {
    const c = eventAt(sheet, path)?.conds?.[index];
    if (!c) return false;
    if (c.neg) delete c.neg;
    else c.neg = true;
  });

export const renameGroup = (sheetId: number, path: EventPath, name: string) =>
  patchEvent(sheetId, path, 'Renombrar grupo', (ev) => { ev.name = name.trim() || String(ev.name ?? 'Grupo'); });

export const setGroupActive = (sheetId: number, path: EventPath, active: boolean) =>
  patchEvent(sheetId, path, 'Grupo activo', (ev) => { ev.act = active; });

export const setCommentText = (sheetId: number, path: EventPath, text: string) =>
  patchEvent(sheetId, path, 'Comentario', (ev) => { ev.text = text; });

// ---- global variables --------------------------------------------------------------------------

const VAR_TYPES: VarType[] = ['number', 'text', 'bool'];

function freeName(doc: Project, wanted: string, except?: number): string {
  const taken = new Set(doc.vars.filter((v) => v && v.id !== except).map((v) => v.name));
  if (!taken.has(wanted)) return wanted;
  let n = 2;
  while (taken.has(`${wanted}${n}`)) n++;
  return `${wanted}${n}`;
}

export const addVariable = () =>
  documentCommand('Nueva variable', VARIABLE_MEMBERS, (doc) => {
    if (!Array.isArray(doc.vars)) doc.vars = [];
    doc.vars.push({ id: allocId(doc), name: freeName(doc, 'var'), type: 'number', v: '0' });
  });

/** Edits a global variable; the name is made a valid identifier that no other variable uses. */
export const editVariable = (id: number, change: { name?: string; type?: string; v?: string }) =>
  documentCommand('Editar variable', VARIABLE_MEMBERS, (doc) => {
    const v = doc.vars.find((x) => x && x.id === id);
    if (!v) return false;
    if (change.name !== undefined) v.name = freeName(doc, toIdentifier(change.name, 'var'), id);
    if (change.type !== undefined && VAR_TYPES.includes(change.type as VarType)) v.type = change.type as VarType;
    if (change.v !== undefined) v.v = String(change.v);
  });

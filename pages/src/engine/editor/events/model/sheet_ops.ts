// Operations on the events of one sheet, addressed by path. They change the document in place and
// are wrapped in commands by edits.ts; every function tolerates a path that no longer exists (the
// sheet may have been changed by an undo or a collaborator) by doing nothing.
import { allocId, newEventId } from '../../../doc';
import type { DocEvent, Item, Project, Sheet } from '../../../doc';
import type { EventPath, Side } from './types';

export function findSheet(doc: Project, sheetId: number): Sheet | undefined {
  return doc.sheets.find((s) => s && s.id === sheetId);
}

export function eventsOf(sheet: Sheet): DocEvent[] {
  if (!Array.isArray(sheet.events)) sheet.events = [];
  return sheet.events;
}

function subsOf(ev: DocEvent): DocEvent[] {
  if (!Array.isArray(ev.subs)) ev.subs = [];
  return ev.subs;
}

export function eventAt(sheet: Sheet, path: EventPath): DocEvent | undefined {
  let list = eventsOf(sheet);
  let ev: DocEvent | undefined;
  for (const i of path) {
    ev = list[i];
    if (!ev || typeof ev !== 'object') return undefined;
    list = subsOf(ev);
  }
  return ev;
}

/** The list an event lives in (the sheet's events or its parent's `subs`). */
export function listAt(sheet: Sheet, parent: EventPath | null): DocEvent[] | undefined {
  if (!parent || parent.length === 0) return eventsOf(sheet);
  const ev = eventAt(sheet, parent);
  return ev ? subsOf(ev) : undefined;
}

export function isGroup(ev: DocEvent): boolean {
  return ev.grp === 1 || (ev.grp as unknown) === true;
}
export function isFunction(ev: DocEvent): boolean {
  return ev.fn === 1 || (ev.fn as unknown) === true;
}
export function isComment(ev: DocEvent): boolean {
  return ev.cmt === 1 || ev.cmt === true;
}

export function newEvent(topLevel: boolean): DocEvent {
  const ev: DocEvent = { conds: [], acts: [], subs: [] };
  if (topLevel) ev.id = newEventId();
  return ev;
}

/** Appends an empty event (to the sheet or as a sub-event, unfolding the parent); its path. */
export function appendEvent(sheet: Sheet, parent: EventPath | null): EventPath | null {
  const list = listAt(sheet, parent);
  if (!list) return null;
  if (parent && parent.length) {
    const p = eventAt(sheet, parent);
    if (p) delete p.col;
  }
  list.push(newEvent(!parent || parent.length === 0));
  return [...(parent ?? []), list.length - 1];
}

export function appendGroup(doc: Project, sheet: Sheet, parent: EventPath | null, name: string): EventPath | null {
  const list = listAt(sheet, parent);
  if (!list) return null;
  const top = !parent || parent.length === 0;
  const grp: DocEvent = { grp: 1, gid: allocId(doc), name, act: true, conds: [], acts: [], subs: [] };
  if (top) grp.id = newEventId();
  list.push(grp);
  return [...(parent ?? []), list.length - 1];
}

export function appendComment(sheet: Sheet, parent: EventPath | null, text: string): EventPath | null {
  const list = listAt(sheet, parent);
  if (!list) return null;
  const c: DocEvent = { cmt: 1, text, conds: [], acts: [], subs: [] };
  if (!parent || parent.length === 0) c.id = newEventId();
  list.push(c);
  return [...(parent ?? []), list.length - 1];
}

export function removeEvent(sheet: Sheet, path: EventPath): boolean {
  const list = listAt(sheet, path.slice(0, -1));
  const i = path[path.length - 1];
  if (!list || i === undefined || i < 0 || i >= list.length) return false;
  list.splice(i, 1);
  return true;
}

/** Moves an event one place up or down among its siblings. */
export function moveEvent(sheet: Sheet, path: EventPath, by: -1 | 1): boolean {
  const list = listAt(sheet, path.slice(0, -1));
  const i = path[path.length - 1];
  const j = i + by;
  if (!list || i < 0 || i >= list.length || j < 0 || j >= list.length) return false;
  [list[i], list[j]] = [list[j], list[i]];
  return true;
}

function itemsOf(ev: DocEvent, side: Side): Item[] {
  if (!Array.isArray(ev[side])) ev[side] = [];
  return ev[side];
}

/** Where a condition or action goes when the dialog commits. */
export type ItemPlace =
  | { kind: 'append'; path: EventPath; side: Side }
  | { kind: 'replace'; path: EventPath; side: Side; index: number; alt?: number }
  | { kind: 'or'; path: EventPath; index: number };

export function placeItem(sheet: Sheet, place: ItemPlace, item: Item): boolean {
  const ev = eventAt(sheet, place.path);
  if (!ev) return false;
  if (place.kind === 'append') {
    itemsOf(ev, place.side).push(item);
    return true;
  }
  const list = itemsOf(ev, place.kind === 'or' ? 'conds' : place.side);
  const host = list[place.index];
  if (!host) return false;
  if (place.kind === 'or') {
    if (!Array.isArray(host.or)) host.or = [];
    host.or.push(item);
    return true;
  }
  if (place.alt !== undefined) {
    if (!Array.isArray(host.or) || !host.or[place.alt]) return false;
    host.or[place.alt] = item;
    return true;
  }
  // Alternatives belong to the condition's slot, so they stay when the main one is replaced.
  if (Array.isArray(host.or) && host.or.length) item.or = host.or;
  list[place.index] = item;
  return true;
}

/** Removes a condition or action; `alt` removes one OR alternative. Removing a condition that has
 * alternatives promotes the first alternative into its place, so the others keep their slot. */
export function removeItem(sheet: Sheet, path: EventPath, side: Side, index: number, alt?: number): boolean {
  const ev = eventAt(sheet, path);
  if (!ev) return false;
  const list = itemsOf(ev, side);
  const host = list[index];
  if (!host) return false;
  if (alt !== undefined) {
    if (!Array.isArray(host.or) || !host.or[alt]) return false;
    host.or.splice(alt, 1);
    if (!host.or.length) delete host.or;
    return true;
  }
  const rest = Array.isArray(host.or) ? host.or : [];
  if (rest.length) {
    const [first, ...others] = rest;
    if (others.length) first.or = others;
    else delete first.or;
    list[index] = first;
  } else {
    list.splice(index, 1);
  }
  return true;
}

export function itemAt(sheet: Sheet, path: EventPath, side: Side, index: number, alt?: number): Item | undefined {
  const ev = eventAt(sheet, path);
  const host = ev && Array.isArray(ev[side]) ? ev[side][index] : undefined;
  if (!host || alt === undefined) return host;
  return Array.isArray(host.or) ? host.or[alt] : undefined;
}

/** Every event of a list and its sub-events, depth first. */
export function walkEvents(list: DocEvent[], fn: (ev: DocEvent, path: EventPath) => void, prefix: EventPath = []): void {
  (Array.isArray(list) ? list : []).forEach((ev, i) => {
    if (!ev || typeof ev !== 'object') return;
    const path = [...prefix, i];
    fn(ev, path);
    walkEvents(ev.subs, fn, path);
  });
}

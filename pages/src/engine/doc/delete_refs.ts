// Deleting an object or a family, and the conditions and actions that pointed at it.
//
// When a deleted representative still has instances, the type lives on: the first instance takes
// over as representative and every reference moves to it instead of being removed.

import type { DocEvent, Item, Layout, Project } from './types';

/** Parameters that name another object or family. */
const REF_PARAMS = ['other', 'what', 'ref', 'em'];

const refersTo = (it: Item, id: number) => it.o === id || REF_PARAMS.some((k) => it.p?.[k] === id);

function eachEventList(doc: Project, fn: (events: DocEvent[]) => void): void {
  const stack: DocEvent[][] = doc.sheets.map((s) => s.events);
  while (stack.length) {
    const events = stack.pop()!;
    fn(events);
    for (const ev of events) if (Array.isArray(ev.subs)) stack.push(ev.subs);
  }
}

/** Removes every item targeting `id`; returns how many went. */
function removeReferences(doc: Project, id: number): number {
  let removed = 0;
  const keep = (items: Item[] | undefined) => {
    if (!Array.isArray(items)) return items;
    const kept = items.filter((it) => !refersTo(it, id));
    removed += items.length - kept.length;
    for (const it of kept) if (Array.isArray(it.or)) it.or = keep(it.or);
    return kept;
  };
  eachEventList(doc, (events) => {
    for (const ev of events) {
      ev.conds = keep(ev.conds)!;
      ev.acts = keep(ev.acts)!;
    }
  });
  return removed;
}

function moveReferences(doc: Project, from: number, to: number): void {
  const move = (it: Item) => {
    if (it.o === from) it.o = to;
    for (const k of REF_PARAMS) if (it.p?.[k] === from) it.p[k] = to;
    if (Array.isArray(it.or)) it.or.forEach(move);
  };
  eachEventList(doc, (events) => {
    for (const ev of events) {
      ev.conds?.forEach(move);
      ev.acts?.forEach(move);
    }
  });
}

export interface DeleteResult {
  /** Conditions and actions removed. */
  removed: number;
  /** Status-line report, when something was removed. */
  message?: string;
}

function report(removed: number): DeleteResult {
  return removed
    ? { removed, message: `Se eliminaron ${removed} condición(es)/acción(es) que usaban el elemento borrado` }
    : { removed };
}

export function deleteObject(doc: Project, layout: Layout, objectId: number): DeleteResult {
  const index = layout.objects.findIndex((o) => o.id === objectId);
  if (index < 0) return { removed: 0 };
  const [obj] = layout.objects.splice(index, 1);
  const isRepresentative = obj.tp === undefined || obj.tp === obj.id;
  if (!isRepresentative) return { removed: 0 };
  const instances = layout.objects.filter((o) => o.tp === objectId);
  if (instances.length) {
    const heir = instances[0];
    delete heir.tp;
    for (const o of instances.slice(1)) o.tp = heir.id;
    moveReferences(doc, objectId, heir.id);
    return { removed: 0 };
  }
  return report(removeReferences(doc, objectId));
}

export function deleteFamily(doc: Project, familyId: number): DeleteResult {
  doc.fams = (doc.fams ?? []).filter((f) => f.id !== familyId);
  for (const layout of doc.layouts) for (const o of layout.objects) if (o.fam === familyId) delete o.fam;
  return report(removeReferences(doc, familyId));
}

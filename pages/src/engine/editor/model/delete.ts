// Deleting objects, layouts, layers and global variables, with the clean-up of the conditions and
// actions that used them. Each function changes the document and returns what the status line says.
import { deleteObject } from '../../doc';
import type { Layout, Project } from '../../doc';
import { type DefLookup, refersToObject, refersToParam, removeItems, removedMessage } from './references';
import { representativeId } from './objects';

export interface Outcome {
  ok: boolean;
  /** Status-line text, when there is something to say. */
  message?: string;
  removed?: number;
}

const outcome = (removed: number): Outcome => ({ ok: true, removed, message: removed ? removedMessage(removed) : undefined });

/** Deletes objects of a layout; a representative with instances left hands its type to the first. */
export function deleteObjects(defs: DefLookup, doc: Project, layout: Layout, ids: number[]): Outcome {
  let removed = 0;
  for (const id of ids) {
    const obj = layout.objects.find((o) => o.id === id);
    if (!obj) continue;
    const type = representativeId(obj);
    removed += deleteObject(doc, layout, id).removed;
    // Parameters of object kind under other names than the usual ones go with the type too.
    const alive = doc.layouts.some((l) => l.objects.some((o) => o.id === type || o.tp === type));
    if (!alive) removed += removeItems(doc, refersToObject(defs, new Set([type])));
  }
  return outcome(removed);
}

export function deleteLayout(defs: DefLookup, doc: Project, layoutId: number): Outcome {
  if (doc.layouts.length <= 1) return { ok: false, message: 'Debe quedar al menos un layout' };
  const layout = doc.layouts.find((l) => l.id === layoutId);
  if (!layout) return { ok: false };
  doc.layouts = doc.layouts.filter((l) => l !== layout);
  // Types still placed in another layout (global objects) keep their references.
  const elsewhere = new Set(doc.layouts.flatMap((l) => l.objects.map(representativeId)));
  const types = new Set(layout.objects.map(representativeId).filter((id) => !elsewhere.has(id)));
  const byObject = refersToObject(defs, types);
  const byLayout = refersToParam(defs, ['layout'], layoutId);
  return outcome(removeItems(doc, (it, c) => byObject(it, c) || byLayout(it, c)));
}

export function deleteLayer(defs: DefLookup, doc: Project, layout: Layout, layerId: number): Outcome {
  if (layout.layers.length <= 1) return { ok: false, message: 'Debe quedar al menos un layer' };
  const at = layout.layers.findIndex((l) => l.id === layerId);
  if (at < 0) return { ok: false };
  layout.layers.splice(at, 1);
  const first = layout.layers[0].id;
  for (const o of layout.objects) if (o.layer === layerId) o.layer = first;
  if (layout.active === layerId) layout.active = first;
  return outcome(removeItems(doc, refersToParam(defs, ['lay'], layerId, 'actions')));
}

export function deleteVariable(defs: DefLookup, doc: Project, varId: number): Outcome {
  const before = doc.vars.length;
  doc.vars = doc.vars.filter((v) => v.id !== varId);
  if (doc.vars.length === before) return { ok: false };
  return outcome(removeItems(doc, refersToParam(defs, ['var', 'varn'], varId)));
}

// Editing commands of the layout editor, each one undo step through the session.
import { allocId } from '../../doc';
import { toIdentifier } from '../../doc';
import type { Layer, VarType } from '../../doc';
import { gridOf, nudgeStep, snapCentre } from './grid';
import { createObject } from './objects';
import { deleteLayer, deleteLayout, deleteObjects, deleteVariable, type Outcome } from './delete';
import { selectedObjects } from './selection';
import type { Session } from './session';

/** Arrow keys: the selection moves one step (10 px or a cell), then snaps; a quick run of presses
 * is one undo step. */
export function nudge(s: Session, dirX: number, dirY: number, now: number): void {
  const objs = selectedObjects(s.layout, s.selection);
  if (!objs.length) return;
  if (s.nudges.press(now)) s.record();
  const grid = gridOf(s.doc);
  const step = nudgeStep(grid);
  for (const o of objs) {
    const p = snapCentre({ x: o.x + dirX * step.x, y: o.y + dirY * step.y, w: o.w, h: o.h }, grid, grid.snap);
    o.x = p.x;
    o.y = p.y;
  }
  s.changed();
}

export function addObject(s: Session, type: string): number {
  let id = 0;
  s.step((doc) => {
    id = createObject(doc, s.layout, type).id;
  });
  s.select([id]);
  return id;
}

function report(s: Session, out: Outcome): void {
  if (out.message) s.say(out.message);
}

export function deleteSelection(s: Session): void {
  const ids = s.selection.ids();
  if (!ids.length) return;
  let out: Outcome = { ok: true };
  s.step((doc) => {
    out = deleteObjects(s.rules.defs, doc, s.layout, ids);
  });
  // A sprite tab of a deleted object closes with it.
  s.tabs.prune(s.doc);
  s.select([]);
  report(s, out);
}

export function removeLayout(s: Session, layoutId: number): void {
  const out = deleteLayout(s.rules.defs, structuredClone(s.doc), layoutId);
  if (!out.ok) return report(s, out);
  s.step((doc) => void deleteLayout(s.rules.defs, doc, layoutId));
  s.tabs.prune(s.doc);
  s.selection.clear();
  s.emit('tabs');
  report(s, out);
}

export function removeLayer(s: Session, layerId: number): void {
  if (s.layout.layers.length <= 1) return s.say('Debe quedar al menos un layer');
  let out: Outcome = { ok: true };
  s.step((doc) => {
    out = deleteLayer(s.rules.defs, doc, s.layout, layerId);
  });
  report(s, out);
}

/** "+" of the layers panel: "Layer {n}" on top, active. */
export function addLayer(s: Session): void {
  s.step((doc) => {
    const layout = s.layout;
    const layer: Layer = { id: allocId(doc), name: `Layer ${layout.layers.length}`, vis: true, lock: false, px: 100, py: 100 };
    layout.layers.push(layer);
    layout.active = layer.id;
  });
}

/** "↑" / "↓": moves a layer one place up (towards the top) or down. */
export function moveLayer(s: Session, layerId: number, up: boolean): void {
  const layers = s.layout.layers;
  const i = layers.findIndex((l) => l.id === layerId);
  const j = up ? i + 1 : i - 1;
  if (i < 0 || j < 0 || j >= layers.length) return;
  s.step(() => {
    [layers[i], layers[j]] = [layers[j], layers[i]];
  });
}

/** "Alinear selección" / "Alinear todo el layout": snaps the objects to the grid once. */
export function alignToGrid(s: Session, all: boolean): void {
  const objs = all ? s.layout.objects : selectedObjects(s.layout, s.selection);
  if (!objs.length) return s.say('No hay objetos para alinear');
  const grid = gridOf(s.doc);
  s.step(() => {
    for (const o of objs) Object.assign(o, snapCentre(o, grid, true));
  });
}

/** "+" of "Layouts": "Layout {n}" 1920 × 1080 with one layer and its own sheet. */
export function addLayout(s: Session): number {
  let id = 0;
  s.step((doc) => {
    const n = doc.layouts.length + 1;
    const sheet = { id: allocId(doc), name: `Eventos · Layout ${n}`, events: [], inc: [] };
    const layerId = allocId(doc);
    id = allocId(doc);
    doc.sheets.push(sheet);
    doc.layouts.push({
      id, name: `Layout ${n}`, w: 1920, h: 1080, bg: '#2a2d3a', sheet: sheet.id, active: layerId, objects: [],
      layers: [{ id: layerId, name: 'Layer 0', vis: true, lock: false, px: 100, py: 100 }],
    });
  });
  s.openTab('layout', id);
  return id;
}

/** "+" of "Event sheets": "Event sheet {n}". */
export function addSheet(s: Session): number {
  let id = 0;
  s.step((doc) => {
    id = allocId(doc);
    doc.sheets.push({ id, name: `Event sheet ${doc.sheets.length + 1}`, events: [], inc: [] });
  });
  s.openTab('sheet', id);
  return id;
}

/** A new global variable; the name is made an identifier that no other variable has. */
export function addVariable(s: Session, rawName: string, type: VarType, value: string): void {
  s.step((doc) => {
    let name = toIdentifier(rawName, 'var');
    const used = new Set(doc.vars.map((v) => v.name));
    for (let n = 2; used.has(name); n++) name = `${toIdentifier(rawName, 'var')}_${n}`;
    doc.vars.push({ id: allocId(doc), name, type, v: String(value ?? '0') });
  });
}

export function removeVariable(s: Session, id: number): void {
  let out: Outcome = { ok: true };
  s.step((doc) => {
    out = deleteVariable(s.rules.defs, doc, id);
  });
  report(s, out);
}

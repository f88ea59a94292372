// Normalisation: the repair every document goes through when it enters the editor or a game page
// (opened and imported files, drafts, collaboration snapshots, restored versions, the game inside a
// game page). It is also the only migration step: documents carry no format version.
//
// Any JSON value yields either a repaired document (changed in place) or a NormaliseError with one
// of its two messages. Walks over the tree are iterative, so a hostile, deeply nested file cannot
// overflow the stack.

import { DEFAULT_BG, DEFAULT_OBJECT_COLOR } from './create';
import { ensureId, newPid } from './ids';
import { toIdentifier } from './names';
import { runModuleSteps, type NormaliseStep } from './normalise_modules';
import { migrateAutoMenus } from './normalise_menus';
import { isStackOverflow, TOO_DEEP_DOCUMENT } from './serialise';
import type { Layer, Project } from './types';

export const NO_LAYOUTS = 'el archivo no contiene layouts';
export const NO_VALID_LAYOUTS = 'el archivo no contiene layouts válidos';

export class NormaliseError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'NormaliseError';
  }
}

export type Rec = Record<string, unknown>;

export const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);
export const recordsOf = (v: unknown): Rec[] => (Array.isArray(v) ? v.filter(isRec) : []);
const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const positive = (v: unknown, d: number) => (isNum(v) && v > 0 ? v : d);
const text = (v: unknown, d: string) => (typeof v === 'string' && v !== '' ? v : d);

/** Ids are handed out by adding 1 to `next`. Past 2^53 that addition stops changing the number, so
 * every new record would get the same id. An id or `next` that large (only a hand-made file has
 * one) is left where it is but not counted: allocation stays in the range where ids are unique. */
export const MAX_COUNTED_ID = 2 ** 52;
const countable = (v: unknown): v is number => isNum(v) && v <= MAX_COUNTED_ID;

/** Largest finite numeric `id` anywhere in the tree (0 when none). */
function largestId(root: unknown): number {
  let max = 0;
  const stack: unknown[] = [root];
  while (stack.length) {
    const v = stack.pop();
    if (Array.isArray(v)) {
      for (const x of v) if (typeof x === 'object' && x !== null) stack.push(x);
    } else if (isRec(v)) {
      const id = v.id;
      if (countable(id) && id > max) max = id;
      for (const k in v) {
        const x = v[k];
        if (typeof x === 'object' && x !== null) stack.push(x);
      }
    }
  }
  return max;
}

function repairItems(v: unknown): Rec[] {
  const items = recordsOf(v).filter((it) => typeof it.id === 'string');
  for (const it of items) if (!isRec(it.p)) it.p = {};
  return items;
}

/** Events of a sheet and all their sub-events (iterative). */
function repairEvents(sheet: Rec): void {
  sheet.events = recordsOf(sheet.events);
  const stack: Rec[] = [...(sheet.events as Rec[])];
  while (stack.length) {
    const ev = stack.pop()!;
    ev.conds = repairItems(ev.conds);
    ev.acts = repairItems(ev.acts);
    ev.subs = recordsOf(ev.subs);
    for (const sub of ev.subs as Rec[]) stack.push(sub);
  }
}

function repairVariable(doc: Project, v: Rec): void {
  ensureId(doc, v);
  v.name = toIdentifier(v.name, 'var');
  if (v.type !== 'number' && v.type !== 'text' && v.type !== 'bool') v.type = 'number';
  v.v = v.v === undefined || v.v === null ? '0' : typeof v.v === 'string' ? v.v : String(v.v);
}

function repairLayers(doc: Project, layout: Rec): Layer[] {
  const layers = recordsOf(layout.layers);
  if (!layers.length) layers.push({ name: 'Layer 0' });
  for (const layer of layers) {
    ensureId(doc, layer);
    layer.name = text(layer.name, 'Layer');
    layer.vis = layer.vis !== false;
    layer.lock = !!layer.lock;
  }
  layout.layers = layers;
  if (!layers.some((l) => l.id === layout.active)) layout.active = layers[0].id;
  return layers as Layer[];
}

function repairObject(doc: Project, obj: Rec, layerIds: Set<unknown>, firstLayer: number): void {
  ensureId(doc, obj);
  obj.name = toIdentifier(obj.name, 'Objeto');
  obj.x = isNum(obj.x) ? obj.x : 0;
  obj.y = isNum(obj.y) ? obj.y : 0;
  obj.w = positive(obj.w, 120);
  obj.h = positive(obj.h, 120);
  obj.color = text(obj.color, DEFAULT_OBJECT_COLOR);
  if (!layerIds.has(obj.layer)) obj.layer = firstLayer;
}

/** A `tp` must name a representative (an object of the same layout without a link of its own). */
function repairInstanceLinks(objects: Rec[]): void {
  const reps = new Map<unknown, Rec>();
  for (const o of objects) if (o.tp === undefined || o.tp === o.id) reps.set(o.id, o);
  for (const o of objects) {
    if (o.tp === undefined) continue;
    const rep = o.tp === o.id ? undefined : reps.get(o.tp);
    if (rep) o.name = rep.name;
    else delete o.tp;
  }
}

function validCam(cam: unknown): boolean {
  return isRec(cam) && isNum(cam.x) && isNum(cam.y) && isNum(cam.z) && cam.z > 0;
}

function repairLayout(doc: Project, layout: Rec, sheetIds: Set<unknown>): void {
  ensureId(doc, layout);
  layout.name = text(layout.name, 'Layout');
  layout.w = positive(layout.w, 1920);
  layout.h = positive(layout.h, 1080);
  layout.bg = text(layout.bg, DEFAULT_BG);
  const layers = repairLayers(doc, layout);
  const layerIds = new Set<unknown>(layers.map((l) => l.id));
  const objects = recordsOf(layout.objects);
  for (const obj of objects) repairObject(doc, obj, layerIds, layers[0].id);
  repairInstanceLinks(objects);
  layout.objects = objects;
  if (!sheetIds.has(layout.sheet)) layout.sheet = null;
  if ('cam' in layout && !validCam(layout.cam)) delete layout.cam;
}

function repairDialogue(doc: Rec): void {
  if (!('dialogue' in doc)) return;
  const dlg = doc.dialogue;
  if (!isRec(dlg)) {
    delete doc.dialogue;
    return;
  }
  dlg.ver = isNum(dlg.ver) ? dlg.ver : 1;
  for (const k of ['chars', 'convs', 'strings', 'cfg']) if (!isRec(dlg[k])) dlg[k] = {};
  const convs = dlg.convs as Rec;
  for (const key of Object.keys(convs)) {
    if (!isRec(convs[key])) convs[key] = {};
    const conv = convs[key] as Rec;
    if (!isRec(conv.nodes)) conv.nodes = {};
    const nodeIds = Object.keys(conv.nodes as Rec);
    const known = new Set(nodeIds);
    // One set of ids placed so far keeps this linear in the number of nodes.
    const placed = new Set<string>();
    for (const id of Array.isArray(conv.order) ? conv.order : []) {
      const s = String(id);
      if (known.has(s)) placed.add(s);
    }
    for (const id of nodeIds) placed.add(id);
    const order = [...placed];
    conv.order = order;
    const start = conv.start === undefined || conv.start === null ? undefined : String(conv.start);
    conv.start = start !== undefined && known.has(start) ? start : (order[0] ?? null);
  }
}

function projectName(v: unknown): string {
  if (typeof v === 'string') return v;
  return typeof v === 'number' || typeof v === 'boolean' ? String(v) : 'Sin nombre';
}

/** The core repair; the modules' steps follow it. */
function normaliseCore(input: unknown): Project {
  if (!isRec(input) || !Array.isArray(input.layouts)) throw new NormaliseError(NO_LAYOUTS);
  const doc = input as Rec;
  doc.name = projectName(doc.name);
  if (typeof doc.pid !== 'string' || !doc.pid) doc.pid = newPid();

  doc.vars = recordsOf(doc.vars);
  doc.sheets = recordsOf(doc.sheets);
  doc.sounds = recordsOf(doc.sounds);
  doc.layouts = recordsOf(doc.layouts);
  if (!(doc.layouts as Rec[]).length) throw new NormaliseError(NO_VALID_LAYOUTS);

  const p = doc as unknown as Project;
  const stored = countable(doc.next) ? Math.floor(doc.next) : 0;
  p.next = Math.max(stored, largestId(doc) + 1);

  for (const sheet of doc.sheets as Rec[]) repairEvents(sheet);
  for (const v of doc.vars as Rec[]) repairVariable(p, v);

  doc.sounds = (doc.sounds as Rec[]).filter((s) => typeof s.d === 'string');
  for (const s of doc.sounds as Rec[]) {
    ensureId(p, s);
    s.name = text(s.name, 'sonido');
  }

  for (const sheet of doc.sheets as Rec[]) {
    ensureId(p, sheet);
    sheet.name = text(sheet.name, 'Event sheet');
  }
  const sheetIds = new Set<unknown>((doc.sheets as Rec[]).map((s) => s.id));
  for (const layout of doc.layouts as Rec[]) repairLayout(p, layout, sheetIds);

  migrateAutoMenus(p);
  repairDialogue(doc);
  return p;
}

/**
 * Repairs `input` in place and returns it as a project, or throws a NormaliseError. `steps` are
 * the engine modules' own repairs (the catalogue's `normaliseSteps`), run after the document's.
 */
export function normalise(input: unknown, steps: readonly NormaliseStep[] = []): Project {
  try {
    const doc = normaliseCore(input);
    runModuleSteps(doc);
    for (const step of steps) step(doc);
    return doc;
  } catch (e) {
    // The walks here are iterative; a step that copies or writes a record recursively may still
    // meet a hostile depth. The author gets the nesting sentence, not an endless-loop one.
    if (isStackOverflow(e)) throw new NormaliseError(TOO_DEEP_DOCUMENT);
    throw e;
  }
}

export { toIdentifier };

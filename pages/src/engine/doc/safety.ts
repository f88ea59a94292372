// Safety review: before opening a file or an import the user did not create on this computer, look
// for what could make the editor slow or stuck (huge, deeply nested, thousands of objects, absurd
// sizes, enormous embedded media) and describe it. Drafts restored from this computer skip it.

import type { Project } from './types';

const MAX_NODES = 6_000_000;
const MAX_DEPTH = 120;
const MAX_OBJECTS = 20_000;
const MAX_EVENTS = 5_000;
const EVENT_COUNT_STOP = 1_000_000;
const MAX_LAYOUTS = 300;
const MAX_MENUS = 500;
const MAX_DIALOGUE_NODES = 20_000;
const MAX_GENERATED_EVENTS = 5_000;
const MAX_SIDE = 60_000;
const MAX_STRING = 40_000_000;
const MB = 1_048_576;

export const REVIEW_TITLE = 'Este proyecto tiene algo fuera de lo normal:';
export const REVIEW_QUESTION =
  'Puede ser legítimo (un proyecto muy grande), pero si no lo hiciste tú, ábrelo con cuidado: podría tardar mucho o dejar el editor lento.<br>¿Quieres abrirlo de todos modos?';
export const REVIEW_OPEN = 'Abrir de todos modos';
export const REVIEW_CANCEL = 'Cancelar';

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const fmt = (n: number) => n.toLocaleString();

interface Shape {
  nodes: number;
  depth: number;
  longest: number;
}

/** Iterative walk: node count (stops at the limit), deepest level, longest string. */
function measure(root: unknown): Shape {
  const shape: Shape = { nodes: 0, depth: 0, longest: 0 };
  // Two parallel stacks: one small array per node would cost more than the walk itself.
  const values: unknown[] = [root];
  const depths: number[] = [1];
  while (values.length && shape.nodes < MAX_NODES) {
    const v = values.pop();
    const d = depths.pop()!;
    shape.nodes++;
    if (d > shape.depth) shape.depth = d;
    if (typeof v === 'string') {
      if (v.length > shape.longest) shape.longest = v.length;
    } else if (Array.isArray(v)) {
      for (const x of v) {
        values.push(x);
        depths.push(d + 1);
      }
    } else if (isRec(v)) {
      for (const k in v) {
        values.push(v[k]);
        depths.push(d + 1);
      }
    }
  }
  return shape;
}

/** Events of every sheet with all their sub-events, counted up to a stop. */
function countEvents(doc: Rec): number {
  const stack: unknown[] = [];
  for (const sheet of list(doc.sheets)) if (isRec(sheet)) stack.push(...list(sheet.events));
  let n = 0;
  while (stack.length && n < EVENT_COUNT_STOP) {
    const ev = stack.pop();
    if (!isRec(ev)) continue;
    n++;
    for (const sub of list(ev.subs)) stack.push(sub);
  }
  return n;
}

/** Menus still carrying the old `auto` flag become one event per target sheet when the document
 * is opened: an upper estimate of how many (the sheets of the layouts each menu targets). */
function generatedEvents(menus: Rec[], layouts: Rec[]): number {
  const menuSheets = new Set(menus.map((m) => m.sheet).filter((s) => s !== undefined && s !== null));
  let n = 0;
  for (const menu of menus) {
    if (!menu.auto) continue;
    const listed = Array.isArray(menu.layouts) && menu.layouts.length ? new Set<unknown>(menu.layouts) : null;
    const sheets = new Set<unknown>();
    for (const l of layouts) {
      if (listed && !listed.has(l.id)) continue;
      if (l.sheet !== undefined && l.sheet !== null && !menuSheets.has(l.sheet)) sheets.add(l.sheet);
    }
    n += sheets.size;
  }
  return n;
}

function dialogueNodes(doc: Rec): number {
  const dlg = doc.dialogue;
  if (!isRec(dlg) || !isRec(dlg.convs)) return 0;
  let n = 0;
  for (const key in dlg.convs) {
    const conv = dlg.convs[key];
    if (isRec(conv) && isRec(conv.nodes)) n += Object.keys(conv.nodes).length;
  }
  return n;
}

const sideOk = (v: unknown) => typeof v === 'number' && v > 0 && v <= MAX_SIDE;

function reviewUnsafe(doc: Rec): string[] {
  const shape = measure(doc);
  const layouts = list(doc.layouts).filter(isRec);
  const objects = layouts.reduce((n, l) => n + list(l.objects).length, 0);
  const badSizes = layouts.filter((l) => !(sideOk(l.w) && sideOk(l.h))).length;
  const events = countEvents(doc);
  const menus = list(doc.menus).filter(isRec);
  const nodes = dialogueNodes(doc);
  const generated = generatedEvents(menus, layouts);
  const out: string[] = [];
  if (shape.nodes >= MAX_NODES) out.push('es enorme por dentro (más de 6 millones de datos)');
  if (shape.depth > MAX_DEPTH) out.push('tiene una estructura anidada muy profunda');
  if (objects > MAX_OBJECTS) out.push(`tiene ${fmt(objects)} objetos (lo normal son cientos o pocos miles)`);
  if (events > MAX_EVENTS) out.push(`tiene ${fmt(events)} eventos`);
  if (generated > MAX_GENERATED_EVENTS) {
    out.push(`al abrirlo se crearían ${fmt(generated)} eventos nuevos (menús antiguos que se abren solos al empezar)`);
  }
  if (menus.length > MAX_MENUS) out.push(`tiene ${fmt(menus.length)} menús`);
  if (nodes > MAX_DIALOGUE_NODES) out.push(`tiene ${fmt(nodes)} nodos de diálogo`);
  if (layouts.length > MAX_LAYOUTS) out.push(`tiene ${fmt(layouts.length)} layouts`);
  if (badSizes) {
    out.push(`${fmt(badSizes)} layout(s) con un tamaño imposible (cero, negativo o mayor de 60 000 px)`);
  }
  if (shape.longest > MAX_STRING) {
    out.push(`contiene una imagen o sonido de más de ${fmt(Math.round(shape.longest / MB))} MB`);
  }
  return out;
}

/** Warnings about a document (empty = nothing unusual). A failure inside counts as no warnings. */
export function safetyReview(doc: Project | unknown): string[] {
  try {
    return isRec(doc) ? reviewUnsafe(doc) : [];
  } catch {
    return [];
  }
}

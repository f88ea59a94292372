// Where a condition or action comes from (step 1 of the dialog): the general origins, the object
// types of the current layout, the families and the object parameters of user functions. The
// registry only says whether a definition needs a target; which general origin a target-less
// definition belongs to follows from its id and category.
import type { DocObject, Layout, Project } from '../../../doc';
import { walkEvents, isFunction } from './sheet_ops';
import { matchesQuery } from './search';
import type { DefEntry, EventCatalogue } from './types';

export type GeneralOrigin = 'Sistema' | 'Teclado' | 'Mouse' | 'Mando' | 'Audio' | 'Controles táctiles';
export const GENERAL_ORIGINS: GeneralOrigin[] = ['Sistema', 'Teclado', 'Mouse', 'Mando', 'Audio', 'Controles táctiles'];
const GENERAL_ICONS: Record<GeneralOrigin, string> = {
  Sistema: '⚙️', Teclado: '⌨️', Mouse: '🖱️', Mando: '🎮', Audio: '🔊', 'Controles táctiles': '👆',
};

export type Origin =
  | { kind: 'general'; name: GeneralOrigin; icon: string }
  | { kind: 'object'; id: number; name: string; icon: string; thumb?: string; bhv: string[]; fields: string[] }
  | { kind: 'family'; id: number; name: string; icon: string }
  | { kind: 'param'; id: number; name: string; icon: string; fn: string };

const KEYBOARD = new Set(['keyDown', 'keyHit', 'keyUp', 'anyKey', 'typed']);

/** The general origin of a definition without target. */
export function generalOriginOf(def: DefEntry): GeneralOrigin {
  if (KEYBOARD.has(def.id) || /^key/.test(def.id)) return 'Teclado';
  if (/^(m[A-Z]|wheel)/.test(def.id)) return 'Mouse';
  if (/^pad/.test(def.id)) return 'Mando';
  if (/^(tc[A-Z]|touch|isTouch)/.test(def.id)) return 'Controles táctiles';
  if (def.cat === 'Audio') return 'Audio';
  return 'Sistema';
}

/** The layout an event sheet belongs to: the one whose `sheet` it is, else the first layout. */
export function layoutOfSheet(doc: Project, sheetId: number): Layout | undefined {
  return doc.layouts.find((l) => l && l.sheet === sheetId) ?? doc.layouts[0];
}

/** Type representatives: objects without `tp` (or with their own id). */
export function representatives(layout: Layout | undefined): DocObject[] {
  const objs = (layout?.objects ?? []).filter((o) => o && typeof o === 'object' && !o.dz && !o.orph);
  return objs.filter((o) => o.tp === undefined || o.tp === o.id);
}

function firstFrame(o: DocObject): string | undefined {
  const anims = Array.isArray(o.anims) ? o.anims : [];
  const anim = anims.find((a) => a && a.id === o.cur) ?? anims[0];
  const d = anim && Array.isArray(anim.frames) ? anim.frames[0]?.d : undefined;
  return typeof d === 'string' && d.startsWith('data:image/') ? d : undefined;
}

/** Behaviour keys present on any instance of a type. */
function behavioursOfType(layout: Layout | undefined, repId: number): string[] {
  const out = new Set<string>();
  for (const o of layout?.objects ?? []) {
    if (!o || (o.id !== repId && o.tp !== repId)) continue;
    for (const b of Array.isArray(o.bhv) ? o.bhv : []) if (b && typeof b.t === 'string') out.add(b.t);
  }
  return [...out];
}

const TYPE_ICONS: Record<string, string> = {
  sprite: '🖼️', text: '🔤', tiled: '🔳', particles: '✨', textbox: '📝', button: '🔘', bar: '📊', tilemap: '🧱',
};

export function allOrigins(doc: Project, sheetId: number): Origin[] {
  const layout = layoutOfSheet(doc, sheetId);
  const out: Origin[] = GENERAL_ORIGINS.map((name) => ({ kind: 'general', name, icon: GENERAL_ICONS[name] }));
  for (const o of representatives(layout)) {
    const fields = Object.keys(o).filter((k) => o[k] !== undefined && o[k] !== null);
    out.push({ kind: 'object', id: o.id, name: o.name, icon: TYPE_ICONS[o.type] ?? '🖼️', thumb: firstFrame(o), bhv: behavioursOfType(layout, o.id), fields });
  }
  for (const f of Array.isArray(doc.fams) ? doc.fams : []) {
    if (f && typeof f.id === 'number') out.push({ kind: 'family', id: f.id, name: String(f.name), icon: '📁' });
  }
  for (const s of doc.sheets) {
    walkEvents(s?.events ?? [], (ev) => {
      if (!isFunction(ev)) return;
      for (const p of Array.isArray(ev.params) ? ev.params : []) {
        if (p && (p.type === 'obj' || p.type === 'fam') && typeof p.id === 'number') {
          out.push({ kind: 'param', id: p.id, name: String(p.name), icon: '🧩', fn: String(ev.name ?? '') });
        }
      }
    });
  }
  return out;
}

export function originLabel(o: Origin): string {
  return o.name;
}

/** The target id stored in `o` for an object-like origin. */
export function originTarget(o: Origin): number | undefined {
  return o.kind === 'general' ? undefined : o.id;
}

/** Definitions of one origin and kind (conditions or actions). */
export function definitionsOf(cat: EventCatalogue, origin: Origin, conditions: boolean): DefEntry[] {
  const defs = conditions ? cat.conditions : cat.actions;
  if (origin.kind === 'general') return defs.filter((d) => d.s === 'sys' && generalOriginOf(d) === origin.name);
  if (origin.kind !== 'object') return defs.filter((d) => d.s === 'obj');
  const has = new Set(origin.bhv);
  return defs.filter((d) => d.s === 'obj' && (!d.bh || has.has(d.bh)) && (!d.needs || origin.fields.includes(d.needs)));
}

/** Category folders of a definition list, in the catalogue's category order. */
export function categoryFolders(cat: EventCatalogue, defs: DefEntry[], conditions: boolean): { name: string; defs: DefEntry[] }[] {
  const order = conditions ? cat.conditionCategories : cat.actionCategories;
  const groups = new Map<string, DefEntry[]>();
  for (const d of defs) {
    const name = order.includes(d.cat) ? d.cat : 'General';
    if (!groups.has(name)) groups.set(name, []);
    groups.get(name)!.push(d);
  }
  const names = [...groups.keys()].sort((a, b) => rank(order, a) - rank(order, b));
  return names.map((name) => ({ name, defs: groups.get(name)! }));
}

function rank(order: string[], name: string): number {
  const i = order.indexOf(name);
  return i < 0 ? order.length : i;
}

export const SEARCH_LIMIT = 60;

/** Step 1 with a search text: the origins whose name matches, and up to 60 definitions of the
 * general origins whose label, category or id matches. */
export function searchStepOne(
  cat: EventCatalogue,
  origins: Origin[],
  query: string,
  conditions: boolean,
): { origins: Origin[]; defs: { def: DefEntry; origin: Origin }[] } {
  if (!query.trim()) return { origins, defs: [] };
  const shown = origins.filter((o) => matchesQuery(query, o.name));
  const general = origins.filter((o): o is Extract<Origin, { kind: 'general' }> => o.kind === 'general');
  const defs: { def: DefEntry; origin: Origin }[] = [];
  for (const d of conditions ? cat.conditions : cat.actions) {
    if (defs.length >= SEARCH_LIMIT) break;
    if (d.s !== 'sys' || !matchesQuery(query, d.l, d.cat, d.id)) continue;
    const origin = general.find((g) => g.name === generalOriginOf(d));
    if (origin) defs.push({ def: d, origin });
  }
  return { origins: shown, defs };
}

/** Step 2 with a search text: matches across the origin's categories. */
export function searchDefinitions(defs: DefEntry[], query: string): DefEntry[] {
  return defs.filter((d) => matchesQuery(query, d.l, d.cat, d.id));
}

// Texts of the sheet: what a condition or action chip says, the one-line summary of a folded
// event, and the warnings of an event.
import type { DocEvent, Item, Project } from '../../../doc';
import { choicesFor, OPERATORS } from './params';
import { allOrigins, generalOriginOf, type Origin } from './origins';
import { isComment, isFunction, isGroup } from './sheet_ops';
import type { DefEntry, EventCatalogue } from './types';

/** What the chips and the warnings need to know about the project around the sheet. */
export interface SheetContext {
  doc: Project;
  sheetId: number;
  catalogue: EventCatalogue;
  origins: Origin[];
}

export function sheetContext(doc: Project, sheetId: number, catalogue: EventCatalogue): SheetContext {
  return { doc, sheetId, catalogue, origins: allOrigins(doc, sheetId) };
}

export interface ItemText {
  neg: boolean;
  icon: string;
  source: string;
  label: string;
  params: string[];
  known: boolean;
  missingTarget: boolean;
}

function paramText(ctx: SheetContext, def: DefEntry, item: Item, k: string): string | null {
  const pd = def.ps.find((p) => p.k === k)!;
  const v = item.p?.[k];
  if (v === undefined || v === null || v === '') return null;
  if (pd.t === 'chk') return v === 1 || v === true || v === '1' ? pd.l : null;
  if (pd.t === 'op') return typeof v === 'number' ? OPERATORS[v] ?? String(v) : String(v);
  const values = Object.fromEntries(Object.entries(item.p ?? {}).map(([key, x]) => [key, String(x)]));
  const choices = choicesFor(ctx.doc, ctx.sheetId, pd, values, item.o);
  if (choices) return choices.find((c) => c.value === String(v))?.label ?? `(${String(v)}?)`;
  return String(v);
}

function targetOrigin(ctx: SheetContext, item: Item): Origin | undefined {
  return ctx.origins.find((o) => o.kind !== 'general' && o.id === item.o);
}

export function describeItem(ctx: SheetContext, item: Item): ItemText {
  const def = ctx.catalogue.byId.get(item.id);
  if (!def) {
    return { neg: !!item.neg, icon: '❓', source: '', label: item.id, params: [], known: false, missingTarget: false };
  }
  const origin = def.s === 'obj' ? targetOrigin(ctx, item) : undefined;
  const missingTarget = (def.s === 'obj' && !origin) || pointsAtMissing(ctx, def, item);
  const source = def.s === 'sys' ? generalOriginOf(def) : origin ? origin.name : '¿?';
  const params = def.ps.map((p) => paramText(ctx, def, item, p.k)).filter((t): t is string => t !== null);
  return { neg: !!item.neg, icon: def.ic, source, label: def.l, params, known: true, missingTarget };
}

/** An object, layout or menu parameter whose element no longer exists. */
function pointsAtMissing(ctx: SheetContext, def: DefEntry, item: Item): boolean {
  for (const pd of def.ps) {
    if (pd.t !== 'obj' && pd.t !== 'layout' && pd.t !== 'menu') continue;
    const v = item.p?.[pd.k];
    if (v === undefined || v === null || v === '') continue;
    if (pd.zero && Number(v) === 0) continue;
    const choices = choicesFor(ctx.doc, ctx.sheetId, pd, {}, item.o) ?? [];
    if (!choices.some((c) => c.value === String(v))) return true;
  }
  return false;
}

export function itemLine(t: ItemText): string {
  const head = [t.neg ? 'NO' : '', t.source, t.label].filter(Boolean).join(' ');
  return t.params.length ? `${head} (${t.params.join(', ')})` : head;
}

/** The well-formed items of a list (a damaged document may hold anything there). */
export function itemsIn(list: unknown): Item[] {
  return (Array.isArray(list) ? list : []).filter((it): it is Item => !!it && typeof it === 'object' && typeof it.id === 'string');
}

function condLine(ctx: SheetContext, item: Item): string {
  const alts = itemsIn(item.or);
  return [item, ...alts].map((i) => itemLine(describeItem(ctx, i))).join(' O ');
}

/** The one line a folded event shows. */
export function foldedLine(ctx: SheetContext, ev: DocEvent): string {
  const conds = itemsIn(ev.conds).map((c) => condLine(ctx, c));
  const acts = itemsIn(ev.acts).map((a) => itemLine(describeItem(ctx, a)));
  const subs = Array.isArray(ev.subs) ? ev.subs.length : 0;
  const left = conds.length ? conds.join('  +  ') : '(sin condiciones)';
  const right = acts.length ? acts.join('  ·  ') : '(sin acciones)';
  return `${left}   ⇒   ${right}${subs ? `   [+${subs} sub]` : ''}`;
}

export const WARN_EMPTY = 'Este evento no tiene acciones ni subeventos: no hace nada.';
export const WARN_COND = 'Una condición apunta a un elemento o menú que ya no existe: este evento nunca se cumple.';
export const WARN_ACT = 'Una acción apunta a un elemento o menú que ya no existe: esa acción no hace nada.';

/** Problems of one ordinary event (groups, functions and comments have none of these). */
export function eventWarnings(ctx: SheetContext, ev: DocEvent): string[] {
  if (isGroup(ev) || isFunction(ev) || isComment(ev)) return [];
  const out: string[] = [];
  const acts = itemsIn(ev.acts);
  const subs = Array.isArray(ev.subs) ? ev.subs : [];
  if (!acts.length && !subs.length) out.push(WARN_EMPTY);
  const conds = itemsIn(ev.conds).flatMap((c) => [c, ...itemsIn(c.or)]);
  if (conds.some((c) => describeItem(ctx, c).missingTarget)) out.push(WARN_COND);
  if (acts.some((a) => describeItem(ctx, a).missingTarget)) out.push(WARN_ACT);
  return out;
}

/** Picking and for-each conditions take no OR alternatives. */
export function allowsAlternatives(def: DefEntry | undefined): boolean {
  if (!def) return false;
  return def.cat !== 'Selección de instancias' && !/^(forEach|pick)/.test(def.id);
}

// Parameters of the dialog's third step: the value a field starts with, how a typed value is
// checked against the expression language, how it is stored, and the choices a picker offers.
import { isVynError, parse } from '../../../vyn';
import type { DocObject, Item, Project } from '../../../doc';
import { projectTracks, SYNTHS } from '../../../modules/audio';
import { isFunction, isGroup, walkEvents } from './sheet_ops';
import { layoutOfSheet } from './origins';
import type { DefEntry, ParamEntry } from './types';

export const OPERATORS = ['=', '≠', '<', '>', '≤', '≥'];

/** A field's check: fine, an expression that does not parse (blocks storing), or a text that
 * looks like an expression but does not parse (the game uses it as plain text; shown as a hint). */
export type FieldCheck =
  | { ok: true; note?: { message: string; at: [number, number] } }
  | { ok: false; message: string; at: [number, number] };

const LOOKS_LIKE_EXPRESSION = /^[A-Za-z_][A-Za-z0-9_]*\s*[.(+\-*/%]/;
const EXPRESSION_CHARS = /^[\p{L}\p{Nd}\s_.+\-*/%(),<>^?:&|=!"']*$/u;
const NUMBER = /^\s*-?(\d+\.?\d*|\.\d+)\s*$/;

function parseError(src: string, offset: number): { message: string; at: [number, number] } | null {
  try {
    parse(src);
    return null;
  } catch (e) {
    if (!isVynError(e)) throw e;
    return { message: e.message, at: [e.at[0] + offset, e.at[1] + offset] };
  }
}

/** Checks the text typed into an expression field (`text`) or a number field (`number`). */
export function checkField(kind: string, raw: string): FieldCheck {
  if (kind !== 'text' && kind !== 'number') return { ok: true };
  if (raw.startsWith('=')) {
    const err = parseError(raw.slice(1), 1);
    return err ? { ok: false, ...err } : { ok: true };
  }
  if (kind === 'number') {
    if (raw.trim() === '' || NUMBER.test(raw)) return { ok: true };
    const err = parseError(raw, 0);
    return err ? { ok: false, ...err } : { ok: true };
  }
  if (LOOKS_LIKE_EXPRESSION.test(raw) && EXPRESSION_CHARS.test(raw)) {
    const err = parseError(raw, 0);
    if (err) return { ok: true, note: err };
  }
  return { ok: true };
}

/** Kinds whose value is an id or a choice index (stored as numbers). */
const NUMERIC_KINDS = new Set(['bhv', 'chk', 'sel', 'op', 'obj', 'var', 'varn', 'ivar', 'layout', 'lay', 'anim', 'trk', 'hbo', 'ipt', 'fn', 'grp', 'arr', 'dic', 'snd', 'menu']);

/** The stored form of a field's text: numbers for ids, choices and plain numbers of number
 * fields; strings for expression fields. */
export function storedValue(p: ParamEntry, raw: string): unknown {
  if (p.t === 'text') return raw;
  if (p.t === 'number') return NUMBER.test(raw) ? Number(raw) : raw.trim() === '' ? p.d ?? 0 : raw;
  if (NUMERIC_KINDS.has(p.t)) {
    const n = Number(raw);
    return raw !== '' && Number.isFinite(n) ? n : raw;
  }
  return raw;
}

/** The text a field shows for an item's stored value (or the definition's default). */
export function fieldText(p: ParamEntry, item: Item | null): string {
  const v = item && item.p && p.k in item.p ? item.p[p.k] : p.d;
  if (v === undefined || v === null) return '';
  if (p.t === 'op' && typeof v === 'string') {
    const i = OPERATORS.indexOf(v);
    return i >= 0 ? String(i) : v;
  }
  if (typeof v === 'boolean') return v ? '1' : '0';
  return String(v);
}

export interface Choice {
  value: string;
  label: string;
}

/** The synthetic sounds, shown first in sound pickers. */
const SYNTH_CHOICES: Choice[] = Object.entries(SYNTHS).map(([key, s]) => ({ value: 'syn:' + key, label: '♪ ' + s.label }));

function named(list: unknown, pick: (x: Record<string, unknown>) => boolean = () => true): Choice[] {
  return (Array.isArray(list) ? list : [])
    .filter((x) => x && typeof x === 'object' && pick(x))
    .map((x) => ({ value: String(x.id), label: String(x.name ?? x.id) }));
}

/** The object a dependent parameter (`of`) belongs to: another parameter's value or the target. */
function ownerObject(doc: Project, sheetId: number, p: ParamEntry, values: Record<string, string>, target: number | undefined): DocObject | undefined {
  const key = p.of ?? 'o';
  const raw = key === 'o' ? target : Number(values[key]);
  const layout = layoutOfSheet(doc, sheetId);
  return layout?.objects.find((o) => o && o.id === raw);
}

/** The choices of a picker parameter; null for kinds typed as text. A parameter where 0 means
 * "none" offers that first. */
export function choicesFor(doc: Project, sheetId: number, p: ParamEntry, values: Record<string, string>, target: number | undefined): Choice[] | null {
  const list = pickerChoices(doc, sheetId, p, values, target);
  if (!list || !p.zero || list.some((c) => c.value === '0')) return list;
  return [{ value: '0', label: '(ninguno)' }, ...list];
}

function pickerChoices(doc: Project, sheetId: number, p: ParamEntry, values: Record<string, string>, target: number | undefined): Choice[] | null {
  const layout = layoutOfSheet(doc, sheetId);
  switch (p.t) {
    case 'sel':
      return (p.o ?? []).map((label, i) => ({ value: String(i), label }));
    case 'op':
      return OPERATORS.map((label, i) => ({ value: String(i), label }));
    case 'obj':
      return [
        ...named(layout?.objects, (o) => o.tp === undefined || o.tp === o.id),
        ...named(doc.fams).map((c) => ({ ...c, label: '📁 ' + c.label })),
      ];
    case 'var':
    case 'varn':
      return [...(p.t === 'varn' ? [{ value: '0', label: '(ninguna)' }] : []), ...named(doc.vars)];
    case 'layout':
      return named(doc.layouts);
    case 'lay':
      return named(layout?.layers);
    case 'trk':
      return named(projectTracks(doc));
    case 'snd':
      return [...SYNTH_CHOICES, ...named(doc.sounds)];
    case 'arr':
      return named(doc.data, (d) => d.kind !== 'dict');
    case 'dic':
      return named(doc.data, (d) => d.kind === 'dict');
    case 'menu':
      return named(doc.menus);
    case 'grp':
    case 'fn': {
      const out: Choice[] = [];
      for (const s of doc.sheets) walkEvents(s?.events ?? [], (ev) => {
        if (p.t === 'grp' && isGroup(ev)) out.push({ value: String(ev.gid), label: String(ev.name ?? ev.gid) });
        if (p.t === 'fn' && isFunction(ev)) out.push({ value: String(ev.fid), label: String(ev.name ?? ev.fid) });
      });
      return out;
    }
    case 'bhv': {
      const owner = ownerObject(doc, sheetId, p, values, target);
      return (Array.isArray(owner?.bhv) ? owner.bhv : []).filter((b) => b && typeof b.t === 'string').map((b) => ({ value: String(b.id), label: b.t }));
    }
    case 'ivar':
    case 'anim':
    case 'hbo':
    case 'ipt': {
      const owner = ownerObject(doc, sheetId, p, values, target);
      const list = owner ? { ivar: owner.ivars, anim: owner.anims, hbo: owner.hb, ipt: owner.ips }[p.t] : [];
      const zero = p.t === 'hbo' || p.t === 'ipt' ? [{ value: '0', label: p.t === 'hbo' ? '(el primero)' : '(centro)' }] : [];
      return [...zero, ...named(list)];
    }
    default:
      return null;
  }
}

/** Every field's initial text: the edited item's values, else the definitions' defaults; a picker
 * without a value takes its first choice. */
export function initialValues(doc: Project, sheetId: number, def: DefEntry, item: Item | null, target: number | undefined): Record<string, string> {
  const values: Record<string, string> = {};
  for (const p of def.ps) {
    values[p.k] = fieldText(p, item);
    const choices = choicesFor(doc, sheetId, p, values, target);
    if (choices && choices.length && !choices.some((c) => c.value === values[p.k])) values[p.k] = choices[0].value;
  }
  return values;
}

/** Builds the stored item, or the first field error. `prev` is the edited item (its `neg` stays). */
export function buildItem(
  def: DefEntry,
  target: number | undefined,
  values: Record<string, string>,
  prev: Item | null,
): { item: Item } | { key: string; message: string; at: [number, number] } {
  const p: Record<string, unknown> = {};
  for (const pd of def.ps) {
    const raw = values[pd.k] ?? '';
    const check = checkField(pd.t, raw);
    if (!check.ok) return { key: pd.k, message: check.message, at: check.at };
    p[pd.k] = storedValue(pd, raw);
  }
  const item: Item = { id: def.id, p };
  if (def.s === 'obj' && target !== undefined) item.o = target;
  if (prev?.neg && def.c === 1) item.neg = true;
  return { item };
}

/** A key field captures the code of the next key pressed ("clic y pulsa una tecla"). */
export function isKeyField(p: ParamEntry): boolean {
  return p.k === 'key' && (p.t === 'text' || p.t === 'key');
}

// How condition and action parameters turn their raw field into a value, plus the type conversion
// and comparison shared with the event runtime.

import type { VynContext, VynValue } from './context';
import { VynError } from './errors';
import { evaluateText } from './evaluate';
import { PARSE_CACHE_LIMIT } from './parse';
import { frameParam, globalByName } from './references';
import { looseEq, lessOrEqual, lessThan, toNum, toText, toValue } from './values';

const BARE_IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;
/** An identifier followed by something that makes it look like an expression. */
const LOOKS_LIKE_EXPRESSION = /^[A-Za-z_][A-Za-z0-9_]*\s*[.(+\-*/%]/;
const LOOKS_LIKE_MEMBER = /^[A-Za-z_][A-Za-z0-9_]*\s*[.(]/;
/** Only letters, digits, blanks and the characters an expression may use. */
const EXPRESSION_CHARS = /^[\p{L}\p{Nd}\s_.+\-*/%(),<>^?:&|=!"']*$/u;
const DECIMAL = /^-?\d+(\.\d+)?$/;

/** Evaluates the text after a leading `=`; error ranges point into the whole field. */
function evaluateAfterEquals(text: string, ctx: VynContext): VynValue {
  try {
    return evaluateText(text.slice(1), ctx);
  } catch (e) {
    if (e instanceof VynError) throw new VynError(e.message, [e.at[0] + 1, e.at[1] + 1]);
    throw e;
  }
}

/** A bare identifier: parameter of the running function, else a global that is not an object
 * (returned as stored, so a bool variable stays true/false for the caller's conversion). */
function namedValue(name: string, ctx: VynContext): unknown {
  const param = frameParam(ctx, name);
  if (param && param.kind === 'value') return param.value;
  const g = globalByName(ctx.W, name);
  if (g === undefined || g === null || typeof g === 'object') return undefined;
  return g;
}

function tryEvaluate(text: string, ctx: VynContext): VynValue | undefined {
  try {
    return evaluateText(text, ctx);
  } catch {
    return undefined;
  }
}

type FieldKind = 'equals' | 'name' | 'expression' | 'text';

/** Which rule a field text falls under; fields are evaluated every tick, so the answer is kept
 * (emptied like the parse cache). */
const kinds = new Map<string, FieldKind>();

function fieldKind(raw: string): FieldKind {
  let kind = kinds.get(raw);
  if (kind === undefined) {
    if (raw.startsWith('=')) kind = 'equals';
    else if (BARE_IDENTIFIER.test(raw)) kind = 'name';
    else if (LOOKS_LIKE_EXPRESSION.test(raw) && EXPRESSION_CHARS.test(raw)) kind = 'expression';
    else kind = 'text';
    if (kinds.size > PARSE_CACHE_LIMIT) kinds.clear();
    kinds.set(raw, kind);
  }
  return kind;
}

/** The value a parameter field stands for; the caller then converts it to the field's type. */
export function fieldValue(raw: unknown, ctx: VynContext): unknown {
  if (typeof raw !== 'string') return raw;
  switch (fieldKind(raw)) {
    case 'equals':
      return evaluateAfterEquals(raw, ctx);
    case 'name':
      return namedValue(raw, ctx) ?? raw;
    case 'expression': {
      const v = tryEvaluate(raw, ctx);
      return typeof v === 'number' && Number.isFinite(v) ? v : raw;
    }
    default:
      return raw;
  }
}

/** Like fieldValue, but text results are welcome (data-structure actions and text parameters). */
export function textFieldValue(raw: unknown, ctx: VynContext): unknown {
  if (typeof raw !== 'string') return raw;
  const trimmed = raw.trim();
  if (trimmed === '') return '';
  if (trimmed.startsWith('=')) return evaluateAfterEquals(trimmed, ctx);
  const v = fieldValue(raw, ctx);
  if (v !== raw) return v;
  if (LOOKS_LIKE_MEMBER.test(trimmed) && EXPRESSION_CHARS.test(trimmed)) {
    const r = tryEvaluate(trimmed, ctx);
    if (r !== undefined) return r;
  }
  if (DECIMAL.test(trimmed)) return Number(trimmed);
  return raw;
}

export type ConvertType = 'number' | 'bool' | 'text';

const TRUE_WORDS = new Set(['true', '1', 'si', 'sí', 'verdadero']);

/** Converts a value to a variable or field type. */
export function convert(type: ConvertType | string, value: unknown): number | boolean | string {
  if (type === 'number') {
    const n = typeof value === 'string' && value.trim() === '' ? 0 : toNum(value);
    return n === n ? n : 0;
  }
  if (type === 'bool') return value === true || TRUE_WORDS.has(toText(value).toLowerCase());
  return toText(value);
}

/** Compare conditions: `=` `≠` `<` `>` `≤` `≥`; any other operator is false. */
export function compare(a: unknown, op: string, b: unknown): boolean {
  const x = toValue(a);
  const y = toValue(b);
  switch (op) {
    case '=':
      return looseEq(x, y);
    case '≠':
      return !looseEq(x, y);
    case '<':
      return lessThan(x, y);
    case '>':
      return lessThan(y, x);
    case '≤':
      return lessOrEqual(x, y);
    case '≥':
      return lessOrEqual(y, x);
    default:
      return false;
  }
}

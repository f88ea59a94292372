// How condition and action parameters turn their raw field into a value, plus the type conversion
// and comparison shared with the event runtime.

import type { VynContext, VynValue } from './context';
import { VynError } from './errors';
import { compile, evaluateText, runCompiled } from './evaluate';
import { parse, PARSE_CACHE_LIMIT } from './parse';
import type { Node } from './tree';
import { frameParam, globalByName } from './references';
import { looseEq, lessOrEqual, lessThan, toNum, toText, toValue } from './values';

const BARE_IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;
/** An identifier followed by something that makes it look like an expression. */
const LOOKS_LIKE_EXPRESSION = /^[A-Za-z_][A-Za-z0-9_]*\s*[.(+\-*/%]/;
const LOOKS_LIKE_MEMBER = /^[A-Za-z_][A-Za-z0-9_]*\s*[.(]/;
/** Only letters, digits, blanks and the characters an expression may use. */
const EXPRESSION_CHARS = /^[\p{L}\p{Nd}\s_.+\-*/%(),<>^?:&|=!"']*$/u;
const DECIMAL = /^-?\d+(\.\d+)?$/;

/** Moves a VYN error found in the text after the `=` at `eq` so its range points into the field. */
function shifted(e: VynError, eq: number): VynError {
  return new VynError(e.message, [e.at[0] + eq + 1, e.at[1] + eq + 1]);
}

/** Evaluates the text after the `=` at `eq`; error ranges point into the whole field. */
function evaluateAfterEquals(text: string, ctx: VynContext, eq = 0): VynValue {
  try {
    return evaluateText(text.slice(eq + 1), ctx);
  } catch (e) {
    throw e instanceof VynError ? shifted(e, eq) : e;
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

/** Reads one field text's value in a context. */
export type FieldReader = (ctx: VynContext) => unknown;

/** The tree of `src`, or the parse error. */
function parsed(src: string): Node | VynError {
  try {
    return parse(src);
  } catch (e) {
    if (e instanceof VynError) return e;
    throw e;
  }
}

/** `=expression`: evaluated, errors propagate with ranges inside the whole field. */
function equalsReader(raw: string): FieldReader {
  const tree = parsed(raw.slice(1));
  if (tree instanceof VynError) {
    const error = shifted(tree, 0);
    return () => {
      throw new VynError(error.message, error.at);
    };
  }
  const fn = compile(tree);
  const at = tree.at;
  return (ctx) => {
    try {
      return runCompiled(fn, at, ctx);
    } catch (e) {
      throw e instanceof VynError ? shifted(e, 0) : e;
    }
  };
}

/** Looks like an expression: its value when that is a finite number, else (errors too) the text. */
function expressionReader(raw: string): FieldReader {
  const tree = parsed(raw);
  if (tree instanceof VynError) return () => raw;
  const fn = compile(tree);
  const at = tree.at;
  return (ctx) => {
    let v: VynValue;
    try {
      v = runCompiled(fn, at, ctx);
    } catch {
      return raw;
    }
    return typeof v === 'number' && Number.isFinite(v) ? v : raw;
  };
}

function makeReader(raw: string): FieldReader {
  if (raw.startsWith('=')) return equalsReader(raw);
  if (BARE_IDENTIFIER.test(raw)) return (ctx) => namedValue(raw, ctx) ?? raw;
  if (LOOKS_LIKE_EXPRESSION.test(raw) && EXPRESSION_CHARS.test(raw)) return expressionReader(raw);
  return () => raw;
}

/** Which rule a field text falls under, settled once with its parse: fields are read every tick.
 * Emptied like the parse cache. */
const readers = new Map<string, FieldReader>();

/** The field rule for one raw field, as a closure a caller can keep and call per instance. */
export function compileField(raw: unknown): FieldReader {
  if (typeof raw !== 'string') return () => raw;
  let reader = readers.get(raw);
  if (reader === undefined) {
    reader = makeReader(raw);
    if (readers.size > PARSE_CACHE_LIMIT) readers.clear();
    readers.set(raw, reader);
  }
  return reader;
}

/** The value a parameter field stands for; the caller then converts it to the field's type. */
export function fieldValue(raw: unknown, ctx: VynContext): unknown {
  return typeof raw === 'string' ? compileField(raw)(ctx) : raw;
}

/** Like fieldValue, but text results are welcome (data-structure actions and text parameters). */
export function textFieldValue(raw: unknown, ctx: VynContext): unknown {
  if (typeof raw !== 'string') return raw;
  const trimmed = raw.trim();
  if (trimmed === '') return '';
  if (trimmed.startsWith('=')) return evaluateAfterEquals(raw, ctx, raw.indexOf('='));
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

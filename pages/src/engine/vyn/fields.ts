// How condition and action parameters turn their raw field into a value, plus the type conversion
// and comparison shared with the event runtime.

import type { VynContext, VynInstance, VynValue } from './context';
import { VynError } from './errors';
import { compile, evaluateText, runCompiled } from './evaluate';
import { parse, PARSE_CACHE_LIMIT } from './parse';
import type { Node } from './tree';
import { frameParam, globalByName, instanceGetter } from './references';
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

// ---- direct instance reads ------------------------------------------------------------------
// A field that is just `Self.X`, `Self.Width`, `Self.myVariable` (with or without `=`) is read
// per instance in the runtime's loops. Its direct reader answers the plain case, a finite number
// found on the instance, exactly as the field rule would; for anything else it answers undefined
// and the caller takes the field rule. (A data structure named Self takes precedence over the
// instance in the language: callers skip the direct reader when one exists.)

/** Reads a finite number straight from an instance, or undefined for "use the field rule". */
export type InstanceNumber = (inst: VynInstance) => number | undefined;

const finite = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);

const DIRECT_PROPS: Record<string, InstanceNumber> = {
  x: (i) => finite(i.x),
  y: (i) => finite(i.y),
  width: (i) => finite(i.w),
  w: (i) => finite(i.w),
  height: (i) => finite(i.h),
  h: (i) => finite(i.h),
};

function selfProperty(tree: Node): string | null {
  if (tree.k !== 'ref' || tree.idx || tree.path.length !== 2 || tree.path[0].toLowerCase() !== 'self') return null;
  return tree.path[1];
}

function makeInstanceNumber(raw: string): InstanceNumber | null {
  const src = raw.startsWith('=') ? raw.slice(1) : LOOKS_LIKE_EXPRESSION.test(raw) && EXPRESSION_CHARS.test(raw) ? raw : null;
  if (src === null) return null;
  const tree = parsed(src);
  if (tree instanceof VynError) return null;
  const prop = selfProperty(tree);
  if (prop === null) return null;
  const lower = prop.toLowerCase();
  if (Object.prototype.hasOwnProperty.call(DIRECT_PROPS, lower)) return DIRECT_PROPS[lower];
  // Other built-in properties (velocity, opacity, names …) keep the field rule.
  if (instanceGetter(lower)) return null;
  // A plain object's inherited members are never finite numbers, so no own-member check is needed
  // to answer the plain case.
  return (i) => {
    const iv = i.iv;
    return iv !== null && typeof iv === 'object' ? finite((iv as Record<string, unknown>)[prop]) : undefined;
  };
}

const instanceNumbers = new Map<string, InstanceNumber | null>();

/** The direct reader of a field, or null when the field is not a plain `Self.name` read. */
export function instanceNumber(raw: unknown): InstanceNumber | null {
  if (typeof raw !== 'string') return null;
  let r = instanceNumbers.get(raw);
  if (r === undefined) {
    r = makeInstanceNumber(raw);
    if (instanceNumbers.size > PARSE_CACHE_LIMIT) instanceNumbers.clear();
    instanceNumbers.set(raw, r);
  }
  return r;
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

// Per-parameter readers: a compiled item keeps, for each parameter field it has evaluated, a
// closure that applies the expression language's field rule to that one text. The rule (which
// texts are expressions, which are names, which are plain text) and the parse are settled once,
// so a field read per instance per tick costs one closure call instead of text lookups.
//
// The classification mirrors the language's field rule; field_reader.test.ts checks the two
// against each other over a table of field texts, so a change on either side shows up there.
import type { VynContext } from '../vyn/context';
import { VynError } from '../vyn/errors';
import { evaluate } from '../vyn/evaluate';
import { fieldValue as vynField } from '../vyn/fields';
import { parse } from '../vyn/parse';
import type { Node } from '../vyn/tree';
import type { Json } from './types';

export interface FieldReader {
  raw: Json; // the field text this reader was made for
  read: (ctx: VynContext) => Json;
}

const BARE_IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;
const LOOKS_LIKE_EXPRESSION = /^[A-Za-z_][A-Za-z0-9_]*\s*[.(+\-*/%]/;
const EXPRESSION_CHARS = /^[\p{L}\p{Nd}\s_.+\-*/%(),<>^?:&|=!"']*$/u;

function parsed(src: string): Node | null {
  try {
    return parse(src);
  } catch {
    return null;
  }
}

// `=expression`: errors point into the whole field, one character later than in the expression.
function equalsReader(raw: string): FieldReader['read'] {
  const tree = parsed(raw.slice(1));
  if (!tree) return (ctx) => vynField(raw, ctx); // throws the parse error as the language words it
  return (ctx) => {
    try {
      return evaluate(tree, ctx);
    } catch (e) {
      if (e instanceof VynError) throw new VynError(e.message, [e.at[0] + 1, e.at[1] + 1]);
      throw e;
    }
  };
}

// Something that looks like an expression: its value when it is a finite number, else the text.
function expressionReader(raw: string): FieldReader['read'] {
  const tree = parsed(raw);
  if (!tree) return () => raw;
  return (ctx) => {
    let v: Json;
    try {
      v = evaluate(tree, ctx);
    } catch {
      return raw;
    }
    return typeof v === 'number' && Number.isFinite(v) ? v : raw;
  };
}

export function fieldReader(raw: Json): FieldReader {
  if (typeof raw !== 'string') return { raw, read: () => raw };
  if (raw.startsWith('=')) return { raw, read: equalsReader(raw) };
  // Bare names depend on the running function's parameters and the globals: the language decides.
  if (BARE_IDENTIFIER.test(raw)) return { raw, read: (ctx) => vynField(raw, ctx) };
  if (LOOKS_LIKE_EXPRESSION.test(raw) && EXPRESSION_CHARS.test(raw)) return { raw, read: expressionReader(raw) };
  return { raw, read: () => raw };
}

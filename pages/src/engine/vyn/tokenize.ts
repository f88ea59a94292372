// Tokenizer of the expression language. Scans left to right, skipping blanks before each token.
// Ranges are UTF-16 offsets into the source ([a, z), `a` after the leading blanks), the same
// offsets the editor uses to underline a fault.

import { VynError } from './errors';

export type TokenKind = 'n' | 's' | 'id' | 'op';

export interface Token {
  t: TokenKind;
  /** Number value, string content, identifier name or normalised operator (`<>` → `!=`). */
  v: number | string;
  a: number;
  z: number;
}

const LETTER = /\p{L}/u;
const LETTER_OR_DIGIT = /[\p{L}\p{Nd}_]/u;
const BLANK = /\s/u;
const TWO_CHAR_OPS = new Set(['<=', '>=', '!=', '<>', '==', '&&', '||']);
const ONE_CHAR_OPS = new Set(['-', '+', '*', '/', '%', '^', '(', ')', '<', '>', '=', '!', ',', '.', '&', '|', '?', ':']);
// Maps, not object literals: a name such as `constructor` must not find Object.prototype members.
const WORD_OPS = new Map([
  ['and', '&&'],
  ['or', '||'],
  ['not', '!'],
]);

const isDigit = (c: string) => c >= '0' && c <= '9';

/** The full code point starting at `i` (one or two UTF-16 units). */
function charAt(src: string, i: number): string {
  const cp = src.codePointAt(i)!;
  return String.fromCodePoint(cp);
}

function scanNumber(src: string, i: number): Token {
  let j = i;
  while (j < src.length && isDigit(src[j])) j++;
  if (src[j] === '.') {
    j++;
    while (j < src.length && isDigit(src[j])) j++;
  }
  return { t: 'n', v: Number(src.slice(i, j)), a: i, z: j };
}

function scanIdentifier(src: string, i: number): Token {
  let j = i;
  while (j < src.length) {
    const c = charAt(src, j);
    if (!LETTER_OR_DIGIT.test(c)) break;
    j += c.length;
  }
  const word = src.slice(i, j);
  const op = WORD_OPS.get(word.toLowerCase());
  return op ? { t: 'op', v: op, a: i, z: j } : { t: 'id', v: word, a: i, z: j };
}

function scanString(src: string, i: number): Token {
  const quote = src[i];
  let j = i + 1;
  let text = '';
  for (;;) {
    const end = src.indexOf(quote, j);
    if (end < 0) throw new VynError(`Falta cerrar las comillas «${quote}»`, [i, src.length]);
    text += src.slice(j, end);
    // Inside double quotes two double quotes stand for one; single quotes have no escape.
    if (quote === '"' && src[end + 1] === '"') {
      text += '"';
      j = end + 2;
      continue;
    }
    return { t: 's', v: text, a: i, z: end + 1 };
  }
}

function scanOperator(src: string, i: number): Token {
  const two = src.slice(i, i + 2);
  if (TWO_CHAR_OPS.has(two)) return { t: 'op', v: two === '<>' ? '!=' : two, a: i, z: i + 2 };
  const one = src[i];
  if (ONE_CHAR_OPS.has(one)) return { t: 'op', v: one, a: i, z: i + 1 };
  const c = charAt(src, i);
  throw new VynError(`Carácter no válido «${c}»`, [i, i + c.length]);
}

export function tokenize(src: string): Token[] {
  const out: Token[] = [];
  let i = 0;
  while (i < src.length) {
    const c = charAt(src, i);
    if (BLANK.test(c)) {
      i += c.length;
      continue;
    }
    let tok: Token;
    if (isDigit(c) || (c === '.' && isDigit(src[i + 1] ?? ''))) tok = scanNumber(src, i);
    else if (c === '_' || LETTER.test(c)) tok = scanIdentifier(src, i);
    else if (c === '"' || c === "'") tok = scanString(src, i);
    else tok = scanOperator(src, i);
    out.push(tok);
    i = tok.z;
  }
  return out;
}

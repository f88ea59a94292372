// Text built by the language's functions is size-checked before it is built. A short expression
// can ask for a text of a hundred million characters, or split one into as many pieces; the
// JavaScript engine aborts the whole page on such arrays instead of throwing. Functions here
// measure first, refuse with the language's "too large" error, and never make one array entry
// per match.

import { FunctionFailure } from './builtins_failure';

/** Largest text a function builds (characters). */
export const MAX_TEXT = 16 * 1024 * 1024;
export const TOO_LARGE = 'El resultado de la expresión es demasiado grande';

export function checkSize(size: number): void {
  if (!(size <= MAX_TEXT)) throw new FunctionFailure(TOO_LARGE);
}

/** Non-overlapping occurrences of `find` (not empty), left to right. */
export function occurrences(s: string, find: string): number {
  let count = 0;
  for (let i = s.indexOf(find); i !== -1; i = s.indexOf(find, i + find.length)) count++;
  return count;
}

/** Every occurrence of `find` replaced by `repl`, like split-and-join without the array. */
export function replaceAllText(s: string, find: string, repl: string): string {
  if (find === '') return s;
  const count = occurrences(s, find);
  if (count === 0) return s;
  checkSize(s.length + count * (repl.length - find.length));
  let out = '';
  const parts: string[] = [];
  let last = 0;
  for (let i = s.indexOf(find); i !== -1; i = s.indexOf(find, last)) {
    parts.push(s.slice(last, i), repl);
    last = i + find.length;
    if (parts.length >= 8192) {
      out += parts.join('');
      parts.length = 0;
    }
  }
  parts.push(s.slice(last));
  return out + parts.join('');
}

/** Number of pieces `s.split(sep)` would give. */
export function tokenCount(s: string, sep: string): number {
  if (sep === '') return s.length;
  return occurrences(s, sep) + 1;
}

/** Piece `index` of `s.split(sep)`, '' when there is none. */
export function tokenAt(s: string, index: number, sep: string): string {
  if (!(index >= 0) || !Number.isInteger(index)) return '';
  if (sep === '') return index < s.length ? s[index] : '';
  let start = 0;
  for (let k = 0; k < index; k++) {
    const i = s.indexOf(sep, start);
    if (i === -1) return '';
    start = i + sep.length;
  }
  const end = s.indexOf(sep, start);
  return end === -1 ? s.slice(start) : s.slice(start, end);
}

/** `texts` joined by `sep`, refused when the result would be too large. */
export function joinTexts(texts: string[], sep: string): string {
  let size = texts.length > 1 ? (texts.length - 1) * sep.length : 0;
  for (const x of texts) size += x.length;
  checkSize(size);
  return texts.join(sep);
}

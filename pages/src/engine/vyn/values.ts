// Loose typing shared by the evaluator, the field rules and the runtime's conditions.

import type { VynValue } from './context';

/** Truthy: not 0, not empty text, not NaN. */
export function truthy(v: VynValue): boolean {
  return typeof v === 'number' ? v !== 0 && v === v : v !== '';
}

/** Number of a value: texts that do not read as a number give 0. */
export function toNum(v: unknown): number {
  if (typeof v === 'number') return v;
  if (typeof v === 'string') {
    const n = Number(v);
    return n === n ? n : 0;
  }
  if (typeof v === 'boolean') return v ? 1 : 0;
  return 0;
}

export function toText(v: unknown): string {
  if (typeof v === 'string') return v;
  if (typeof v === 'number') return String(v);
  if (typeof v === 'boolean') return v ? 'true' : 'false';
  if (v === null || v === undefined) return '';
  return String(v);
}

/** Any stored value (variables may hold booleans) as an expression value. */
export function toValue(v: unknown): VynValue {
  if (typeof v === 'number' || typeof v === 'string') return v;
  if (typeof v === 'boolean') return v ? 1 : 0;
  if (v === null || v === undefined) return 0;
  return toText(v);
}

/** Loose equality: the text "5" equals the number 5. */
export function looseEq(a: VynValue, b: VynValue): boolean {
  if (typeof a === typeof b) return a === b;
  return typeof a === 'number' ? a === Number(b) : Number(a) === b;
}

/** `<` `>` `<=` `>=`: two texts compare by character codes, anything else numerically. */
export function lessThan(a: VynValue, b: VynValue): boolean {
  if (typeof a === 'string' && typeof b === 'string') return a < b;
  return toNum(a) < toNum(b);
}

export function lessOrEqual(a: VynValue, b: VynValue): boolean {
  if (typeof a === 'string' && typeof b === 'string') return a <= b;
  return toNum(a) <= toNum(b);
}

/** Remainder with the sign of the divisor; 0 when the divisor is 0. */
export function posMod(a: number, b: number): number {
  if (b === 0) return 0;
  return ((a % b) + b) % b;
}

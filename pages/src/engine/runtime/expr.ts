// The runtime's seam to the expression language: field values, text fields, interpolation,
// comparison and number conversion, all evaluated against the running world.
import {
  compare, convert, fieldValue as vynField, interpolate as vynInterpolate, textFieldValue as vynTextField, toNum,
  type VynContext, type VynWorld,
} from '../vyn';
import type { Json } from './types';

export function fieldValue(raw: Json, ctx: VynContext): Json {
  return vynField(raw, ctx);
}

export function textFieldValue(raw: Json, ctx: VynContext): Json {
  return vynTextField(raw, ctx);
}

export function interpolate(text: string, W: VynWorld): string {
  return vynInterpolate(text, W);
}

export function compareValues(a: Json, op: string, b: Json): boolean {
  return compare(a, op, b);
}

// Numeric fields: anything non-numeric becomes 0.
export function toNumber(v: Json): number {
  if (typeof v === 'string' && v.trim() === '') return 0;
  const n = toNum(v);
  return n === n ? n : 0;
}

export { convert };

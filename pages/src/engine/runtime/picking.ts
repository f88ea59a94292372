// Picking helpers every condition and action uses, plus field readers that evaluate a parameter
// with the right instance as `self`.
import { fieldValue, textFieldValue, toNumber } from './expr';
import { compileField, instanceNumber, type VynContext } from '../vyn';
import type { CItem, Inst, ItemReader, Json, Sol } from './types';
import type { World } from './types';

export function ctxOf(w: World, sol: Sol | null, self: Inst | null = null): VynContext {
  return { W: w, sol, self };
}

// The item's reader for this key, remade when the stored text has changed since.
function reader(item: CItem, key: string, raw: Json): ItemReader {
  const fx = (item.fx ??= new Map());
  let r = fx.get(key);
  if (r === undefined || r.raw !== raw) fx.set(key, (r = { raw, read: compileField(raw) }));
  return r;
}

function itemCtx(w: World, item: CItem, sol: Sol | null, self: Inst | null): VynContext {
  const c = item.cx;
  if (c !== undefined && c.self === self && c.sol === sol && c.W === w) return c;
  return (item.cx = ctxOf(w, sol, self));
}

export function field(w: World, item: CItem, key: string, sol: Sol | null, self: Inst | null = null, dflt: Json = ''): Json {
  const raw = item.p[key];
  if (raw === undefined || raw === null) return fieldValue(dflt, itemCtx(w, item, sol, self));
  return reader(item, key, raw).read(itemCtx(w, item, sol, self));
}

// For loops over picked instances: the number reader of one parameter, looked up once and then
// called per instance (same rule and order of evaluation as `num`).
// One context serves the whole loop: only `self` changes between calls, and the loop is the only
// caller of the reader it returns (an evaluation that runs events makes its own readers).
export function numOf(w: World, item: CItem, key: string, sol: Sol | null, dflt: Json = 0): (self: Inst | null) => number {
  const raw = item.p[key];
  const ctx: VynContext = { W: w, sol, self: null };
  if (raw === undefined || raw === null) {
    return (self) => {
      ctx.self = self;
      return toNumber(fieldValue(dflt, ctx));
    };
  }
  const read = reader(item, key, raw).read;
  const direct = w.data.has('self') ? null : instanceNumber(raw);
  if (direct) {
    return (self) => {
      const v = self ? direct(self) : undefined;
      if (v !== undefined) return v;
      ctx.self = self;
      return toNumber(read(ctx));
    };
  }
  return (self) => {
    ctx.self = self;
    return toNumber(read(ctx));
  };
}

export function num(w: World, item: CItem, key: string, sol: Sol | null, self: Inst | null = null, dflt: Json = 0): number {
  return toNumber(field(w, item, key, sol, self, dflt));
}

export function text(w: World, item: CItem, key: string, sol: Sol | null, self: Inst | null = null, dflt: Json = ''): string {
  const v = field(w, item, key, sol, self, dflt);
  return v == null ? '' : String(v);
}

export function textField(w: World, item: CItem, key: string, sol: Sol | null, self: Inst | null = null): Json {
  const raw = item.p[key];
  return textFieldValue(raw == null ? '' : raw, ctxOf(w, sol, self));
}

// Ids and choices are stored as numbers; older items may hold them as text.
export function idParam(item: CItem, key: string): number | null {
  const v = item.p[key];
  if (v === undefined || v === null || v === '') return null;
  const n = Number(v);
  return Number.isFinite(n) ? n : null;
}

export function picked(w: World, item: CItem, sol: Sol): Inst[] {
  return item.target ? w.picked(sol, item.target) : [];
}

// Replaces the picked list by those passing the test; true when any remain.
export function filter(w: World, item: CItem, sol: Sol, test: (inst: Inst) => boolean): boolean {
  if (!item.target) return false;
  const kept = w.picked(sol, item.target).filter(test);
  sol.set(item.target, kept);
  return kept.length > 0;
}

export function pickOnly(item: CItem, sol: Sol, list: Inst[]): boolean {
  if (!item.target) return false;
  sol.set(item.target, list);
  return list.length > 0;
}

// Runs once per picked instance with that instance as `self`.
export function forEachPicked(w: World, item: CItem, sol: Sol, fn: (inst: Inst) => void): void {
  if (!item.target) return;
  // Picked lists are never changed in place (creation appends to the scene, not to them).
  for (const inst of w.picked(sol, item.target)) fn(inst);
}

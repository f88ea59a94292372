// Built-in functions of the expression language (names matched in lower case; angles in degrees).
// Modules add their own (the tilemap module registers `tileat` & co.) through `registerFunction`.

import type { VynContext, VynValue } from './context';
import { FunctionFailure } from './builtins_failure';
import { checkSize, replaceAllText, tokenAt, tokenCount } from './text_size';
import { posMod, toNum, toText } from './values';

export type BuiltinFn = (args: VynValue[], ctx: VynContext) => VynValue;

export { FunctionFailure };

const RAD = Math.PI / 180;
const DEG = 180 / Math.PI;
const n = (args: VynValue[], i: number) => toNum(args[i]);
const t = (args: VynValue[], i: number) => toText(args[i] ?? '');

/** Shortest signed difference from angle a to angle b, in (−180, 180]. */
export function angleDelta(a: number, b: number): number {
  return posMod(posMod(b - a, 360) + 540, 360) - 180;
}

const lerp = (a: number, b: number, x: number) => a + (b - a) * x;
const qarp = (a: number, b: number, c: number, x: number) => lerp(lerp(a, b, x), lerp(b, c, x), x);

/** Leading number of a text (`"12abc"` → 12); NaN when there is none. */
function leadingNumber(v: VynValue): number {
  return typeof v === 'number' ? v : parseFloat(toText(v));
}

function pad2(v: number): string {
  return String(v).padStart(2, '0');
}

function wholeSeconds(v: VynValue): number {
  const s = Math.floor(toNum(v));
  return s > 0 && Number.isFinite(s) ? s : 0;
}

/** min/max over any number of arguments (0 without any). */
function extreme(a: VynValue[], pick: (x: number, y: number) => number): number {
  if (!a.length) return 0;
  let m = toNum(a[0]);
  for (let i = 1; i < a.length; i++) m = pick(m, toNum(a[i]));
  return m;
}

// Functions of numbers only. Besides the usual form over an argument list, they keep a form over
// plain numbers, which a compiled call with exactly that many arguments uses directly (no argument
// array). Both forms convert each argument with toNum, so they give the same result.
export type Numeric = (...xs: number[]) => number;
const numericForms = new WeakMap<BuiltinFn, Map<number, Numeric>>();

function addNumericForm(fn: BuiltinFn, arity: number, f: Numeric): void {
  let forms = numericForms.get(fn);
  if (!forms) numericForms.set(fn, (forms = new Map()));
  forms.set(arity, f);
}

function numeric1(f: (x: number) => number): BuiltinFn {
  const fn: BuiltinFn = (a) => f(n(a, 0));
  addNumericForm(fn, 1, f as Numeric);
  return fn;
}

function numeric2(f: (x: number, y: number) => number): BuiltinFn {
  const fn: BuiltinFn = (a) => f(n(a, 0), n(a, 1));
  addNumericForm(fn, 2, f as Numeric);
  return fn;
}

function numeric3(f: (x: number, y: number, z: number) => number): BuiltinFn {
  const fn: BuiltinFn = (a) => f(n(a, 0), n(a, 1), n(a, 2));
  addNumericForm(fn, 3, f as Numeric);
  return fn;
}

/** The plain-number form of a function for that many arguments, when it has one. */
export function numericForm(fn: BuiltinFn, arity: number): Numeric | undefined {
  return numericForms.get(fn)?.get(arity);
}

const minFn: BuiltinFn = (a) => extreme(a, Math.min);
const maxFn: BuiltinFn = (a) => extreme(a, Math.max);
addNumericForm(minFn, 2, Math.min as Numeric);
addNumericForm(maxFn, 2, Math.max as Numeric);

const arithmetic: Record<string, BuiltinFn> = {
  abs: numeric1(Math.abs),
  min: minFn,
  max: maxFn,
  floor: numeric1(Math.floor),
  round: numeric1(Math.round),
  ceil: numeric1(Math.ceil),
  sqrt: numeric1(Math.sqrt),
  sign: numeric1(Math.sign),
  exp: numeric1(Math.exp),
  ln: numeric1(Math.log),
  log10: numeric1(Math.log10),
  log: numeric1(Math.log10),
  pow: numeric2(Math.pow),
  clamp: numeric3((v, lo, hi) => Math.min(Math.max(v, lo), hi)),
  int: (a) => {
    const v = leadingNumber(a[0] ?? 0);
    return v === v ? Math.trunc(v) : 0;
  },
  float: (a) => {
    const v = leadingNumber(a[0] ?? 0);
    return v === v ? v : 0;
  },
  roundtodp: (a) => {
    const f = Math.pow(10, Math.floor(n(a, 1)));
    return Math.round(n(a, 0) * f) / f;
  },
  mod: numeric2(posMod),
};

const trigonometry: Record<string, BuiltinFn> = {
  sin: numeric1((x) => Math.sin(x * RAD)),
  cos: numeric1((x) => Math.cos(x * RAD)),
  tan: numeric1((x) => Math.tan(x * RAD)),
  asin: numeric1((x) => Math.asin(x) * DEG),
  acos: numeric1((x) => Math.acos(x) * DEG),
  atan: numeric1((x) => Math.atan(x) * DEG),
  atan2: numeric2((y, x) => Math.atan2(y, x) * DEG),
};

const geometry: Record<string, BuiltinFn> = {
  dist: (a) => Math.hypot(n(a, 2) - n(a, 0), n(a, 3) - n(a, 1)),
  distance: (a) => Math.hypot(n(a, 2) - n(a, 0), n(a, 3) - n(a, 1)),
  distance3d: (a) => Math.hypot(n(a, 3) - n(a, 0), n(a, 4) - n(a, 1), n(a, 5) - n(a, 2)),
  angle: (a) => posMod(Math.atan2(n(a, 3) - n(a, 1), n(a, 2) - n(a, 0)) * DEG, 360),
  lerp: numeric3(lerp),
  unlerp: (a) => (n(a, 2) - n(a, 0)) / (n(a, 1) - n(a, 0)),
  qarp: (a) => qarp(n(a, 0), n(a, 1), n(a, 2), n(a, 3)),
  cubic: (a) => lerp(qarp(n(a, 0), n(a, 1), n(a, 2), n(a, 4)), qarp(n(a, 1), n(a, 2), n(a, 3), n(a, 4)), n(a, 4)),
  cosp: (a) => (n(a, 0) + n(a, 1) + (n(a, 0) - n(a, 1)) * Math.cos(n(a, 2) * Math.PI)) / 2,
  anglediff: (a) => Math.abs(angleDelta(n(a, 0), n(a, 1))),
  anglelerp: (a) => n(a, 0) + angleDelta(n(a, 0), n(a, 1)) * n(a, 2),
  anglerotate: (a) => {
    const from = n(a, 0);
    const to = n(a, 1);
    const step = n(a, 2);
    const d = angleDelta(from, to);
    return Math.abs(d) <= step ? to : from + Math.sign(d) * step;
  },
};

const bits: Record<string, BuiltinFn> = {
  getbit: (a) => (n(a, 0) >> n(a, 1)) & 1,
  setbit: (a) => (toNum(a[2]) !== 0 ? n(a, 0) | (1 << n(a, 1)) : n(a, 0) & ~(1 << n(a, 1))),
  togglebit: (a) => n(a, 0) ^ (1 << n(a, 1)),
};

const random: Record<string, BuiltinFn> = {
  random: (a, ctx) => {
    const r = ctx.W.random();
    if (a.length >= 2) return n(a, 0) + r * (n(a, 1) - n(a, 0));
    return r * (a.length ? n(a, 0) : 1);
  },
  choose: (a, ctx) => {
    if (!a.length) throw new FunctionFailure('choose necesita valores');
    return a[Math.min(a.length - 1, Math.floor(ctx.W.random() * a.length))];
  },
  chooseindex: (a) => {
    const list = a.slice(1);
    if (!list.length) return '';
    const i = Math.floor(n(a, 0));
    return list[Math.max(0, Math.min(list.length - 1, i === i ? i : 0))];
  },
};

const PLACEHOLDER = /\{(\d+)\}/g;

function stringsub(a: VynValue[]): VynValue {
  const template = t(a, 0);
  const arg = (whole: string, d: string) => {
    const i = Number(d) + 1;
    return i < a.length ? toText(a[i]) : whole;
  };
  let size = template.length;
  for (const m of template.matchAll(PLACEHOLDER)) size += arg(m[0], m[1]).length - m[0].length;
  checkSize(size);
  return template.replace(PLACEHOLDER, arg);
}

const text: Record<string, BuiltinFn> = {
  str: (a) => t(a, 0),
  len: (a) => t(a, 0).length,
  left: (a) => (n(a, 1) <= 0 ? '' : t(a, 0).slice(0, Math.floor(n(a, 1)))),
  right: (a) => {
    const s = t(a, 0);
    const k = Math.floor(n(a, 1));
    return k <= 0 ? '' : s.slice(Math.max(0, s.length - k));
  },
  mid: (a) => {
    const s = t(a, 0);
    const i = Math.max(0, Math.floor(n(a, 1)));
    const k = n(a, 2);
    return k < 0 ? s.slice(i) : s.slice(i, i + Math.floor(k));
  },
  find: (a) => t(a, 0).toLowerCase().indexOf(t(a, 1).toLowerCase()),
  findcase: (a) => t(a, 0).indexOf(t(a, 1)),
  replace: (a) => replaceAllText(t(a, 0), t(a, 1), t(a, 2)),
  lowercase: (a) => t(a, 0).toLowerCase(),
  uppercase: (a) => t(a, 0).toUpperCase(),
  trim: (a) => t(a, 0).trim(),
  tokenat: (a) => tokenAt(t(a, 0), Math.floor(n(a, 1)), t(a, 2)),
  tokencount: (a) => tokenCount(t(a, 0), t(a, 1)),
  zeropad: (a) => {
    const v = Math.trunc(n(a, 0));
    const w = Math.floor(n(a, 1));
    const width = w > 0 ? w : 0;
    const abs = String(Math.abs(v));
    checkSize(Math.max(width, abs.length) + (v < 0 ? 1 : 0));
    const digits = abs.padStart(width, '0');
    return v < 0 ? '-' + digits : digits;
  },
  stringsub,
  mmss: (a) => {
    const s = wholeSeconds(a[0]);
    return `${Math.floor(s / 60)}:${pad2(s % 60)}`;
  },
  hms: (a) => {
    const s = wholeSeconds(a[0]);
    return `${Math.floor(s / 3600)}:${pad2(Math.floor(s / 60) % 60)}:${pad2(s % 60)}`;
  },
};

// Tilemap functions: the running game's tilemap module answers them; without one (or outside a
// game) they answer "no tilemap".
const fromModule = (name: string, none: VynValue): BuiltinFn => (a, c) => c.W.callFunction?.(name, a, c) ?? none;
const tilemapDefaults: Record<string, BuiltinFn> = {
  tileat: fromModule('tileat', -1),
  tilecell: fromModule('tilecell', -1),
  tilesolid: fromModule('tilesolid', 0),
  tilecol: fromModule('tilecol', 0),
  tilerow: fromModule('tilerow', 0),
  tilex: fromModule('tilex', 0),
  tiley: fromModule('tiley', 0),
};

const table = new Map<string, BuiltinFn>();
for (const group of [arithmetic, trigonometry, geometry, bits, random, text, tilemapDefaults]) {
  for (const [name, fn] of Object.entries(group)) table.set(name, fn);
}

/** Changes whenever a module registers a function, so compiled calls can cache their lookup. */
let version = 0;

/** Built-in (or module-registered) function by lower-case name. */
export function builtin(lowerName: string): BuiltinFn | undefined {
  return table.get(lowerName);
}

export function builtinsVersion(): number {
  return version;
}

/** Lets a module add functions to the language (e.g. the tilemap module's `tileat`). */
export function registerFunction(name: string, fn: BuiltinFn): void {
  table.set(name.toLowerCase(), fn);
  version++;
}


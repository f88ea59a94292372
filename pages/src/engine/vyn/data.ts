// Arrays and dictionaries as expressions read them: `Data.Property` and `Data.Method(args)`.

import type { DataEntry } from '../doc';
import type { VynArray, VynData, VynDict, VynValue } from './context';
import { FunctionFailure } from './builtins_failure';
import { joinTexts } from './text_size';
import { looseEq, toNum, toText, toValue } from './values';

const ARRAY_PROPS = ['Width', 'Height', 'Count', 'Sum', 'Min', 'Max', 'CurX', 'CurY', 'CurValue'];
const ARRAY_METHODS = ['At', 'IndexOf', 'Contains', 'Join'];
const DICT_PROPS = ['Count', 'CurKey', 'CurValue'];
const DICT_METHODS = ['Get', 'GetOr', 'Has', 'KeyAt', 'ValueAt', 'Keys'];

interface MethodSpec {
  name: string;
  min: number;
  max: number;
  /** Argument-count wording and usage line for the error message. */
  counts: string;
  usage: string;
}

const method = (name: string, min: number, max: number, usage: string): MethodSpec => ({
  name,
  min,
  max,
  counts: min === max ? String(min) : `${min} o ${max}`,
  usage,
});

const ARRAY_SPECS: Record<string, MethodSpec> = {
  at: method('At', 1, 2, 'At(x, y)'),
  indexof: method('IndexOf', 1, 1, 'IndexOf(valor)'),
  contains: method('Contains', 1, 1, 'Contains(valor)'),
  join: method('Join', 0, 1, 'Join(separador)'),
};

const DICT_SPECS: Record<string, MethodSpec> = {
  get: method('Get', 1, 1, 'Get(clave)'),
  getor: method('GetOr', 2, 2, 'GetOr(clave, defecto)'),
  has: method('Has', 1, 1, 'Has(clave)'),
  keyat: method('KeyAt', 1, 1, 'KeyAt(i)'),
  valueat: method('ValueAt', 1, 1, 'ValueAt(i)'),
  keys: method('Keys', 0, 1, 'Keys(separador)'),
};

function options(props: string[], methods: string[]): string {
  return [...props, ...methods.map((m) => m + '()')].join(', ');
}

function outsideLoop(prop: string, name: string): never {
  throw new FunctionFailure(`«${prop}» solo existe dentro de «Para cada elemento de ${name}»`);
}

function numbersOf(arr: VynArray): number[] {
  return arr.d.filter((v): v is number => typeof v === 'number');
}

function arrayProperty(arr: VynArray, name: string, prop: string): VynValue {
  switch (prop.toLowerCase()) {
    case 'width':
      return arr.w;
    case 'height':
      return arr.h;
    case 'count':
      return arr.w * arr.h;
    case 'sum':
      return numbersOf(arr).reduce((s, v) => s + v, 0);
    case 'min': {
      const nums = numbersOf(arr);
      return nums.length ? nums.reduce((m, v) => Math.min(m, v)) : 0;
    }
    case 'max': {
      const nums = numbersOf(arr);
      return nums.length ? nums.reduce((m, v) => Math.max(m, v)) : 0;
    }
    case 'curx':
      return arr.cur >= 0 ? arr.cur % arr.w : outsideLoop('CurX', name);
    case 'cury':
      return arr.cur >= 0 ? Math.floor(arr.cur / arr.w) : outsideLoop('CurY', name);
    case 'curvalue':
      return arr.cur >= 0 ? toValue(arr.d[arr.cur]) : outsideLoop('CurValue', name);
  }
  throw new FunctionFailure(
    `«${name}» es un array y no tiene «${prop}». Opciones: ${options(ARRAY_PROPS, ARRAY_METHODS)}`,
  );
}

function dictProperty(dict: VynDict, name: string, prop: string): VynValue {
  switch (prop.toLowerCase()) {
    case 'count':
      return dict.map.size;
    case 'curkey':
      return dict.cur !== null ? dict.cur : outsideLoop('CurKey', name);
    case 'curvalue':
      return dict.cur !== null ? toValue(dict.map.get(dict.cur)) : outsideLoop('CurValue', name);
  }
  throw new FunctionFailure(
    `«${name}» es un diccionario y no tiene «${prop}». Opciones: ${options(DICT_PROPS, DICT_METHODS)}`,
  );
}

export function dataProperty(ds: VynData, name: string, prop: string): VynValue {
  return ds.kind === 'array' ? arrayProperty(ds, name, prop) : dictProperty(ds, name, prop);
}

function checkedSpec(specs: Record<string, MethodSpec>, all: string[], name: string, m: string, argc: number) {
  const lower = m.toLowerCase();
  const spec = Object.prototype.hasOwnProperty.call(specs, lower) ? specs[lower] : undefined;
  if (!spec) {
    throw new FunctionFailure(`«${name}» no tiene el método «${m}». Opciones: ${all.map((x) => x + '()').join(', ')}`);
  }
  if (argc < spec.min || argc > spec.max) {
    throw new FunctionFailure(
      `«${spec.name}» recibe ${spec.counts} valor(es) y le diste ${argc}. Uso: ${name}.${spec.usage}`,
    );
  }
  return spec;
}

function arrayMethod(arr: VynArray, name: string, m: string, a: VynValue[]): VynValue {
  const spec = checkedSpec(ARRAY_SPECS, ARRAY_METHODS, name, m, a.length);
  switch (spec.name) {
    case 'At': {
      const x = Math.floor(toNum(a[0]));
      const y = a.length > 1 ? Math.floor(toNum(a[1])) : 0;
      if (!(x >= 0 && x < arr.w && y >= 0 && y < arr.h)) return 0;
      return toValue(arr.d[y * arr.w + x]);
    }
    case 'IndexOf':
      return arr.d.findIndex((v) => looseEq(toValue(v), a[0]));
    case 'Contains':
      return arr.d.some((v) => looseEq(toValue(v), a[0])) ? 1 : 0;
    default:
      return joinTexts(arr.d.map((v) => toText(toValue(v))), a.length ? toText(a[0]) : ', ');
  }
}

function entryAt(dict: VynDict, i: VynValue): [string, VynValue] | undefined {
  const k = Math.floor(toNum(i));
  if (!(k >= 0 && k < dict.map.size)) return undefined;
  let j = 0;
  for (const entry of dict.map) if (j++ === k) return entry;
  return undefined;
}

function dictMethod(dict: VynDict, name: string, m: string, a: VynValue[]): VynValue {
  const spec = checkedSpec(DICT_SPECS, DICT_METHODS, name, m, a.length);
  switch (spec.name) {
    case 'Get':
      return toValue(dict.map.get(toText(a[0])) ?? 0);
    case 'GetOr': {
      const key = toText(a[0]);
      return dict.map.has(key) ? toValue(dict.map.get(key)) : a[1];
    }
    case 'Has':
      return dict.map.has(toText(a[0])) ? 1 : 0;
    case 'KeyAt':
      return entryAt(dict, a[0])?.[0] ?? '';
    case 'ValueAt':
      return toValue(entryAt(dict, a[0])?.[1] ?? 0);
    default:
      return joinTexts([...dict.map.keys()], a.length ? toText(a[0]) : ', ');
  }
}

export function dataMethod(ds: VynData, name: string, m: string, args: VynValue[]): VynValue {
  return ds.kind === 'array' ? arrayMethod(ds, name, m, args) : dictMethod(ds, name, m, args);
}

/** Run-time structure from a document entry (missing cells are 0). */
export function dataFromEntry(entry: DataEntry): VynData {
  if (entry.kind === 'dict') {
    const map = new Map<string, VynValue>();
    for (const pair of Array.isArray(entry.e) ? entry.e : []) {
      if (Array.isArray(pair)) map.set(toText(pair[0]), toValue(pair[1]));
      else if (pair && typeof pair === 'object') map.set(toText(pair.k), toValue(pair.v));
    }
    return { kind: 'dict', name: String(entry.name), map, cur: null };
  }
  const w = Math.max(0, Math.floor(toNum(entry.w)));
  const h = Math.max(0, Math.floor(toNum(entry.h)));
  const src = Array.isArray(entry.d) ? entry.d : [];
  const d: VynValue[] = [];
  for (let i = 0; i < w * h; i++) d.push(toValue(src[i] ?? 0));
  return { kind: 'array', name: String(entry.name), w, h, d, cur: -1 };
}

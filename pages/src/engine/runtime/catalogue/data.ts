// Arrays and dictionaries: the actions that change them, membership tests and the for-each
// conditions (whose loop the event runner performs).
import { compareValues, toNumber } from '../expr';
import { Definitions, type EngineModule } from '../module';
import { idParam, num, textField } from '../picking';
import { toValue, type VynArray, type VynData, type VynDict } from '../../vyn';
import type { CItem, Json, Sol, Value } from '../types';
import type { World } from '../types';
import { P, truthyParam } from './common';

const defs = new Definitions();

const cat = 'Variables';
const MAX_CELLS = 1_000_000;

function structure(w: World, it: CItem, kind: 'array' | 'dict'): VynData {
  const id = idParam(it, 'data');
  const doc = (w.rs.game.project.data ?? []).find((d: Json) => d && d.id === id);
  const d = doc ? w.rs.data.get(doc.name) : undefined;
  if (!d || d.kind !== kind) throw new Error(kind === 'array' ? 'el array ya no existe' : 'el diccionario ya no existe');
  return d;
}
const arr = (w: World, it: CItem) => structure(w, it, 'array') as VynArray;
const dic = (w: World, it: CItem) => structure(w, it, 'dict') as VynDict;
const val = (w: World, it: CItem, sol: Sol, k = 'value'): Value => toValue(textField(w, it, k, sol));
const A = P.data('arr');
const D = P.data('dic');
const looseEq = (a: Value, b: Value) => compareValues(a, '=', b);

function resize(a: VynArray, nw: number, nh: number): void {
  nw = Math.max(0, Math.floor(nw));
  nh = Math.max(0, Math.floor(nh));
  if (nw * nh > MAX_CELLS) throw new Error(`el array no puede tener más de ${MAX_CELLS} celdas`);
  const next: Value[] = [];
  for (let y = 0; y < nh; y++) for (let x = 0; x < nw; x++) next.push(x < a.w && y < a.h ? a.d[y * a.w + x] : 0);
  a.w = nw;
  a.h = nh;
  a.d = next;
}

defs.action({ id: 'arrSet', s: 'sys', l: 'Cambiar celda', ic: '▦', ps: [A, P.expr('x', 'X', '0'), P.expr('y', 'Y', '0'), P.expr('value', 'Valor', '0')], cat }, (w, it, sol) => {
  const a = arr(w, it);
  const x = Math.floor(num(w, it, 'x', sol)), y = Math.floor(num(w, it, 'y', sol));
  if (x >= 0 && y >= 0 && x < a.w && y < a.h) a.d[y * a.w + x] = val(w, it, sol);
});
// Arrays used as lists are one row high: pushing and inserting grow the width.
function asList(a: VynArray): void {
  if (a.h !== 1) {
    a.w = a.d.length;
    a.h = 1;
  }
}
defs.action({ id: 'arrPush', s: 'sys', l: 'Añadir al final', ic: '▦', ps: [A, P.expr('value', 'Valor', '0')], cat }, (w, it, sol) => {
  const a = arr(w, it);
  if (a.d.length >= MAX_CELLS) throw new Error(`el array no puede tener más de ${MAX_CELLS} celdas`);
  asList(a);
  a.d.push(val(w, it, sol));
  a.w = a.d.length;
});
defs.action({ id: 'arrInsert', s: 'sys', l: 'Insertar', ic: '▦', ps: [A, P.expr('idx', 'Posición', '0'), P.expr('value', 'Valor', '0')], cat }, (w, it, sol) => {
  const a = arr(w, it);
  if (a.d.length >= MAX_CELLS) throw new Error(`el array no puede tener más de ${MAX_CELLS} celdas`);
  asList(a);
  const i = Math.min(a.d.length, Math.max(0, Math.floor(num(w, it, 'idx', sol))));
  a.d.splice(i, 0, val(w, it, sol));
  a.w = a.d.length;
});
defs.action({ id: 'arrRemove', s: 'sys', l: 'Quitar', ic: '▦', ps: [A, P.expr('idx', 'Posición', '0')], cat }, (w, it, sol) => {
  const a = arr(w, it);
  const i = Math.floor(num(w, it, 'idx', sol));
  if (i < 0 || i >= a.d.length) return;
  asList(a);
  a.d.splice(i, 1);
  a.w = a.d.length;
});
defs.action({ id: 'arrResize', s: 'sys', l: 'Cambiar tamaño del array', ic: '▦', ps: [A, P.expr('w', 'Columnas', '10'), P.expr('h', 'Filas', '1')], cat }, (w, it, sol) =>
  resize(arr(w, it), num(w, it, 'w', sol), num(w, it, 'h', sol, null, 1)));
defs.action({ id: 'arrClear', s: 'sys', l: 'Vaciar array', ic: '▦', ps: [A], cat }, (w, it) => {
  const a = arr(w, it);
  a.d = [];
  a.w = 0;
  a.h = 1;
});
defs.action({ id: 'arrFill', s: 'sys', l: 'Rellenar array', ic: '▦', ps: [A, P.expr('value', 'Valor', '0')], cat }, (w, it, sol) => {
  const a = arr(w, it);
  a.d = a.d.map(() => val(w, it, sol));
});
defs.action({ id: 'arrReverse', s: 'sys', l: 'Invertir orden', ic: '▦', ps: [A], cat }, (w, it) => void arr(w, it).d.reverse());
defs.action({ id: 'arrShuffle', s: 'sys', l: 'Mezclar', ic: '🎲', ps: [A], cat }, (w, it) => {
  const d = arr(w, it).d;
  for (let i = d.length - 1; i > 0; i--) {
    const j = Math.floor(w.random() * (i + 1));
    [d[i], d[j]] = [d[j], d[i]];
  }
});
defs.action({ id: 'arrSort', s: 'sys', l: 'Ordenar', ic: '▦', ps: [A, P.sel('desc', 'Orden', ['Ascendente', 'Descendente'])], cat }, (w, it) => {
  const a = arr(w, it);
  const desc = truthyParam(it.p.desc);
  a.d.sort((x, y) => {
    const r = typeof x === 'number' && typeof y === 'number' ? x - y : String(x).localeCompare(String(y));
    return desc ? -r : r;
  });
});
defs.condition({ id: 'arrHas', s: 'sys', l: 'El array contiene', ic: '▦', ps: [A, P.expr('value', 'Valor', '0')], cat }, (w, it, sol) => {
  const v = val(w, it, sol);
  return arr(w, it).d.some((x) => looseEq(x, v));
});
defs.condition({ id: 'forEachArr', s: 'sys', l: 'Para cada elemento de un array', ic: '🔁', ps: [A], cat }, (w, it) => !!arr(w, it));

const key = (w: World, it: CItem, sol: Sol) => String(textField(w, it, 'key', sol) ?? '');
defs.action({ id: 'dicSet', s: 'sys', l: 'Cambiar clave', ic: '📖', ps: [D, P.expr('key', 'Clave', ''), P.expr('value', 'Valor', '0')], cat }, (w, it, sol) =>
  void dic(w, it).map.set(key(w, it, sol), val(w, it, sol)));
defs.action({ id: 'dicAdd', s: 'sys', l: 'Sumar a clave', ic: '📖', ps: [D, P.expr('key', 'Clave', ''), P.expr('value', 'Valor', '1')], cat }, (w, it, sol) => {
  const d = dic(w, it);
  const k = key(w, it, sol);
  const v = val(w, it, sol);
  const cur = d.map.get(k) ?? 0;
  d.map.set(k, typeof cur === 'number' && typeof v === 'number' ? cur + v : typeof cur === 'string' ? cur + String(v) : toNumber(cur) + toNumber(v));
});
defs.action({ id: 'dicRemove', s: 'sys', l: 'Quitar clave', ic: '📖', ps: [D, P.expr('key', 'Clave', '')], cat }, (w, it, sol) => void dic(w, it).map.delete(key(w, it, sol)));
defs.action({ id: 'dicClear', s: 'sys', l: 'Vaciar diccionario', ic: '📖', ps: [D], cat }, (w, it) => dic(w, it).map.clear());
defs.condition({ id: 'dicHas', s: 'sys', l: 'El diccionario tiene la clave', ic: '📖', ps: [D, P.expr('key', 'Clave', '')], cat }, (w, it, sol) => dic(w, it).map.has(key(w, it, sol)));
defs.condition({ id: 'forEachDic', s: 'sys', l: 'Para cada clave de un diccionario', ic: '🔁', ps: [D], cat }, (w, it) => !!dic(w, it));

export const dataModule: EngineModule = { id: 'core.data', conditions: defs.conditions, actions: defs.actions };

// Global and instance variables, expression comparison and checkpoints.
import { toNumber } from '../expr';
import { Definitions, type EngineModule } from '../module';
import { field, filter, forEachPicked, num, text } from '../picking';
import { convertTyped, type GValue } from '../state';
import type { CItem, Json } from '../types';
import type { World } from '../types';
import { P, compare, globalName, ivarName, truthyParam } from './common';

const defs = new Definitions();

const cat = 'Variables';

function needGlobal(w: World, it: CItem): string {
  const name = globalName(w, it.p.var);
  if (!name) throw new Error('la variable ya no existe');
  return name;
}

const typeOf = (w: World, name: string) => w.rs.globalTypes.get(name) ?? 'number';

// Adding: numbers add, texts append, booleans are set.
function added(type: string, cur: GValue, v: Json): GValue {
  if (type === 'text') return String(cur) + String(v);
  if (type === 'bool') return convertTyped('bool', v);
  return toNumber(cur) + toNumber(v);
}

defs.condition(
  { id: 'cmpVar', s: 'sys', l: 'Comparar variable', ic: '🔢', ps: [P.v(), P.op(), P.expr('value', 'Valor', '0')], cat },
  (w, it, sol) => {
    const name = needGlobal(w, it);
    const type = typeOf(w, name);
    const cur = w.rs.globals.get(name);
    return compare(type === 'bool' ? (cur ? 1 : 0) : cur, it.p.op, toCmp(type, field(w, it, 'value', sol)));
  },
);

function toCmp(type: string, v: Json): Json {
  const c = convertTyped(type, v);
  return typeof c === 'boolean' ? (c ? 1 : 0) : c;
}

defs.condition(
  { id: 'cmpIV', s: 'obj', l: 'Comparar variable de instancia', ic: '🔢', ps: [P.iv(), P.op(), P.expr('value', 'Valor', '0')], cat },
  (w, it, sol) =>
    filter(w, it, sol, (inst) => {
      const iv = ivarName(w, it, inst, it.p.ivar);
      if (!iv) return false;
      const cur = inst.iv[iv.name];
      return compare(typeof cur === 'boolean' ? (cur ? 1 : 0) : cur, it.p.op, toCmp(iv.type, field(w, it, 'value', sol, inst)));
    }),
);

defs.condition(
  { id: 'cmpExpr', s: 'sys', l: 'Comparar dos valores', ic: '🔢', ps: [P.expr('a', 'Valor A', '0'), P.op(), P.expr('b', 'Valor B', '0')], cat },
  (w, it, sol) => compare(field(w, it, 'a', sol), it.p.op, field(w, it, 'b', sol)),
);

defs.action({ id: 'setVar', s: 'sys', l: 'Cambiar variable', ic: '🔢', ps: [P.v(), P.expr('value', 'Valor', '0')], cat }, (w, it, sol) => {
  const name = needGlobal(w, it);
  w.rs.globals.set(name, convertTyped(typeOf(w, name), field(w, it, 'value', sol)));
});
defs.action({ id: 'addVar', s: 'sys', l: 'Sumar a variable', ic: '🔢', ps: [P.v(), P.expr('value', 'Valor', '1')], cat }, (w, it, sol) => {
  const name = needGlobal(w, it);
  const type = typeOf(w, name);
  w.rs.globals.set(name, added(type, w.rs.globals.get(name) ?? 0, field(w, it, 'value', sol)));
});
defs.action({ id: 'toggleVar', s: 'sys', l: 'Invertir variable', ic: '🔢', ps: [P.v()], cat }, (w, it) => {
  const name = needGlobal(w, it);
  const type = typeOf(w, name);
  const cur = w.rs.globals.get(name);
  if (type === 'bool') w.rs.globals.set(name, !cur);
  else if (type === 'number') w.rs.globals.set(name, toNumber(cur) ? 0 : 1);
  else w.rs.globals.set(name, cur === '' || cur === '0' ? '1' : '0');
});
defs.action(
  { id: 'randVar', s: 'sys', l: 'Variable al azar', ic: '🎲', ps: [P.v(), P.expr('min', 'Mínimo', '0'), P.expr('max', 'Máximo', '10'), P.chk('int', 'Solo enteros', 1)], cat },
  (w, it, sol) => {
    const name = needGlobal(w, it);
    const lo = num(w, it, 'min', sol), hi = num(w, it, 'max', sol);
    const r = w.random();
    const v = truthyParam(it.p.int, true) ? Math.ceil(lo) + Math.floor(r * Math.max(0, Math.floor(hi) - Math.ceil(lo) + 1)) : lo + r * (hi - lo);
    w.rs.globals.set(name, convertTyped(typeOf(w, name), v));
  },
);

defs.action({ id: 'setIV', s: 'obj', l: 'Cambiar variable de instancia', ic: '🔢', ps: [P.iv(), P.expr('value', 'Valor', '0')], cat }, (w, it, sol) =>
  forEachPicked(w, it, sol, (inst) => {
    const iv = ivarName(w, it, inst, it.p.ivar);
    if (!iv) throw new Error('la variable de instancia ya no existe');
    inst.iv[iv.name] = convertTyped(iv.type, field(w, it, 'value', sol, inst)) as never;
  }),
);
defs.action({ id: 'addIV', s: 'obj', l: 'Sumar a variable de instancia', ic: '🔢', ps: [P.iv(), P.expr('value', 'Valor', '1')], cat }, (w, it, sol) =>
  forEachPicked(w, it, sol, (inst) => {
    const iv = ivarName(w, it, inst, it.p.ivar);
    if (!iv) throw new Error('la variable de instancia ya no existe');
    const v = field(w, it, 'value', sol, inst);
    inst.iv[iv.name] = (iv.type === 'number' ? toNumber(inst.iv[iv.name]) + toNumber(v) : convertTyped(iv.type, v)) as never;
  }),
);

// Checkpoints: named copies of global variables, kept across layouts.
function varList(w: World, it: CItem, sol: CItem['p'] | null): string[] {
  const raw = String(it.p.vars ?? '').trim();
  const all = [...w.rs.globals.keys()];
  if (raw === '' || raw === '*') return all;
  void sol;
  return raw.split(',').map((s) => s.trim()).filter((s) => w.rs.globals.has(s));
}
const ckName = (w: World, it: CItem, sol: Parameters<typeof text>[3]) => text(w, it, 'name', sol, null, 'inicio') || 'inicio';

defs.action(
  { id: 'varSave', s: 'sys', l: 'Guardar checkpoint', ic: '🚩', ps: [P.expr('name', 'Nombre', 'inicio'), P.expr('vars', 'Variables (vacío o * = todas)', '')], cat },
  (w, it, sol) => {
    const cp = new Map<string, GValue>();
    for (const n of varList(w, it, null)) cp.set(n, w.rs.globals.get(n)!);
    w.rs.checkpoints.set(ckName(w, it, sol), cp);
  },
);
defs.action(
  { id: 'varLoad', s: 'sys', l: 'Cargar checkpoint', ic: '🚩', ps: [P.expr('name', 'Nombre', 'inicio'), P.expr('vars', 'Variables (vacío o * = todas)', '')], cat },
  (w, it, sol) => {
    const cp = w.rs.checkpoints.get(ckName(w, it, sol));
    if (!cp) return;
    for (const n of varList(w, it, null)) if (cp.has(n)) w.rs.globals.set(n, cp.get(n)!);
  },
);
defs.condition({ id: 'ckHas', s: 'sys', l: 'Existe el checkpoint', ic: '🚩', ps: [P.expr('name', 'Nombre', 'inicio')], cat }, (w, it, sol) =>
  w.rs.checkpoints.has(ckName(w, it, sol)),
);

export const variablesModule: EngineModule = { id: 'core.variables', conditions: defs.conditions, actions: defs.actions };

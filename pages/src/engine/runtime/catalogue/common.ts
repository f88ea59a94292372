// Small helpers shared by the definition modules.
import { compareValues } from '../expr';
import type { ParamDef } from '../module';
import type { CItem, Inst, Json } from '../types';
import type { World } from '../types';

export const OPERATORS = ['=', '≠', '<', '>', '≤', '≥'];
const OP_ALIASES: Record<string, string> = { '==': '=', '!=': '≠', '<>': '≠', '<=': '≤', '>=': '≥' };

// Comparison operators are stored as a choice index or as the symbol itself.
export function operator(v: Json): string {
  if (typeof v === 'number') return OPERATORS[v] ?? '';
  const t = String(v ?? '=').trim();
  return OP_ALIASES[t] ?? t;
}

export function compare(a: Json, op: Json, b: Json): boolean {
  return compareValues(a, operator(op), b);
}

export function truthyParam(v: Json, dflt = false): boolean {
  if (v === undefined || v === null || v === '') return dflt;
  if (typeof v === 'boolean') return v;
  if (typeof v === 'number') return v !== 0;
  const t = String(v).trim().toLowerCase();
  return !(t === '0' || t === 'false' || t === 'no');
}

// Global variable parameter: stored as its id; older items may name it.
export function globalName(w: World, v: Json): string | null {
  if (v === undefined || v === null || v === '') return null;
  const vars: Json[] = w.rs.game.project.vars ?? [];
  const n = Number(v);
  const byId = Number.isFinite(n) ? vars.find((x) => x && x.id === n) : undefined;
  if (byId) return byId.name;
  const byName = vars.find((x) => x && x.name === String(v));
  return byName ? byName.name : null;
}

// Instance variable parameter of a target: its id among the type's definitions, or its name.
export function ivarName(w: World, item: CItem, inst: Inst | null, v: Json): { name: string; type: string } | null {
  if (v === undefined || v === null || v === '') return null;
  const defs: Json[] = (item.target ? w.typesByKey.get(item.target)?.ivars : null) ?? (inst ? w.typesByKey.get(inst.tid)?.ivars : null) ?? [];
  const n = Number(v);
  const d = (Number.isFinite(n) ? defs.find((x) => x && x.id === n) : undefined) ?? defs.find((x) => x && x.name === String(v));
  if (d) return { name: d.name, type: d.type ?? 'number' };
  if (inst && String(v) in inst.iv) return { name: String(v), type: typeof inst.iv[String(v)] === 'string' ? 'text' : 'number' };
  return null;
}

export const P = {
  expr: (k: string, l: string, d: Json = ''): ParamDef => ({ k, t: 'text', l, d }),
  num: (k: string, l: string, d: Json = 0): ParamDef => ({ k, t: 'number', l, d }),
  chk: (k: string, l: string, d: Json = 0): ParamDef => ({ k, t: 'chk', l, d }),
  sel: (k: string, l: string, o: string[], d = 0): ParamDef => ({ k, t: 'sel', l, o, d }),
  op: (k = 'op', l = 'Comparación'): ParamDef => ({ k, t: 'op', l, d: 0, o: OPERATORS }),
  obj: (k: string, l: string): ParamDef => ({ k, t: 'obj', l }),
  v: (k = 'var', l = 'Variable'): ParamDef => ({ k, t: 'var', l }),
  iv: (k = 'ivar', l = 'Variable de instancia'): ParamDef => ({ k, t: 'ivar', l, of: 'o' }),
  lay: (k = 'lay', l = 'Layer'): ParamDef => ({ k, t: 'lay', l }),
  data: (t: 'arr' | 'dic' = 'arr'): ParamDef => ({ k: 'data', t, l: t === 'arr' ? 'Array' : 'Diccionario' }),
};

// The definition registry: one entry per condition or action kind, found in one place.
// Modules call defineCondition / defineAction; the editor groups the entries by category and the
// runtime finds implementations under 'v0.' + id.
import type { CItem, Json, Sol } from './types';
import type { World } from './world';

export interface ParamDef {
  k: string; // key in the item's `p`
  t: string; // kind: text, number, chk, sel, op, obj, var, ivar, layout, lay, anim, grp, fn, data, varn …
  l: string; // Spanish label
  d?: Json; // default
  o?: string[]; // options of a `sel`
  of?: string; // object parameter an ivar/anim/hbo/ipt parameter belongs to
  zero?: boolean; // 0 is allowed and means "none"
}

export interface Definition {
  id: string;
  s: 'obj' | 'sys';
  c?: 1;
  l: string;
  ic: string;
  ps: ParamDef[];
  cat: string;
}

export type ConditionRun = (w: World, item: CItem, sol: Sol) => boolean;
export type ActionRun = (w: World, item: CItem, sol: Sol) => void;

export const definitions = new Map<string, Definition>();
export const conditionImpl = new Map<string, { l: string; run: ConditionRun }>();
export const actionImpl = new Map<string, { run: ActionRun }>();

export const CONDITION_CATEGORIES = [
  'Entrada', 'Interacción', 'Movimiento', 'Visibilidad', 'Ciclo de vida', 'Variables', 'Audio',
  'Tiempo y azar', 'Pausa', 'Layers', 'General', 'Selección de instancias',
];
export const ACTION_CATEGORIES = [
  'Animación', 'Variables', 'Movimiento', 'Tamaño y rotación', 'Visibilidad',
  'Comportamiento (behaviors)', 'Audio', 'Tiempo y azar', 'Pausa', 'Layers', 'Cámara', 'General',
];

type DefInput = Omit<Definition, 'c' | 'ic' | 'ps'> & { ic?: string; ps?: ParamDef[] };

function complete(d: DefInput, cond: boolean): Definition {
  const known = cond ? CONDITION_CATEGORIES : ACTION_CATEGORIES;
  return {
    id: d.id, s: d.s, l: d.l, ic: d.ic ?? '•', ps: d.ps ?? [],
    cat: known.includes(d.cat) ? d.cat : 'General',
    ...(cond ? { c: 1 as const } : {}),
  };
}

export function defineCondition(d: DefInput, run: ConditionRun): void {
  const def = complete(d, true);
  definitions.set(def.id, def);
  conditionImpl.set('v0.' + def.id, { l: def.l, run });
}

export function defineAction(d: DefInput, run: ActionRun): void {
  const def = complete(d, false);
  definitions.set(def.id, def);
  actionImpl.set('v0.' + def.id, { run });
}

// Entries grouped for the editor's pickers, in the category order above.
export function byCategory(conditions: boolean): Map<string, Definition[]> {
  const out = new Map<string, Definition[]>();
  for (const c of conditions ? CONDITION_CATEGORIES : ACTION_CATEGORIES) out.set(c, []);
  for (const d of definitions.values()) if (!!d.c === conditions) out.get(d.cat)!.push(d);
  return out;
}

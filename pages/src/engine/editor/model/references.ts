// Conditions and actions that point at document items, found through the registry's parameter
// kinds, and their removal when the item goes.
import type { DocEvent, Item, Project } from '../../doc';

/** Parameters that name another object type or family whatever the definition says. */
const OBJECT_PARAMS = ['other', 'what', 'ref', 'em'];

/** The parameters of a definition by its id (from the runtime's catalogue). */
export type DefLookup = (id: string) => { ps: ReadonlyArray<{ k: string; t: string }> } | undefined;

export type ItemTest = (it: Item, isCondition: boolean) => boolean;

/** Every event list of every sheet, sub-events included. */
export function eachEvent(doc: Project, fn: (ev: DocEvent) => void): void {
  const stack: DocEvent[] = doc.sheets.flatMap((s) => s.events);
  while (stack.length) {
    const ev = stack.pop()!;
    fn(ev);
    if (Array.isArray(ev.subs)) stack.push(...ev.subs);
  }
}

/** Removes the items (OR alternatives included) the test accepts; returns how many went. */
export function removeItems(doc: Project, test: ItemTest): number {
  let removed = 0;
  const keep = (items: Item[], cond: boolean): Item[] => {
    const kept = items.filter((it) => !test(it, cond));
    removed += items.length - kept.length;
    for (const it of kept) if (Array.isArray(it.or)) it.or = keep(it.or, cond);
    return kept;
  };
  eachEvent(doc, (ev) => {
    if (Array.isArray(ev.conds)) ev.conds = keep(ev.conds, true);
    if (Array.isArray(ev.acts)) ev.acts = keep(ev.acts, false);
  });
  return removed;
}

/** Parameter keys of the item's definition with one of the kinds. */
function paramKeys(defs: DefLookup, it: Item, kinds: string[]): string[] {
  const def = defs(it.id);
  return def ? def.ps.filter((p) => kinds.includes(p.t)).map((p) => p.k) : [];
}

/** The item targets the object type or names it in a parameter. */
export function refersToObject(defs: DefLookup, ids: Set<number>): ItemTest {
  return (it) =>
    (typeof it.o === 'number' && ids.has(it.o)) ||
    [...OBJECT_PARAMS, ...paramKeys(defs, it, ['obj', 'objo'])].some((k) => ids.has(Number(it.p?.[k])) && it.p?.[k] !== '');
}

/** The item names the id in a parameter of one of the kinds. */
export function refersToParam(defs: DefLookup, kinds: string[], id: number, only?: 'conditions' | 'actions'): ItemTest {
  return (it, cond) => {
    if (only === 'conditions' && !cond) return false;
    if (only === 'actions' && cond) return false;
    return paramKeys(defs, it, kinds).some((k) => it.p?.[k] !== '' && it.p?.[k] !== null && Number(it.p?.[k]) === id);
  };
}

export const removedMessage = (n: number) =>
  `Se eliminaron ${n} condición(es)/acción(es) que usaban el elemento borrado`;

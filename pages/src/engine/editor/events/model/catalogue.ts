// The dialog's catalogue from the runtime's: every definition of the listed modules, in the
// runtime's category order. An entry that names its behaviour (`bh`), or comes from a behaviour's
// own module, is offered only to objects that have that behaviour.
import { BEHAVIOUR_TYPES } from '../../../behaviours';
import { ACTION_CATEGORIES, CONDITION_CATEGORIES, type Catalogue } from '../../../runtime';
import { makeCatalogue, type DefEntry, type EventCatalogue } from './types';

export function fromRuntimeCatalogue(
  catalogue: Pick<Catalogue, 'definitions' | 'owners'>,
  behaviourKeys: Iterable<string> = BEHAVIOUR_TYPES.map((t) => t.key),
): EventCatalogue {
  const behaviours = new Set(behaviourKeys);
  const defs: DefEntry[] = [...catalogue.definitions.values()].map((d) => {
    const owner = catalogue.owners.get(d.id);
    return !d.bh && owner && behaviours.has(owner) ? { ...d, bh: owner } : d;
  });
  return makeCatalogue(defs, CONDITION_CATEGORIES, ACTION_CATEGORIES);
}

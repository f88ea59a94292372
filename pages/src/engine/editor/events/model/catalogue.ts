// The dialog's catalogue from the runtime's: every definition of the listed modules, in the
// runtime's category order.
import { ACTION_CATEGORIES, CONDITION_CATEGORIES, type Catalogue } from '../../../runtime';
import { makeCatalogue, type EventCatalogue } from './types';

export function fromRuntimeCatalogue(catalogue: Pick<Catalogue, 'definitions'>): EventCatalogue {
  return makeCatalogue(catalogue.definitions.values(), CONDITION_CATEGORIES, ACTION_CATEGORIES);
}

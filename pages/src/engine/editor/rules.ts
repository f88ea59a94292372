// The runtime facts the editor works with, from the page's catalogue: definitions (for the
// reference clean-up), the layout check and the normalisation steps of the listed modules.
import { catalogue } from '../modules';
import { checkLayout } from '../runtime';
import type { Rules } from './model/session';

export const editorRules: Rules = {
  defs: (id) => catalogue.definitions.get(id),
  check: (doc, layout) => checkLayout(doc, layout, catalogue),
};

export const normaliseSteps = catalogue.normaliseSteps;

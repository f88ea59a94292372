// The runtime facts the editor works with: definitions (for reference clean-up and the project
// check) and the layout check itself.
import { checkLayout } from '../runtime/check';
import { definitions } from '../runtime/registry';
import '../runtime/defs/index';
import type { Rules } from './model/session';

export const editorRules: Rules = {
  defs: (id) => definitions.get(id),
  check: (doc, layout) => checkLayout(doc, layout),
};

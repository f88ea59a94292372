// `voran-engine catalogue`: prints every condition and action the Engine's modules provide, as one
// JSON array (id, kind, Spanish label, category, parameters with defaults, owning module).

import { catalogue } from '../../src/engine/modules';
import { listCatalogue } from '../../src/engine/runtime';
import { registerCommand } from '../registry';

registerCommand({
  name: 'catalogue',
  usage: 'catalogue',
  run(args, io) {
    if (args.length !== 0) {
      io.err('uso: voran-engine catalogue\n');
      return 2;
    }
    io.out(JSON.stringify(listCatalogue(catalogue), null, 2) + '\n');
    return 0;
  },
});

// `voran-engine normalize FILE|-`: reads a project document, normalises it and prints it with the
// standard serialisation; failures print {"error": "…"} and exit 1.

import { readFile } from 'node:fs/promises';
import { normalise, NormaliseError, serialise, translateError } from '../../src/engine/doc';
import { catalogue } from '../../src/engine/modules';
import { registerCommand } from '../registry';

async function readSource(arg: string, stdin: () => Promise<string>): Promise<string> {
  return arg === '-' ? stdin() : readFile(arg, 'utf8');
}

registerCommand({
  name: 'normalize',
  usage: 'normalize FILE|-',
  async run(args, io) {
    if (args.length !== 1) {
      io.err('uso: voran-engine normalize FILE|-\n');
      return 2;
    }
    try {
      const doc = normalise(JSON.parse(await readSource(args[0], io.stdin)), catalogue.normaliseSteps);
      io.out(serialise(doc) + '\n');
      return 0;
    } catch (e) {
      const error = e instanceof NormaliseError ? e.message : translateError(e).t;
      io.out(JSON.stringify({ error }) + '\n');
      return 1;
    }
  },
});

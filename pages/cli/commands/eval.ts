// `voran-engine eval 'EXPR'`: evaluates one expression against an empty world and prints
// {"value": …} or {"error": "…", "at": [start, end]}. Both are normal answers (exit 0).

import { createEmptyWorld, evaluateText, VynError } from '../../src/engine/vyn';
import { registerCommand } from '../registry';

export function evalLine(src: string): string {
  try {
    const value = evaluateText(src, { W: createEmptyWorld(), sol: null, self: null });
    return JSON.stringify({ value });
  } catch (e) {
    if (e instanceof VynError) return JSON.stringify({ error: e.message, at: e.at });
    throw e;
  }
}

registerCommand({
  name: 'eval',
  usage: "eval 'EXPR'",
  run(args, io) {
    if (args.length !== 1) {
      io.err("uso: voran-engine eval 'EXPR'\n");
      return 2;
    }
    io.out(evalLine(args[0]) + '\n');
    return 0;
  },
});

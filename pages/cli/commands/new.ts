// `voran-engine new [--starter] NAME`: prints a new empty (or starter) project.

import { createEmptyProject, createStarterProject, serialise } from '../../src/engine/doc';
import { registerCommand } from '../registry';

registerCommand({
  name: 'new',
  usage: 'new [--starter] NAME',
  run(args, io) {
    const starter = args.includes('--starter');
    const names = args.filter((a) => a !== '--starter');
    if (names.length !== 1) {
      io.err('uso: voran-engine new [--starter] NAME\n');
      return 2;
    }
    const doc = starter ? createStarterProject(names[0]) : createEmptyProject(names[0]);
    io.out(serialise(doc) + '\n');
    return 0;
  },
});

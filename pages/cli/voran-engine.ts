// Headless VORAN Engine command line: the engine's logic without a canvas, printing JSON.
import './commands/index';
import { allCommands, findCommand, type CommandIO } from './registry';

const io: CommandIO = {
  out: (text) => void process.stdout.write(text),
  err: (text) => void process.stderr.write(text),
  stdin: async () => {
    const chunks: Buffer[] = [];
    for await (const chunk of process.stdin) chunks.push(chunk as Buffer);
    return Buffer.concat(chunks).toString('utf8');
  },
};

async function main(argv: string[]): Promise<number> {
  const cmd = argv[0] ? findCommand(argv[0]) : undefined;
  if (!cmd) {
    io.err('uso: voran-engine ' + allCommands().map((c) => c.usage).join(' | ') + '\n');
    return 2;
  }
  return cmd.run(argv.slice(1), io);
}

main(process.argv.slice(2)).then(
  (code) => {
    process.exitCode = code;
  },
  (err) => {
    process.stderr.write(`voran-engine: ${err instanceof Error ? err.message : String(err)}\n`);
    process.exitCode = 1;
  },
);

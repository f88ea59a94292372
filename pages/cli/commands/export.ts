// `voran-engine export FILE --out GAME.html [--layout ID]`: builds the standalone game page of a
// project from the built Engine page (the same page the editor's export makes), so games can be
// exported in scripts and CI. Prints {"out": path, "bytes": n}; failures print {"error": "…"}.

import { existsSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { normalise, NormaliseError, translateError } from '../../src/engine/doc';
import { buildGamePage } from '../../src/engine/game/build_page';
import { catalogue } from '../../src/engine/modules';
import { resolveLayout } from '../../src/engine/runtime';
import { registerCommand } from '../registry';

const USAGE = 'export FILE --out GAME.html [--layout ID]';
const PAGE_FILE = 'Voran_Engine.html';

interface ExportArgs {
  file: string;
  out: string;
  layout?: string;
}

class UsageError extends Error {}
class ExportError extends Error {}

function parseArgs(args: string[]): ExportArgs {
  const out: Partial<ExportArgs> = {};
  const value = (i: number, flag: string): string => {
    if (i >= args.length) throw new UsageError(`falta el valor de ${flag}`);
    return args[i];
  };
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (a === '--out') out.out = value(++i, a);
    else if (a === '--layout') out.layout = value(++i, a);
    else if (a.startsWith('--') || out.file) throw new UsageError(`argumento no reconocido: ${a}`);
    else out.file = a;
  }
  if (!out.file) throw new UsageError('falta el archivo del proyecto');
  if (!out.out) throw new UsageError('falta --out con el archivo .html del juego');
  return out as ExportArgs;
}

// The built Engine page sits next to this bundle (the page build writes both into one folder);
// VORAN_ENGINE_PAGE names another one.
function enginePagePath(): string {
  return process.env.VORAN_ENGINE_PAGE || path.join(path.dirname(fileURLToPath(import.meta.url)), PAGE_FILE);
}

async function readEnginePage(): Promise<string> {
  const file = enginePagePath();
  if (!existsSync(file)) throw new ExportError(`No se encontró la página del Engine construida (${file}): constrúyela con scripts/build.sh.`);
  return readFile(file, 'utf8');
}

registerCommand({
  name: 'export',
  usage: USAGE,
  async run(args, io) {
    let opts: ExportArgs;
    try {
      opts = parseArgs(args);
    } catch (e) {
      io.err(`voran-engine export: ${(e as Error).message}\nuso: voran-engine ${USAGE}\n`);
      return 2;
    }
    try {
      const page = await readEnginePage();
      const project = normalise(JSON.parse(await readFile(opts.file, 'utf8')), catalogue.normaliseSteps);
      const start = resolveLayout(project, opts.layout);
      if (opts.layout !== undefined && start === undefined) throw new ExportError(`El layout «${opts.layout}» no existe en el proyecto.`);
      const title = project.name || 'Juego';
      const html = buildGamePage(page, project, { title, start, fs: true, fps: false, auto: 0 });
      await writeFile(opts.out, html);
      io.out(JSON.stringify({ out: opts.out, bytes: Buffer.byteLength(html) }) + '\n');
      return 0;
    } catch (e) {
      const error = e instanceof NormaliseError || e instanceof ExportError ? e.message : translateError(e).t;
      io.out(JSON.stringify({ error }) + '\n');
      return 1;
    }
  },
});

// `voran-engine run FILE [--layout ID] [--ticks N] [--seed S] [--dt SECONDS] [--input FILE] [--dump NAME[,NAME…]]`:
// plays a project without a canvas at a fixed step and prints one JSON object with the state
// reached (tick, time, layout, vars, counts, hud, warnings; with --dump, the listed objects'
// instances: position, size, velocity, floor, animation, state …).

import { readFile } from 'node:fs/promises';
import { normalise, NormaliseError, translateError } from '../../src/engine/doc';
import { catalogue } from '../../src/engine/modules';
import { runHeadless, type InputStep } from '../../src/engine/runtime';
import { registerCommand } from '../registry';

const USAGE = 'run FILE [--layout ID] [--ticks N] [--seed S] [--dt SECONDS] [--input FILE] [--dump NAME[,NAME…]]';

interface RunArgs {
  file: string;
  layout?: string;
  ticks: number;
  seed?: number;
  dt: number;
  input?: string;
  dump?: string[];
}

class UsageError extends Error {}
class InputScriptError extends Error {}

function parseArgs(args: string[]): RunArgs {
  const out: RunArgs = { file: '', ticks: 60, dt: 1 / 60 };
  const value = (i: number, flag: string): string => {
    if (i >= args.length) throw new UsageError(`falta el valor de ${flag}`);
    return args[i];
  };
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (a === '--layout') out.layout = value(++i, a);
    else if (a === '--ticks') {
      const n = Number(value(++i, a));
      if (!Number.isInteger(n) || n < 0) throw new UsageError('--ticks debe ser un número entero de 0 o más');
      out.ticks = n;
    } else if (a === '--seed') {
      const n = Number(value(++i, a));
      if (!Number.isInteger(n) || n < 0 || n > 0xffffffff) throw new UsageError('--seed debe ser un entero sin signo de 32 bits');
      out.seed = n;
    } else if (a === '--dt') {
      const n = Number(value(++i, a));
      if (!(n > 0) || !Number.isFinite(n)) throw new UsageError('--dt debe ser un número de segundos mayor que 0');
      out.dt = n;
    } else if (a === '--input') out.input = value(++i, a);
    else if (a === '--dump') {
      const names = value(++i, a).split(',').map((n) => n.trim()).filter(Boolean);
      if (!names.length) throw new UsageError('--dump necesita al menos un nombre de objeto');
      out.dump = [...(out.dump ?? []), ...names];
    }
    else if (a.startsWith('--') || out.file) throw new UsageError(`argumento no reconocido: ${a}`);
    else out.file = a;
  }
  if (!out.file) throw new UsageError('falta el archivo del proyecto');
  return out;
}

const codes = (v: unknown): string[] | undefined => (Array.isArray(v) ? v.filter((c) => typeof c === 'string') : undefined);
const buttons = (v: unknown): number[] | undefined => (Array.isArray(v) ? v.filter((b) => b === 0 || b === 1 || b === 2) : undefined);

// The input script: [{"tick": n, "down": [codes], "up": [codes], "mouse": {"x","y"}, "mdown": [b], "mup": [b], "wheel": n,
// "pad": {…} or [{…}], "touch": {…} or [{…}]}].
export function parseInputScript(text: string): InputStep[] {
  const data: unknown = JSON.parse(text);
  if (!Array.isArray(data)) throw new InputScriptError('el guion de entrada debe ser una lista JSON');
  return data.map((e, i) => {
    if (!e || typeof e !== 'object' || !Number.isInteger((e as { tick?: unknown }).tick)) {
      throw new InputScriptError(`la entrada ${i + 1} del guion necesita un "tick" entero`);
    }
    if ((e as { tick: number }).tick < 0) {
      throw new InputScriptError(`la entrada ${i + 1} del guion tiene un "tick" negativo: los ticks empiezan en 0`);
    }
    const s = e as Record<string, unknown>;
    const m = s.mouse as { x?: unknown; y?: unknown } | undefined;
    return {
      tick: s.tick as number,
      down: codes(s.down),
      up: codes(s.up),
      mouse: m && Number.isFinite(Number(m.x)) && Number.isFinite(Number(m.y)) ? { x: Number(m.x), y: Number(m.y) } : undefined,
      mdown: buttons(s.mdown),
      mup: buttons(s.mup),
      dbl: s.dbl === true,
      wheel: Number.isFinite(Number(s.wheel)) ? Number(s.wheel) : undefined,
      // Game pads and touches: the modules that own them read these (see the README).
      pad: s.pad as InputStep['pad'],
      touch: s.touch as InputStep['touch'],
    };
  });
}

registerCommand({
  name: 'run',
  usage: USAGE,
  async run(args, io) {
    let opts: RunArgs;
    try {
      opts = parseArgs(args);
    } catch (e) {
      io.err(`voran-engine run: ${(e as Error).message}\nuso: voran-engine ${USAGE}\n`);
      return 2;
    }
    try {
      const project = normalise(JSON.parse(await readFile(opts.file, 'utf8')), catalogue.normaliseSteps);
      const input = opts.input ? parseInputScript(await readFile(opts.input, 'utf8')) : [];
      const result = runHeadless(project, { catalogue, layout: opts.layout, ticks: opts.ticks, seed: opts.seed, dt: opts.dt, input, dump: opts.dump });
      io.out(JSON.stringify(result) + '\n');
      return 0;
    } catch (e) {
      const error = e instanceof NormaliseError || e instanceof InputScriptError ? e.message : translateError(e).t;
      io.out(JSON.stringify({ error }) + '\n');
      return 1;
    }
  },
});

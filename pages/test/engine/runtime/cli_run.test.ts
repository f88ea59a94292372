// `voran-engine run`: arguments, the input script and the JSON it prints.
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import '../../../cli/commands/run';
import { findCommand } from '../../../cli/registry';
import { createStarterProject } from '../../../src/engine/doc/create';

let dir = '';
beforeAll(async () => {
  dir = await mkdtemp(path.join(os.tmpdir(), 'voran-run-'));
  await writeFile(path.join(dir, 'demo.vrn'), JSON.stringify(createStarterProject('Demo')));
  await writeFile(path.join(dir, 'right.json'), JSON.stringify([{ tick: 1, down: ['ArrowRight'] }, { tick: 200, up: ['ArrowRight'] }]));
  await writeFile(path.join(dir, 'bad-input.json'), JSON.stringify([{ down: ['ArrowRight'] }]));
  await writeFile(path.join(dir, 'right-from-0.json'), JSON.stringify([{ tick: 0, down: ['ArrowRight'] }]));
  await writeFile(path.join(dir, 'negative.json'), JSON.stringify([{ tick: 0, down: ['KeyA'] }, { tick: -1, up: ['KeyA'] }]));
  await writeFile(path.join(dir, 'broken.vrn'), '{"layouts": 5');
});
afterAll(() => rm(dir, { recursive: true, force: true }));

async function run(...args: string[]): Promise<{ code: number; out: string; err: string }> {
  let out = '', err = '';
  const code = await findCommand('run')!.run(args, { out: (t) => void (out += t), err: (t) => void (err += t), stdin: async () => '' });
  return { code, out, err };
}

describe('voran-engine run', () => {
  it('prints the state reached as one JSON object', async () => {
    const f = path.join(dir, 'demo.vrn');
    const idle = await run(f);
    expect(idle.code).toBe(0);
    expect(JSON.parse(idle.out)).toEqual({ tick: 60, time: 1, layout: 'Layout 1', vars: { score: 0 }, counts: { Jugador: 1, Meta: 1, Marcador: 1 }, hud: [], warnings: [],
      camera: { x: 960, y: 540, zoom: 1, rotation: 0 } });
    const moved = JSON.parse((await run(f, '--ticks', '240', '--input', path.join(dir, 'right.json'), '--seed', '3', '--layout', 'Layout 1')).out);
    expect(moved.vars).toEqual({ score: 1 });
    expect(moved.counts).toEqual({ Jugador: 1, Marcador: 1 });
    expect(moved.hud).toEqual(['¡Llegaste a la Meta!']);
    // A key pressed at tick 0 is held from the first tick on.
    const fromZero = JSON.parse((await run(f, '--ticks', '240', '--input', path.join(dir, 'right-from-0.json'), '--seed', '3')).out);
    expect(fromZero.vars).toEqual({ score: 1 });
    const slow = JSON.parse((await run(f, '--ticks', '10', '--dt', '0.5')).out);
    expect(slow.time).toBe(1); // steps are clamped to 0.1 s like the frame loop
  });

  it('adds the instances of the objects named by --dump', async () => {
    const out = JSON.parse((await run(path.join(dir, 'demo.vrn'), '--ticks', '2', '--dump', 'Jugador,Nadie', '--dump', 'Meta')).out);
    expect(Object.keys(out.instances)).toEqual(['Jugador', 'Nadie', 'Meta']);
    expect(out.instances.Jugador).toHaveLength(1);
    expect(Object.keys(out.instances.Jugador[0])).toEqual(expect.arrayContaining(['x', 'y', 'w', 'h', 'anim']));
    expect(out.instances.Nadie).toEqual([]);
    expect((await run(path.join(dir, 'demo.vrn'), '--dump', ',')).code).toBe(2);
  });

  it.each([
    [['--ticks', '-1', 'x.vrn'], '--ticks debe ser un número entero de 0 o más'],
    [['x.vrn', '--seed', '99999999999'], '--seed debe ser un entero sin signo de 32 bits'],
    [['x.vrn', '--dt', '0'], '--dt debe ser un número de segundos mayor que 0'],
    [['x.vrn', '--frobnicate'], 'argumento no reconocido: --frobnicate'],
    [[], 'falta el archivo del proyecto'],
    [['x.vrn', '--layout'], 'falta el valor de --layout'],
  ])('refuses bad arguments %j with exit status 2', async (args, message) => {
    const r = await run(...args);
    expect(r.code).toBe(2);
    expect(r.err).toContain(message);
    expect(r.out).toBe('');
  });

  it('answers unreadable projects and input scripts with an error object and exit status 1', async () => {
    const cases: [string[], string][] = [
      [[path.join(dir, 'missing.vrn')], 'No se encontró el archivo. Puede que lo hayan movido, renombrado o borrado.'],
      [[path.join(dir, 'broken.vrn')], 'El archivo está dañado o no es un proyecto de VORAN. Prueba con una copia de seguridad.'],
      [[path.join(dir, 'demo.vrn'), '--input', path.join(dir, 'bad-input.json')], 'la entrada 1 del guion necesita un "tick" entero'],
      [[path.join(dir, 'demo.vrn'), '--input', path.join(dir, 'negative.json')], 'la entrada 2 del guion tiene un "tick" negativo: los ticks empiezan en 0'],
    ];
    for (const [args, error] of cases) {
      const r = await run(...args);
      expect(r.code).toBe(1);
      expect(JSON.parse(r.out)).toEqual({ error });
    }
  });
});

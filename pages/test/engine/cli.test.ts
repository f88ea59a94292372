// Runs the real command line: bin/voran-engine (which rebuilds its bundle when stale).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { TOO_DEEP_DOCUMENT } from '../../src/engine/doc';

const bin = path.resolve(__dirname, '../../../bin/voran-engine');
const tmp = mkdtempSync(path.join(tmpdir(), 'voran-engine-'));
afterAll(() => rmSync(tmp, { recursive: true, force: true }));

// Asynchronous on purpose: a synchronous child blocks the test worker, and on a busy machine the
// worker then misses the runner's own 60-second heartbeat and the whole run fails.
const run = (args: string[], input?: string) =>
  new Promise<{ status: number | null; out: string; err: string }>((resolve, reject) => {
    const child = spawn(bin, args, { env: { ...process.env, HOME: tmp, TMPDIR: tmp }, timeout: 120_000 });
    let out = '';
    let err = '';
    child.stdout.setEncoding('utf8').on('data', (d: string) => (out += d));
    child.stderr.setEncoding('utf8').on('data', (d: string) => (err += d));
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, out, err }));
    child.stdin.on('error', () => {});
    child.stdin.end(input ?? '');
  });

// Each case starts several Node processes, and the first may rebuild the bundle: on a machine
// busy with other builds that takes longer than the suite's usual minute.
describe('voran-engine', { timeout: 240_000 }, () => {
  it('evaluates, reports errors with ranges, creates and normalises projects', async () => {
    expect(await run(['eval', '2 + 3 * 4 ^ 2'])).toMatchObject({ status: 0, out: '{"value":50}\n' });
    expect(await run(['eval', '"Puntos: " & 5'])).toMatchObject({ status: 0, out: '{"value":"Puntos: 5"}\n' });
    expect(JSON.parse((await run(['eval', "'a' 'b'"])).out)).toEqual({
      error: "Sobra «'b'» (¿falta un operador como + - * / entre valores?)",
      at: [4, 7],
    });
    expect((await run(['eval', 'Jugador.X'])).status).toBe(0);

    const starter = await run(['new', '--starter', 'Demo']);
    expect(starter.status).toBe(0);
    const doc = JSON.parse(starter.out);
    expect(doc.name).toBe('Demo');
    expect(doc.layouts[0].objects.map((o: { name: string }) => o.name)).toEqual(['Jugador', 'Meta', 'Marcador']);
    expect(JSON.parse((await run(['new', 'Vacío'])).out).layouts[0].objects).toEqual([]);

    const file = path.join(tmp, 'juego.vrn');
    writeFileSync(file, JSON.stringify({ ...doc, _guest: true, next: 1 }));
    const normal = await run(['normalize', file]);
    expect(normal.status).toBe(0);
    expect(normal.out).not.toContain('"_guest"');
    expect(JSON.parse(normal.out).next).toBe(doc.next);
    expect(JSON.parse((await run(['normalize', '-'], starter.out)).out).pid).toBe(doc.pid);

    expect(await run(['normalize', '-'], '{"layouts": []}')).toMatchObject({ status: 1, out: '{"error":"el archivo no contiene layouts válidos"}\n' });
    expect(await run(['normalize', '-'], '{nope')).toMatchObject({ status: 1 });
    expect(JSON.parse((await run(['normalize', '-'], '{nope')).out).error).toMatch(/^El archivo está dañado/);
    expect((await run(['normalize', path.join(tmp, 'no-existe.vrn')])).status).toBe(1);
    expect((await run([])).status).toBe(2);
  });

  it('answers a document nested 10,000 levels deep with the nesting sentence, not the endless-loop one', async () => {
    const deep = path.join(tmp, 'hondo.vrn');
    writeFileSync(deep, `{"layouts":[{"objects":[{"id":1,"deep":${'{"a":'.repeat(10_000)}{}${'}'.repeat(10_000)}}]}]}`);
    expect(await run(['normalize', deep])).toMatchObject({ status: 1, out: JSON.stringify({ error: TOO_DEEP_DOCUMENT }) + '\n' });
  });
});

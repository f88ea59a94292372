// `voran-engine export` through the real command line (bin/voran-engine rebuilds its bundle and the
// Engine page when stale).
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';

const bin = path.resolve(__dirname, '../../../bin/voran-engine');
const tmp = mkdtempSync(path.join(tmpdir(), 'voran-export-'));
afterAll(() => rmSync(tmp, { recursive: true, force: true }));

const run = (args: string[], env: Record<string, string> = {}) =>
  new Promise<{ status: number | null; out: string; err: string }>((resolve, reject) => {
    const child = spawn(bin, args, { env: { ...process.env, HOME: tmp, TMPDIR: tmp, ...env }, timeout: 120_000 });
    let out = '';
    let err = '';
    child.stdout.setEncoding('utf8').on('data', (d: string) => (out += d));
    child.stderr.setEncoding('utf8').on('data', (d: string) => (err += d));
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, out, err }));
    child.stdin.end();
  });

describe('voran-engine export', () => {
  it('writes a game page without the editor, and says clearly what is wrong otherwise', async () => {
    const starter = await run(['new', '--starter', 'Mi </script> juego']);
    const file = path.join(tmp, 'juego.vrn');
    writeFileSync(file, starter.out);
    const game = path.join(tmp, 'juego.html');

    const ok = await run(['export', file, '--out', game, '--layout', 'Layout 1']);
    expect(ok.status).toBe(0);
    const html = readFileSync(game, 'utf8');
    expect(JSON.parse(ok.out)).toEqual({ out: game, bytes: Buffer.byteLength(html) });
    expect(html).toContain('<script id="vyn-game" type="application/json">');
    expect(html).toContain('<title>Mi &lt;/script&gt; juego</title>');
    expect(html).not.toMatch(/@ED:|id="editor"|id="vupd"/);

    const cases: [string[], Record<string, string>, number, RegExp][] = [
      [['export', file, '--out', path.join(tmp, 'a.html'), '--layout', '999'], {}, 1, /El layout «999» no existe/],
      [['export', path.join(tmp, 'no.vrn'), '--out', path.join(tmp, 'b.html')], {}, 1, /error/],
      [['export', file, '--out', path.join(tmp, 'c.html')], { VORAN_ENGINE_PAGE: path.join(tmp, 'falta.html') }, 1, /No se encontró la página del Engine construida/],
      [['export', file], {}, 2, /falta --out/],
    ];
    for (const [args, env, status, text] of cases) {
      const r = await run(args, env);
      expect(r.status, args.join(' ')).toBe(status);
      expect(r.out + r.err).toMatch(text);
    }
    for (const f of ['a.html', 'b.html', 'c.html']) expect(existsSync(path.join(tmp, f))).toBe(false);
  });
});

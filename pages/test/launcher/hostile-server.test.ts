// Update servers that do not play along: answers that stall after the headers, latest.json bodies
// without end, package downloads that stop half-way. Each must end in bounded time and memory
// and leave the checker free for the next sweep.
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { UpdateChecker, type CheckerDeps } from '../../src/launcher/update/checker';
import { fetchLatest } from '../../src/launcher/update/envelope';
import { importTrustedKeys } from '../../src/launcher/update/keys';
import type { Product } from '../../src/launcher/update/status';
import { envelope, gzip, manifestFor, newSigner, page, tar } from './fixtures';

const signer = newSigner();
// Short enough for a quick test, long enough that an ordinary answer on a busy machine makes it.
const SHORT = 2000;

// One loopback server whose answer per path is set by each test.
type Handler = (req: http.IncomingMessage, res: http.ServerResponse) => void;
const routes = new Map<string, Handler>();
const open = new Set<http.ServerResponse>();
let base = '';
let server: http.Server;
let sent = 0;

beforeAll(async () => {
  server = http.createServer((req, res) => {
    open.add(res);
    res.on('close', () => open.delete(res));
    const route = routes.get(req.url ?? '');
    if (route) route(req, res);
    else res.writeHead(404).end();
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(async () => {
  server.closeAllConnections();
  await new Promise((r) => server.close(r));
});

const stallAfterHeaders: Handler = (_req, res) => {
  res.writeHead(200, { 'content-type': 'application/json' });
  res.flushHeaders();
};

// Writes 64 KiB chunks for as long as the client keeps reading.
const endless: Handler = (_req, res) => {
  res.writeHead(200, { 'content-type': 'application/json' });
  const chunk = Buffer.alloc(65_536, 0x20);
  const pump = () => {
    while (!res.destroyed) {
      sent += chunk.length;
      if (!res.write(chunk)) return void res.once('drain', pump);
    }
  };
  pump();
};

const latestCtx = (timeoutMs: number) => ({
  base, productId: 'engine', launcherVersion: '0.0.1', storedSeq: 0, now: () => Date.now(),
  keys: () => importTrustedKeys(signer.publicPem), fetch, timeoutMs,
});

describe('latest.json from a hostile server', { timeout: 20_000 }, () => {
  it('gives up on an answer that stalls after its headers, and drops the connection', async () => {
    routes.set('/stable/engine/latest.json', stallAfterHeaders);
    const t0 = Date.now();
    await expect(fetchLatest(latestCtx(SHORT))).rejects.toThrow('El servidor de actualizaciones no respondió a tiempo');
    expect(Date.now() - t0).toBeLessThan(SHORT + 5000);
    await expect.poll(() => open.size).toBe(0);
  });

  it('stops reading a body that never ends, and one announced too large', async () => {
    routes.set('/stable/engine/latest.json', endless);
    sent = 0;
    await expect(fetchLatest(latestCtx(10_000))).rejects.toThrow('Respuesta de actualizaciones no válida');
    await expect.poll(() => open.size).toBe(0);
    expect(sent).toBeLessThan(16 * 1024 * 1024);

    routes.set('/stable/engine/latest.json', (_req, res) => {
      res.writeHead(200, { 'content-length': String(2 ** 31) });
      res.write('{');
    });
    await expect(fetchLatest(latestCtx(10_000))).rejects.toThrow('Respuesta de actualizaciones no válida');
  });

  it('still reads a signed envelope of ordinary size', async () => {
    const pkg = gzip(tar([{ name: 'Voran_Engine.html', data: page('1.1.0') }]));
    const body = JSON.stringify(envelope(signer, JSON.stringify(manifestFor('engine', '1.1.0', pkg, { notes: 'n'.repeat(20_000) }))));
    routes.set('/stable/engine/latest.json', (_req, res) => res.writeHead(200).end(body));
    await expect(fetchLatest(latestCtx(10_000))).resolves.toMatchObject({ version: '1.1.0' });
  });
});

describe('the checker against a stalling server', { timeout: 20_000 }, () => {
  const products: Product[] = [
    { id: 'engine', name: 'VORAN Engine', desc: '', version: '1.0.0', running: false, error: null },
    { id: 'mobile', name: 'VORAN Mobile', desc: '', version: '1.0.0', running: false, error: null },
  ];
  const failures: string[] = [];
  const deps: CheckerDeps = {
    invoke: async (command) => (command === 'list_products' ? structuredClone(products) : null),
    fetch,
    now: () => Date.now(),
    sleep: async () => {},
    storage: { get: (k) => (k === 'vl_upd_url' ? base : null), set() {}, remove() {} },
    screen: {
      open() {}, step() {}, progress() {}, allDone() {},
      success: async () => {},
      failure: async (text) => void failures.push(text),
    },
    showSummary() {},
    redraw: async () => {},
    glow() {},
    timeouts: { latestMs: SHORT, stallMs: SHORT },
  };

  it('marks the stalled product offline, checks the other, and lets the next sweep run', async () => {
    routes.set('/stable/engine/latest.json', stallAfterHeaders);
    routes.delete('/stable/mobile/latest.json');
    const checker = new UpdateChecker(deps);
    checker.pubkey = signer.publicPem;
    await checker.checkAll();
    expect(checker.U.engine.st).toBe('offline');
    expect(checker.U.mobile.st).toBe('ok');
    expect(checker.chkBusy).toBe(false);

    routes.delete('/stable/engine/latest.json');
    await checker.checkAll();
    expect(checker.U.engine.st).toBe('ok');
  });

  it('ends a package download that stops half-way and frees the Update Screen', async () => {
    const pkg = gzip(tar([{ name: 'Voran_Engine.html', data: page('1.1.0', 300_000) }]));
    const body = JSON.stringify(envelope(signer, JSON.stringify(manifestFor('engine', '1.1.0', pkg))));
    routes.set('/stable/engine/latest.json', (_req, res) => res.writeHead(200).end(body));
    routes.set('/stable/engine/1.1.0/engine-1.1.0.tar.gz', (_req, res) => {
      res.writeHead(200, { 'content-length': String(pkg.length) });
      res.write(pkg.subarray(0, pkg.length >> 1));
    });
    const checker = new UpdateChecker(deps);
    checker.pubkey = signer.publicPem;
    await checker.checkAll();
    expect(failures).toEqual(['La descarga se detuvo: el servidor dejó de enviar datos. Tu versión actual sigue funcionando.']);
    expect(checker.upBusy).toBe(false);
    expect(checker.chkBusy).toBe(false);
    await expect.poll(() => open.size).toBe(0);
  });
});

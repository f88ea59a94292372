// A static update server on loopback for browser tests: serves a folder, allows the launcher
// page's cross-origin GET requests, and lets a test replace or slow down single paths.
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

export async function startUpdateServer(root) {
  const overrides = new Map(); // url path -> async (req, res) => void
  const delays = new Map(); // url path -> ms before the answer starts
  const requests = [];
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://x');
    requests.push(url.pathname);
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.setHeader('Cache-Control', 'no-store');
    const wait = delays.get(url.pathname);
    if (wait) await new Promise((r) => setTimeout(r, wait));
    const override = overrides.get(url.pathname);
    if (override) return override(req, res);
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(root)) return res.writeHead(403).end();
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': file.endsWith('.json') ? 'application/json' : 'application/gzip' });
      res.end(body);
    } catch {
      res.writeHead(404).end('not found');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    root,
    requests,
    override: (p, handler) => overrides.set(p, handler),
    delay: (p, ms) => delays.set(p, ms),
    clear: () => {
      overrides.clear();
      delays.clear();
    },
    close: () => new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(resolve);
    }),
  };
}

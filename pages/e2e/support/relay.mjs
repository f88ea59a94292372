// A real voran-relay on a free loopback port for browser tests, with its own data folder; stopped
// and removed by `stop()`.
import { spawn, execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { buildDir } from './browser.mjs';

export const relayBinary = () => path.join(buildDir(), 'tools', 'relay', 'voran-relay');

async function freePort() {
  const server = net.createServer();
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

function spawnRelay(port, dir) {
  const child = spawn(relayBinary(), ['--port', String(port), '--data', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  child.stderr.on('data', (b) => (err += b));
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`voran-relay did not start: ${err}`)), 10_000);
    child.stdout.on('data', (b) => {
      out += b;
      if (out.includes('ready')) {
        clearTimeout(timer);
        resolve(child);
      }
    });
    child.on('exit', (code) => reject(new Error(`voran-relay exited ${code}: ${err}`)));
  });
}

async function ended(child, signal) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill(signal);
  await new Promise((r) => child.once('exit', r));
}

export async function startRelay({ data } = {}) {
  const dir = data ?? (await mkdtemp(path.join(os.tmpdir(), 'voran-relay-e2e-')));
  const port = await freePort();
  let child = await spawnRelay(port, dir);
  return {
    port,
    url: `ws://127.0.0.1:${port}`,
    data: dir,
    /** Runs `voran-relay rooms …` on this relay's folder; answers the parsed JSON. */
    async rooms(...args) {
      const { stdout } = await promisify(execFile)(relayBinary(), ['rooms', ...args, '--data', dir]);
      return JSON.parse(stdout);
    },
    /** The relay dies at once (SIGKILL): no goodbye reaches anyone. */
    kill: () => ended(child, 'SIGKILL'),
    /** Starts the relay again on the same port and data folder. */
    async restart() {
      await ended(child, 'SIGKILL');
      child = await spawnRelay(port, dir);
    },
    async stop({ keep = false } = {}) {
      await ended(child, 'SIGTERM');
      if (!keep && !data) await rm(dir, { recursive: true, force: true });
    },
  };
}

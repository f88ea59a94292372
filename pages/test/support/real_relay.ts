// A real voran-relay for Node tests: started on a free loopback port with a temporary data folder,
// stopped and removed afterwards. The binary comes from the build folder (VORAN_BUILD_DIR or
// ../build), which the test command builds first.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const relayBinary = path.join(process.env.VORAN_BUILD_DIR ?? path.resolve(__dirname, '../../../build'), 'tools/relay/voran-relay');
export const relayBuilt = existsSync(relayBinary);

async function freePort(): Promise<number> {
  const server = net.createServer();
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address() as net.AddressInfo;
  await new Promise<void>((r) => server.close(() => r()));
  return port;
}

export interface RealRelay {
  url: string;
  data: string;
  /** `voran-relay rooms …` on this relay's data folder; the parsed JSON it prints. */
  rooms(...args: string[]): unknown;
  stop(): Promise<void>;
}

export async function startRelay(): Promise<RealRelay> {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'voran-relay-unit-'));
  const port = await freePort();
  const child: ChildProcess = spawn(relayBinary, ['--port', String(port), '--data', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
  await new Promise<void>((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('voran-relay did not print ready')), 45_000);
    child.stdout!.on('data', (b) => {
      out += String(b);
      if (out.includes('ready')) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.once('exit', (code) => reject(new Error(`voran-relay exited with ${code}`)));
  });
  return {
    url: `ws://127.0.0.1:${port}`,
    data: dir,
    rooms: (...args: string[]) => JSON.parse(execFileSync(relayBinary, ['rooms', ...args, '--data', dir], { encoding: 'utf8' })) as unknown,
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await new Promise((r) => child.once('exit', r));
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

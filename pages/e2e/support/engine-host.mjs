// Runs voran-testhost with the Engine server on a free loopback port, in a temporary home, with
// scripted answers for the native open/save dialogs (one path per line, appended as a test goes).
import { spawn } from 'node:child_process';
import { appendFile, mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { buildDir } from './browser.mjs';

async function freePort() {
  const server = net.createServer();
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

export async function startEngineHost() {
  const home = await mkdtemp(path.join(os.tmpdir(), 'voran-e2e-engine-'));
  const data = path.join(home, 'data');
  const projects = path.join(home, 'proyectos');
  await mkdir(projects, { recursive: true });
  const answers = path.join(home, 'answers.txt');
  await writeFile(answers, '');
  const port = await freePort();
  const args = ['--data', data, '--engine-port', String(port), '--mobile-port', '0', '--dialog-answers', answers];
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'share'), XDG_CONFIG_HOME: path.join(home, 'config') };
  const child = spawn(path.join(buildDir(), 'tools', 'testhost', 'voran-testhost'), args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('ready')) resolve();
    });
    child.on('exit', (code) => reject(new Error(`voran-testhost ended (${code}): ${err}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    home,
    projects,
    /** The next native dialog picks this path ('' cancels it). */
    answer: (p) => appendFile(answers, `${p}\n`),
    async stop() {
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r() : child.on('exit', r)));
      await rm(home, { recursive: true, force: true });
    },
  };
}

// Runs voran-testhost with the launcher page on loopback, in a temporary home, for browser tests.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { buildDir } from './browser.mjs';

export async function startLauncherHost({ pubkey, mobilePort = 0 } = {}) {
  const home = await mkdtemp(path.join(os.tmpdir(), 'voran-e2e-'));
  const data = path.join(home, 'data');
  const args = ['--data', data, '--engine-port', '0', '--mobile-port', String(mobilePort), '--launcher-port', '0', '--test-windows'];
  if (pubkey !== undefined) args.push('--pubkey', pubkey);
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'share'), XDG_CONFIG_HOME: path.join(home, 'config') };
  const child = spawn(path.join(buildDir(), 'tools', 'testhost', 'voran-testhost'), args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      const m = /launcher (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m && out.includes('ready')) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`voran-testhost ended (${code}): ${err}`)));
  });
  const products = path.join(data, 'products');
  return {
    url,
    data,
    products,
    async state() {
      return JSON.parse(await readFile(path.join(products, 'state.json'), 'utf8'));
    },
    async scripts(label) {
      return (await fetch(new URL(`__test/scripts/${label}`, url))).json();
    },
    async windowUrl(label) {
      return (await fetch(new URL(`__test/url/${label}`, url))).json();
    },
    async close(label) {
      await fetch(new URL(`__test/close/${label}`, url), { method: 'POST' });
    },
    async stop() {
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r() : child.on('exit', r)));
      await rm(home, { recursive: true, force: true });
    },
  };
}

// Evaluates in `page` every script the launcher evaluated in the in-memory window `label`,
// the way the desktop's web view would. Answers a function that stops the relay.
export function relayScripts(host, label, page) {
  let seen = 0;
  let stopped = false;
  const loop = async () => {
    while (!stopped) {
      try {
        const scripts = await host.scripts(label);
        for (; seen < scripts.length; seen++) await page.evaluate((s) => (0, eval)(s), scripts[seen]);
      } catch {
        /* page navigating or host stopping */
      }
      await new Promise((r) => setTimeout(r, 150));
    }
  };
  void loop();
  return () => { stopped = true; };
}

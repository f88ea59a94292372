// Measures the launcher page's package verification in Chromium against native tools, same run.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import http from 'node:http';
import { mkdtemp, readFile, rm, writeFile, mkdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { launchBrowser } from '../../pages/e2e/support/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pagesDir = path.resolve(here, '..', '..', 'pages');
const { build } = createRequire(path.join(pagesDir, 'package.json'))('esbuild');
const RUNS = Number(process.env.RUNS || 3);
const LIMIT = 67_108_864;

function tarOf(name, data) {
  const h = Buffer.alloc(512);
  h.write(name, 0, 100, 'utf8');
  h.write(data.length.toString(8).padStart(11, '0'), 124, 12, 'ascii');
  h.write('0000644\0', 100, 8, 'ascii');
  h.write('0000000\0', 108, 8, 'ascii');
  h.write('0000000\0', 116, 8, 'ascii');
  h.write('00000000000\0', 136, 12, 'ascii');
  h.write('0', 156, 1, 'ascii');
  h.write('ustar\u000000', 257, 8, 'binary');
  // GNU tar insists on a correct header checksum (its own field counted as spaces).
  h.fill(' ', 148, 156);
  const sum = h.reduce((a, b) => a + b, 0);
  h.write(sum.toString(8).padStart(6, '0') + '\0 ', 148, 8, 'ascii');
  return Buffer.concat([h, data, Buffer.alloc((512 - (data.length % 512)) % 512), Buffer.alloc(1024)]);
}

// The largest package that can be installed: an entry page just under the 64 MiB the native side
// takes, made of random bytes (incompressible, like embedded media) and random Base64 text (which
// compresses to about 3/4), mixed so that the package lands just under its own 64 MiB limit.
function makePackage() {
  const head = Buffer.from("<!doctype html><html><head><script>window.VVER='9.9.9';</script></head><body>");
  const tail = Buffer.from('</body></html>');
  const pageBytes = LIMIT - 4096;
  let raw = 0.97;
  for (;;) {
    const rawBytes = Math.floor((pageBytes - head.length - tail.length) * raw);
    const textBytes = pageBytes - head.length - tail.length - rawBytes;
    const text = Buffer.from(randomBytes(Math.ceil(textBytes * 0.75) + 3).toString('base64').slice(0, textBytes));
    const page = Buffer.concat([head, randomBytes(rawBytes), text, tail]);
    const pkg = gzipSync(tarOf('Voran_Engine.html', page), { level: 6 });
    if (pkg.length <= LIMIT) return { pkg, pageBytes: page.length };
    raw -= 0.01;
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function timeNative(file, work) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const out = path.join(work, `x${i}`);
    execFileSync('mkdir', ['-p', out]);
    const t0 = process.hrtime.bigint();
    execFileSync('sh', ['-c', `sha256sum "${file}" >/dev/null && gzip -dc "${file}" | tar -x -C "${out}"`]);
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    execFileSync('rm', ['-rf', out]);
  }
  return median(times);
}

async function timeBrowser(pkg, sha) {
  const bundle = await build({
    stdin: {
      contents: `import { verifyPackage, sha256Hex, extractEntry } from './src/launcher/update/package';
        const timed = async (work) => { const t0 = performance.now(); await work(); return performance.now() - t0; };
        window.benchVerify = async (expect) => {
          const bytes = new Uint8Array(await (await fetch('/pkg')).arrayBuffer());
          // The two halves alone first, then the whole check that runs them side by side.
          const digest = await timed(() => sha256Hex(bytes));
          const extract = await timed(() => extractEntry(bytes, expect.productId));
          const ms = await timed(() => verifyPackage(bytes, expect));
          return { ms, digest, extract };
        };`,
      resolveDir: pagesDir, loader: 'ts',
    },
    bundle: true, write: false, format: 'iife', target: ['chrome110'],
  });
  const script = bundle.outputFiles[0].text;
  const server = http.createServer((req, res) => {
    if (req.url === '/pkg') return res.writeHead(200, { 'content-type': 'application/gzip' }).end(pkg);
    res.writeHead(200, { 'content-type': 'text/html' }).end(`<!doctype html><script>${script}</script>`);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const expect = { productId: 'engine', version: '9.9.9', size: pkg.length, sha256: sha };
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await page.evaluate((e) => window.benchVerify(e), expect));
    const of = (key) => median(runs.map((r) => r[key]));
    return { ms: of('ms'), digest: of('digest'), extract: of('extract') };
  } finally {
    await browser.close();
    server.close();
  }
}

const work = await mkdtemp(path.join(os.tmpdir(), 'voran-bench-verify-'));
try {
  const { pkg, pageBytes } = makePackage();
  const file = path.join(work, 'engine-9.9.9.tar.gz');
  await writeFile(file, pkg);
  const sha = execFileSync('sha256sum', [file]).toString().split(' ')[0];
  const mib = (n) => (n / 1048576).toFixed(2);
  console.log(`package: ${mib(pkg.length)} MiB gzip, page ${mib(pageBytes)} MiB (${RUNS} runs each, median)`);
  const native = timeNative(file, work);
  const page = await timeBrowser(pkg, sha);
  console.log(`native  sha256sum + gzip -dc | tar -x : ${native.toFixed(0)} ms`);
  console.log(`page    verify + extract (Chromium)    : ${page.ms.toFixed(0)} ms`);
  console.log(`  of which alone: SHA-256 ${page.digest.toFixed(0)} ms, gunzip + tar walk ${page.extract.toFixed(0)} ms`);
  console.log(`ratio   page / native                  : ${(page.ms / native).toFixed(2)}`);
} finally {
  await rm(work, { recursive: true, force: true });
}

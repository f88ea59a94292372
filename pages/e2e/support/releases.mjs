// Release fixtures for browser tests: a signing key made for the run, releases published with
// voran-publish, and hand-made envelopes and packages for the refusal cases.
import { execFile } from 'node:child_process';
import { createHash, generateKeyPairSync, sign } from 'node:crypto';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { gzipSync } from 'node:zlib';
import { buildDir } from './browser.mjs';

const run = promisify(execFile);
export const ENTRY = { engine: 'Voran_Engine.html', mobile: 'Voran_Mobile.html' };

export async function makeSigningKey(dir) {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const pub = path.join(dir, 'public.pem');
  const priv = path.join(dir, 'private.pem');
  await writeFile(pub, publicKey.export({ type: 'spki', format: 'pem' }));
  await writeFile(priv, privateKey.export({ type: 'pkcs8', format: 'pem' }), { mode: 0o600 });
  return { pub, priv, privateKey };
}

// A product page of about `size` bytes that declares its version the way the launcher checks it.
export function productPage(version, size = 4096, decl = `window.VVER='${version}'`) {
  const head = `<!doctype html><html lang="es"><head><meta charset="utf-8"><script>${decl};window.VBUILD='2026.12.01';</script><title>page ${version}</title></head><body><h1>v${version}</h1>`;
  return head + ' '.repeat(Math.max(0, size - head.length - 14)) + '</body></html>';
}

const inFuture = () => new Date(Date.now() + 7 * 86_400_000).toISOString();

// Publishes a release with the real publisher.
export async function publish(key, outDir, id, version, { seq = 1, notes, minLauncher, page } = {}) {
  const pageFile = path.join(outDir, `..`, `${id}-${version}.html`);
  await writeFile(pageFile, page ?? productPage(version));
  const args = ['--product', id, '--version', version, '--page', pageFile, '--seq', String(seq),
    '--expires', inFuture(), '--key', key.priv, '--out', outDir];
  if (notes) args.push('--notes', notes);
  if (minLauncher) args.push('--min-launcher', minLauncher);
  await run(path.join(buildDir(), 'tools', 'publish', 'voran-publish'), args);
}

// One-entry tar archive (header name/size fields, data, two zero blocks).
export function tarOf(entries) {
  const blocks = [];
  for (const { name, data, sizeField } of entries) {
    const body = Buffer.from(data);
    const h = Buffer.alloc(512);
    h.write(name, 0, 100, 'utf8');
    h.write(sizeField ?? body.length.toString(8).padStart(11, '0'), 124, 12, 'ascii');
    h.write('ustar\u000000', 257, 8, 'binary');
    blocks.push(h, body, Buffer.alloc((512 - (body.length % 512)) % 512));
  }
  blocks.push(Buffer.alloc(1024));
  return Buffer.concat(blocks);
}

// Writes latest.json and the package exactly as given, signing the manifest text with the key.
export async function publishRaw(key, outDir, id, version, pkg, { manifest = {}, manifestText, sigKey } = {}) {
  const M = {
    format: 1, product: id, channel: 'stable', version, seq: 1, file: `${id}-${version}.tar.gz`,
    sha256: createHash('sha256').update(pkg).digest('hex'), size: pkg.length, expires: inFuture(), ...manifest,
  };
  const text = manifestText ?? JSON.stringify(M);
  const sig = sign(null, Buffer.from(text, 'utf8'), sigKey ?? key.privateKey).toString('base64');
  const dir = path.join(outDir, 'stable', id);
  await mkdir(path.join(dir, version), { recursive: true });
  await writeFile(path.join(dir, version, `${id}-${version}.tar.gz`), pkg);
  await writeFile(path.join(dir, 'latest.json'), JSON.stringify({ manifest: text, sig }));
}

export const gzip = (buf) => gzipSync(buf);

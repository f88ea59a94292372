// voran-publish: the files it writes are what launchers read, and it refuses what they would refuse.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createHash, createPublicKey, verify } from 'node:crypto';
import { mkdir, mkdtemp, readFile, readdir, rm, stat, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { buildDir, repoRoot } from './support/browser.mjs';
import { makeSigningKey, productPage } from './support/releases.mjs';

const run = promisify(execFile);
const publisher = () => path.join(buildDir(), 'tools', 'publish', 'voran-publish');

async function workspace(t) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'voran-publish-'));
  t.after(() => rm(dir, { recursive: true, force: true }));
  return { dir, key: await makeSigningKey(dir), out: path.join(dir, 'site') };
}

// Notes given as printf escapes reach the publisher as raw bytes (node would re-encode a string).
function publishWith(argv, notesBytes) {
  if (notesBytes === undefined) return run(publisher(), argv);
  return run('sh', ['-c', 'exec "$@" --notes "$(printf "$VORAN_NOTES")"', 'sh', publisher(), ...argv],
    { env: { ...process.env, VORAN_NOTES: notesBytes } });
}

function args(ws, page, version, extra = []) {
  return ['--product', 'mobile', '--version', version, '--page', page, '--seq', '3',
    '--expires', '2030-01-01T00:00:00Z', '--key', ws.key.priv, '--out', ws.out, ...extra];
}

test('publishes a signed envelope and a one-entry ustar package', async (t) => {
  const ws = await workspace(t);
  const page = path.join(ws.dir, 'p.html');
  await writeFile(page, productPage('1.4.0'));
  await run(publisher(), args(ws, page, '1.4.0', ['--notes', 'Uno | Dos', '--min-launcher', '0.0.1']));
  const env = JSON.parse(await readFile(path.join(ws.out, 'stable/mobile/latest.json'), 'utf8'));
  const pub = createPublicKey(await readFile(ws.key.pub));
  assert.ok(verify(null, Buffer.from(env.manifest, 'utf8'), pub, Buffer.from(env.sig, 'base64')));
  const pkgPath = path.join(ws.out, 'stable/mobile/1.4.0/mobile-1.4.0.tar.gz');
  const pkg = await readFile(pkgPath);
  assert.deepEqual(JSON.parse(env.manifest), {
    format: 1, product: 'mobile', channel: 'stable', version: '1.4.0', seq: 3, file: 'mobile-1.4.0.tar.gz',
    sha256: createHash('sha256').update(pkg).digest('hex'), size: pkg.length, expires: '2030-01-01T00:00:00Z',
    min_launcher: '0.0.1', notes: 'Uno | Dos',
  });
  // GNU tar reads it too: one regular file at the root, byte for byte the page.
  const { stdout: list } = await run('tar', ['-tzf', pkgPath]);
  assert.equal(list, 'Voran_Mobile.html\n');
  const { stdout: content } = await run('tar', ['-xzOf', pkgPath, 'Voran_Mobile.html'], { maxBuffer: 1 << 24 });
  assert.equal(content, productPage('1.4.0'));
});

test('refuses releases that launchers would refuse, writing nothing', async (t) => {
  const ws = await workspace(t);
  const cases = [
    ['1.4', productPage('1.4'), /is not X\.Y\.Z/],
    ['1.4.0', productPage('1.4.0', 4096, 'window.VVER="1.4.0"'), /does not declare window\.VVER='1\.4\.0'/],
    ['1.4.0', productPage('1.4.1'), /does not declare/],
    ['1.4.0', productPage('1.4.0', 1000), /shorter than 1024 bytes/],
    ['1.4.0', 'hola' + productPage('1.4.0'), /does not begin with <!doctype html/],
    // Compresses to almost nothing, but no launcher stores a page over 64 MiB.
    ['1.4.0', productPage('1.4.0', 67_108_865), /page is larger than 64 MiB/],
    // A lone 0xFF byte: not UTF-8, so it cannot go into the manifest's JSON text.
    ['1.4.0', productPage('1.4.0'), /--notes must be UTF-8/, '\\377'],
  ];
  for (const [version, html, message, notesBytes] of cases) {
    const page = path.join(ws.dir, 'bad.html');
    await writeFile(page, html);
    await assert.rejects(publishWith(args(ws, page, version), notesBytes), (e) => message.test(e.stderr));
  }
  await assert.rejects(stat(ws.out));
});

test('refuses a package over 64 MiB', async (t) => {
  const ws = await workspace(t);
  const page = path.join(ws.dir, 'big.html');
  // Random text barely compresses, so this page cannot fit in 64 MiB of gzip.
  const { randomBytes } = await import('node:crypto');
  await writeFile(page, productPage('1.4.0', 100) + randomBytes(66 * 1024 * 1024).toString('base64'));
  await assert.rejects(run(publisher(), args(ws, page, '1.4.0')), (e) => /larger than 64 MiB/.test(e.stderr));
  await assert.rejects(stat(ws.out));
});

test('a write that fails when the file is closed is reported, and no package is left behind', async (t) => {
  const ws = await workspace(t);
  const page = path.join(ws.dir, 'p.html');
  await writeFile(page, productPage('1.4.0'));
  // The temporary package file leads to /dev/full: every byte is accepted until the flush.
  const dir = path.join(ws.out, 'stable/mobile/1.4.0');
  await mkdir(dir, { recursive: true });
  await symlink('/dev/full', path.join(dir, 'mobile-1.4.0.tar.gz.tmp'));
  await assert.rejects(run(publisher(), args(ws, page, '1.4.0')), (e) => /cannot write .*mobile-1\.4\.0\.tar\.gz/.test(e.stderr));
  assert.deepEqual(await readdir(dir), []);
  await assert.rejects(stat(path.join(ws.out, 'stable/mobile/latest.json')));
});

test('prepare-key makes a private key folder outside the repository and refuses one inside it', async (t) => {
  const ws = await workspace(t);
  const script = path.join(repoRoot, 'tools', 'prepare-key');
  const env = { ...process.env, HOME: ws.dir, XDG_CONFIG_HOME: path.join(ws.dir, 'config') };
  const inside = path.join(repoRoot, 'build-prepare-key-test', 'keys');
  await assert.rejects(run(script, ['--dir', inside], { env }), (e) => /refusing to write keys inside the repository/.test(e.stderr));
  await assert.rejects(stat(path.dirname(inside)), 'nothing is created inside the repository');
  const { stdout } = await run(script, [], { env });
  const dir = path.join(ws.dir, 'config', 'voran-release-key');
  assert.match(stdout, new RegExp(`-DVORAN_PUBKEY_FILE=${dir}/public.pem`));
  assert.equal((await stat(dir)).mode & 0o777, 0o700);
  assert.equal((await stat(path.join(dir, 'private.pem'))).mode & 0o777, 0o600);
  assert.equal((await readFile(path.join(dir, 'public.pem'), 'utf8')).length, 113);
});

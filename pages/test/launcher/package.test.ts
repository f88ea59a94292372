import { describe, expect, it } from 'vitest';
import { MAX_ARCHIVE_SIZE, MAX_ENTRY_SIZE } from '../../src/launcher/update/constants';
import { checkEntry, gunzipInto, verifyPackage } from '../../src/launcher/update/package';
import { readTar, TarWalk } from '../../src/launcher/update/tar';
import { concat, gzip, gzipRepeating, page, sha256, tar, tarHeader } from './fixtures';

const text = (b: Uint8Array | undefined) => new TextDecoder().decode(b);

describe('tar walk', () => {
  it('reads every entry, later duplicates replacing earlier ones', () => {
    const t = readTar(tar([{ name: 'a.txt', data: 'one' }, { name: 'dir/b', data: 'x'.repeat(700) }, { name: 'a.txt', data: 'two' }]));
    expect([...t.keys()]).toEqual(['a.txt', 'dir/b']);
    expect(text(t.get('a.txt'))).toBe('two');
    expect(t.get('dir/b')).toHaveLength(700);
  });

  it('stops at the first zero block, ignoring what follows', () => {
    const archive = tar([{ name: 'a', data: '1' }], 1);
    const more = tar([{ name: 'b', data: '2' }]);
    const joined = new Uint8Array(archive.length + more.length);
    joined.set(archive);
    joined.set(more, archive.length);
    expect([...readTar(joined).keys()]).toEqual(['a']);
  });

  it('reads an archive without any zero block up to its last complete entry', () => {
    const t = readTar(tar([{ name: 'a', data: 'abc' }, { name: 'b', data: 'def' }], 0));
    expect(text(t.get('b'))).toBe('def');
  });

  it('ignores a trailing piece shorter than a block', () => {
    const archive = tar([{ name: 'a', data: 'abc' }], 0);
    const padded = new Uint8Array(archive.length + 100);
    padded.set(archive);
    padded.fill(7, archive.length);
    expect([...readTar(padded).keys()]).toEqual(['a']);
  });

  it.each([
    ['empty size field means 0', ' ', 0],
    ['size with spaces and NUL', ' 12 \u0000', 10],
  ])('%s', (_n, sizeField, expected) => {
    const t = readTar(tar([{ name: 'a', data: 'x'.repeat(expected), sizeField }]));
    expect(t.get('a')).toHaveLength(expected);
  });

  it.each([
    ['a size that is not octal', '9z'],
    ['a negative size', '-1'],
    ['data past the end', '77777'],
  ])('refuses %s as a damaged package', (_n, sizeField) =>
    expect(() => readTar(tar([{ name: 'a', data: 'abc', sizeField }], 0))).toThrow('Paquete dañado'));

  // Gunzip hands the walk pieces of any length: headers and data split anywhere must read the same.
  it.each([1, 7, 100, 511, 513, 4096])('reads the same archive handed over in pieces of %i bytes', (piece) => {
    const archive = tar([
      { name: 'a', data: 'x'.repeat(1500) },
      { name: 'empty', data: '' },
      { name: 'Voran_Engine.html', data: page('1.0.0', 3000) },
      { name: 'a', data: 'second' },
    ]);
    const walk = new TarWalk();
    for (let at = 0; at < archive.length; at += piece) walk.push(archive.subarray(at, at + piece));
    const got = walk.finish();
    expect([...got.keys()]).toEqual(['a', 'empty', 'Voran_Engine.html']);
    expect(text(got.get('a'))).toBe('second');
    expect(got.get('empty')).toHaveLength(0);
    expect(text(got.get('Voran_Engine.html'))).toBe(page('1.0.0', 3000));
    expect(walk.ended).toBe(true);
  });

  it('refuses an entry cut short in a streamed archive', () => {
    const archive = tar([{ name: 'a', data: 'x'.repeat(1500) }], 0);
    const walk = new TarWalk();
    walk.push(archive.subarray(0, 1000));
    expect(() => walk.finish()).toThrow('Paquete dañado');
  });

  it('names entries by the 100-byte name field only', () => {
    const t = readTar(tar([{ name: 'ñ/' + 'n'.repeat(120), data: '' }]));
    expect([...t.keys()][0]).toHaveLength(99);
  });
});

describe('entry page checks', () => {
  const entries = (name: string, data: string) => new Map([[name, new TextEncoder().encode(data)]]);
  const run = (name: string, data: string, id = 'mobile', v = '1.2.0') => () => checkEntry(entries(name, data), id, v);

  it('accepts an entry of exactly 1024 bytes and refuses 1023', () => {
    expect(run('Voran_Mobile.html', page('1.2.0', 1024))).not.toThrow();
    expect(run('Voran_Mobile.html', page('1.2.0', 1023))).toThrow('El paquete no trae el programa esperado');
  });

  it.each([
    ['./Voran_Mobile.html', 'mobile'],
    ['app/Voran_Mobile.html', 'mobile'],
    ['voran_mobile.html', 'mobile'],
    ['Voran_Engine.html', 'mobile'],
    ['', 'other'],
    ['', 'constructor'],
  ])('does not find the entry stored as %j for %s', (name, id) =>
    expect(run(name, page('1.2.0'), id)).toThrow('El paquete no trae el programa esperado'));

  it.each([
    ['leading white space and a byte-order mark', '\ufeff \n\t' + page('1.2.0'), null],
    ['upper-case doctype', page('1.2.0').replace('<!doctype', '<!DOCTYPE'), null],
    ['text before the doctype', 'hola' + page('1.2.0'), 'El contenido del paquete no es válido'],
    ['double quotes in the declaration', page('1.2.0', 2000, 'window.VVER="1.2.0"'), 'El programa del paquete no declara la versión 1.2.0'],
    ['a different declared version', page('1.2.1'), 'El programa del paquete no declara la versión 1.2.0'],
    ['the declaration after 64 KiB', page('0', 70_000, 'var a=1') .replace('</body>', "window.VVER='1.2.0'</body>"), 'El programa del paquete no declara la versión 1.2.0'],
  ])('%s', (_n, html, message) => {
    if (message) expect(run('Voran_Mobile.html', html)).toThrow(message);
    else expect(run('Voran_Mobile.html', html)).not.toThrow();
  });
});

describe('package verification order', () => {
  const good = gzip(tar([{ name: 'Voran_Engine.html', data: page('2.0.0') }]));
  const want = { productId: 'engine', version: '2.0.0', size: good.length, sha256: sha256(good) };

  it('answers the entry page of a good package', async () => {
    expect(text(await verifyPackage(good, want))).toBe(page('2.0.0'));
  });

  it('checks the size before the digest', async () => {
    await expect(verifyPackage(good.subarray(1), want)).rejects.toThrow('El tamaño de lo descargado no coincide');
  });

  it('refuses a package altered by one byte', async () => {
    const bad = good.slice();
    bad[bad.length - 10] ^= 1;
    await expect(verifyPackage(bad, want)).rejects.toThrow('El SHA-256 no coincide: archivo dañado o alterado');
  });

  it('fails with the engine error for something that is not gzip', async () => {
    const junk = new TextEncoder().encode('not gzip at all');
    await expect(verifyPackage(junk, { ...want, size: junk.length, sha256: sha256(junk) })).rejects.toThrow();
  });

  it('refuses a damaged tar inside valid gzip', async () => {
    const pkg = gzip(tar([{ name: 'Voran_Engine.html', data: 'abc', sizeField: '7777' }], 0));
    await expect(verifyPackage(pkg, { ...want, size: pkg.length, sha256: sha256(pkg) })).rejects.toThrow('Paquete dañado');
  });
});

describe('gzip bombs', { timeout: 30_000 }, () => {
  const MiB = 1024 * 1024;
  const zeroMiB = new Uint8Array(MiB);
  const none = new Uint8Array(0);
  const signed = (pkg: Uint8Array) => ({ productId: 'engine', version: '2.0.0', size: pkg.length, sha256: sha256(pkg) });
  // An ignored side entry of 1 GiB of zeros in a package of about 1 MiB: a plain walk unpacks it all.
  const bomb = gzipRepeating(tarHeader('junk', (1024 * MiB).toString(8)), zeroMiB, 1024, none);

  it('stops decompressing once the output passes what a package can hold', async () => {
    expect(bomb.length).toBeLessThan(2 * MiB);
    await expect(verifyPackage(bomb, signed(bomb))).rejects.toThrow('Paquete dañado');
    let handed = 0;
    await expect(gunzipInto(bomb, (c) => void (handed += c.length), MAX_ARCHIVE_SIZE)).rejects.toThrow('Paquete dañado');
    expect(handed).toBeLessThanOrEqual(MAX_ARCHIVE_SIZE);
  });

  it('refuses an entry page announced larger than the native side takes, before holding it', async () => {
    // The whole archive stays under the output limit: only the entry's own size gives it away.
    const header = tarHeader('Voran_Engine.html', (MAX_ENTRY_SIZE + 1).toString(8));
    const oversized = gzipRepeating(header, zeroMiB, MAX_ENTRY_SIZE / MiB, new Uint8Array(1024));
    await expect(verifyPackage(oversized, signed(oversized))).rejects.toThrow('Paquete dañado');
  });

  it('takes an entry page of the largest size the native side accepts', async () => {
    const head = new TextEncoder().encode(page('2.0.0', 0).replace('</body></html>', ''));
    const tail = new TextEncoder().encode('</body></html>');
    const fill = MAX_ENTRY_SIZE - head.length - tail.length;
    const xs = new Uint8Array(MiB).fill(0x78);
    const pkg = gzipRepeating(
      concat([tarHeader('Voran_Engine.html', MAX_ENTRY_SIZE.toString(8)), head]),
      xs,
      Math.floor(fill / MiB),
      concat([xs.subarray(0, fill % MiB), tail, new Uint8Array(1024)]),
    );
    expect(await verifyPackage(pkg, signed(pkg))).toHaveLength(MAX_ENTRY_SIZE);
  });

  it('reports a wrong digest, not the bomb or a gunzip failure, when the package is not the signed one', async () => {
    const junk = new TextEncoder().encode('not gzip at all');
    for (const pkg of [bomb, junk]) {
      await expect(verifyPackage(pkg, { ...signed(pkg), sha256: 'a'.repeat(64) })).rejects.toThrow('El SHA-256 no coincide');
    }
  });
});

// Test fixtures for update packages and envelopes: tar blocks, pages, keys and signatures.
import { generateKeyPairSync, sign, createHash, type KeyObject } from 'node:crypto';
import { constants as zlibConstants, crc32, deflateRawSync, gzipSync } from 'node:zlib';

export interface TarEntry {
  name: string;
  data: Uint8Array | string;
  sizeField?: string; // raw text for the size field, to build damaged headers
}

const enc = new TextEncoder();
const bytes = (d: Uint8Array | string) => (typeof d === 'string' ? enc.encode(d) : d);

export function tarHeader(name: string, sizeText: string): Uint8Array {
  const h = new Uint8Array(512);
  h.set(enc.encode(name).subarray(0, 100), 0);
  h.set(enc.encode(sizeText), 124);
  h.set(enc.encode('ustar\u000000'), 257);
  return h;
}

// Entries, then `zeroBlocks` zero blocks (0 = an archive that just stops).
export function tar(entries: TarEntry[], zeroBlocks = 2): Uint8Array {
  const parts: Uint8Array[] = [];
  for (const e of entries) {
    const data = bytes(e.data);
    parts.push(tarHeader(e.name, e.sizeField ?? data.length.toString(8).padStart(11, '0')));
    parts.push(data);
    const pad = (512 - (data.length % 512)) % 512;
    parts.push(new Uint8Array(pad));
  }
  parts.push(new Uint8Array(512 * zeroBlocks));
  return concat(parts);
}

export function concat(parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

export const gzip = (data: Uint8Array) => new Uint8Array(gzipSync(data));
export const sha256 = (data: Uint8Array) => createHash('sha256').update(data).digest('hex');

// A product page of `size` bytes that declares `version`.
export function page(version: string, size = 2000, decl = `window.VVER='${version}'`): string {
  const head = `<!doctype html><html><head><script>${decl};</script></head><body>`;
  const tail = '</body></html>';
  return head + 'x'.repeat(Math.max(0, size - head.length - tail.length)) + tail;
}

export interface Signer {
  publicPem: string;
  privateKey: KeyObject;
}

export function newSigner(): Signer {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  return { publicPem: publicKey.export({ type: 'spki', format: 'pem' }).toString(), privateKey };
}

export function envelope(signer: Signer, manifest: string): { manifest: string; sig: string } {
  return { manifest, sig: sign(null, Buffer.from(manifest, 'utf8'), signer.privateKey).toString('base64') };
}

export const future = () => new Date(Date.now() + 86_400_000).toISOString();

export function manifestFor(id: string, version: string, pkg: Uint8Array, extra: Record<string, unknown> = {}) {
  return {
    format: 1, product: id, channel: 'stable', version, seq: 1, file: `${id}-${version}.tar.gz`,
    sha256: sha256(pkg), size: pkg.length, expires: future(), ...extra,
  };
}

// A gzip stream of `prefix`, then `block` repeated `times` times, then `suffix`, built in
// milliseconds however large it unpacks: each part is deflated as an independent, byte-aligned
// run of blocks (a full flush, no reference to earlier data), so one compressed copy of `block`
// can simply be repeated. Used for gzip bombs and for packages at the size limits.
export function gzipRepeating(prefix: Uint8Array, block: Uint8Array, times: number, suffix: Uint8Array): Uint8Array {
  const open = (data: Uint8Array) => deflateRawSync(data, { finishFlush: zlibConstants.Z_FULL_FLUSH });
  const once = open(block);
  const parts: Uint8Array[] = [new Uint8Array([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff]), open(prefix)];
  for (let i = 0; i < times; i++) parts.push(once);
  parts.push(deflateRawSync(suffix));
  let crc = crc32(prefix);
  for (let i = 0; i < times; i++) crc = crc32(block, crc);
  crc = crc32(suffix, crc);
  const trailer = new DataView(new ArrayBuffer(8));
  trailer.setUint32(0, crc, true);
  trailer.setUint32(4, (prefix.length + block.length * times + suffix.length) % 2 ** 32, true);
  parts.push(new Uint8Array(trailer.buffer));
  return concat(parts);
}

// The encrypted project a host sends to a guest: JSON, raw DEFLATE, AES-GCM under a fresh
// 256-bit key and a 12-byte IV (Web Crypto). The key travels only in the grant, after the host
// user let the guest in, so a guest that is refused never reads the project.

import { deflateRaw, fromBase64Url, fromUtf8, inflateRaw, toBase64Url, utf8 } from './codec';

export const CHUNK_BYTES = 12_000;

export interface SealedSnapshot {
  iv: string;
  /** base64url raw key, kept by the host until the grant. */
  key: string;
  cipher: Uint8Array;
}

const subtle = () => globalThis.crypto.subtle;
/** A copy on a plain ArrayBuffer, the only kind Web Crypto takes. */
const bufferOf = (b: Uint8Array): Uint8Array<ArrayBuffer> => new Uint8Array(b);

export async function sealSnapshot(json: string): Promise<SealedSnapshot> {
  const raw = globalThis.crypto.getRandomValues(new Uint8Array(32));
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(12));
  const key = await subtle().importKey('raw', raw, 'AES-GCM', false, ['encrypt']);
  const cipher = new Uint8Array(await subtle().encrypt({ name: 'AES-GCM', iv }, key, bufferOf(deflateRaw(utf8(json)))));
  return { iv: toBase64Url(iv), key: toBase64Url(raw), cipher };
}

/** The JSON text inside a snapshot; throws when the key, IV or bytes do not belong together. */
export async function openSnapshot(cipher: Uint8Array, iv: string, rawKey: string): Promise<string> {
  const key = await subtle().importKey('raw', bufferOf(fromBase64Url(rawKey)), 'AES-GCM', false, ['decrypt']);
  const plain = await subtle().decrypt({ name: 'AES-GCM', iv: bufferOf(fromBase64Url(iv)) }, key, bufferOf(cipher));
  return fromUtf8(inflateRaw(new Uint8Array(plain)));
}

/** The ciphertext in slices of 12,000 bytes as base64url texts. */
export function chunksOf(cipher: Uint8Array): string[] {
  const out: string[] = [];
  for (let i = 0; i < cipher.length; i += CHUNK_BYTES) out.push(toBase64Url(cipher.subarray(i, i + CHUNK_BYTES)));
  return out;
}

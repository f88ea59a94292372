// The Trusted Keys: Ed25519 public keys taken from the PEM text that app_info answers.
import { NOKEY, NOSUPPORT } from './messages';

const PEM_RE = /-----BEGIN PUBLIC KEY-----([\s\S]*?)-----END PUBLIC KEY-----/g;

export function base64Bytes(text: string): Uint8Array {
  const clean = text.replace(/\s+/g, '');
  const binary = atob(clean);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

// The DER bodies of every PUBLIC KEY block in the text.
export function pemBlocks(pem: string): Uint8Array[] {
  return [...pem.matchAll(PEM_RE)].map((m) => base64Bytes(m[1]));
}

// Imports every block; throws NOKEY when there is none and NOSUPPORT when the web view cannot
// import an Ed25519 key (nothing is kept then, so the next sweep tries again).
export async function importTrustedKeys(pem: string): Promise<CryptoKey[]> {
  let blocks: Uint8Array[];
  try {
    blocks = pemBlocks(pem);
  } catch {
    throw new Error(NOSUPPORT);
  }
  if (blocks.length === 0) throw new Error(NOKEY);
  try {
    return await Promise.all(
      blocks.map((der) => crypto.subtle.importKey('spki', der as BufferSource, { name: 'Ed25519' }, false, ['verify'])),
    );
  } catch {
    throw new Error(NOSUPPORT);
  }
}

// True when any key verifies the signature; a throwing verification counts as a failed one.
export async function verifiedByAny(keys: CryptoKey[], sig: Uint8Array, data: Uint8Array): Promise<boolean> {
  for (const key of keys) {
    try {
      if (await crypto.subtle.verify({ name: 'Ed25519' }, key, sig as BufferSource, data as BufferSource)) return true;
    } catch {
      /* try the next key */
    }
  }
  return false;
}

// Checks on a downloaded Update Package, in the order the user's messages depend on:
// size, SHA-256, gunzip and tar walk, entry file, HTML start, version declaration.
import { ENTRY_FILES } from './constants';
import { MSG } from './messages';
import { readTar } from './tar';

const MIN_ENTRY_SIZE = 1024;
const HEAD_BYTES = 65_536;

export interface PackageExpectation {
  productId: string;
  version: string;
  size: number;
  sha256: string;
}

export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes as BufferSource));
  let hex = '';
  for (const b of digest) hex += b.toString(16).padStart(2, '0');
  return hex;
}

export async function gunzip(bytes: Uint8Array): Promise<Uint8Array> {
  const stream = new Blob([bytes as BlobPart]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The entry page's head as text, for the HTML and version checks.
function entryHead(entry: Uint8Array): string {
  const text = new TextDecoder('utf-8').decode(entry.subarray(0, HEAD_BYTES));
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// Checks the extracted entry page; answers its bytes.
export function checkEntry(entries: Map<string, Uint8Array>, productId: string, version: string): Uint8Array {
  // A product without a known entry file has nothing to look up (not even an entry named "").
  const name = Object.hasOwn(ENTRY_FILES, productId) ? ENTRY_FILES[productId] : null;
  const entry = name === null ? undefined : entries.get(name);
  if (!entry || entry.length < MIN_ENTRY_SIZE) throw new Error(MSG.noEntry);
  const head = entryHead(entry);
  if (!/^\s*<!doctype html/i.test(head)) throw new Error(MSG.notHtml);
  if (!head.includes(`window.VVER='${version}'`)) throw new Error(MSG.noVersionDecl(version));
  return entry;
}

// Verifies the package and answers the entry page's bytes, or throws the user's message.
export async function verifyPackage(pkg: Uint8Array, want: PackageExpectation): Promise<Uint8Array> {
  if (pkg.length !== want.size) throw new Error(MSG.sizeMismatch);
  if ((await sha256Hex(pkg)) !== want.sha256) throw new Error(MSG.digestMismatch);
  const entries = readTar(await gunzip(pkg));
  return checkEntry(entries, want.productId, want.version);
}

// Checks on a downloaded Update Package, in the order the user's messages depend on:
// size, SHA-256, gunzip and tar walk, entry file, HTML start, version declaration.
import { ENTRY_FILES, MAX_ARCHIVE_SIZE, MAX_ENTRY_SIZE } from './constants';
import { MSG } from './messages';
import { TarWalk } from './tar';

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

// Slices of the package handed to the decompressor one at a time. The decompressor works through a
// whole slice before it looks at the reader again, so a slice bounds how far one step can run past
// the output limit (deflate expands at most about 1,032 times).
const INFLATE_SLICE = 64 * 1024;

// Gunzips the package slice by slice into `sink`, refusing output past `limit` with "Paquete
// dañado" as soon as it appears (a small package may unpack to gigabytes). `cancelled` is asked
// before each piece goes on; when it answers true the work stops and nothing more is handed on.
export async function gunzipInto(
  pkg: Uint8Array,
  sink: (chunk: Uint8Array) => void,
  limit: number,
  cancelled: () => boolean = () => false,
): Promise<void> {
  let at = 0;
  const source = new ReadableStream<Uint8Array>(
    {
      pull(ctl) {
        if (at >= pkg.length) return ctl.close();
        const end = Math.min(pkg.length, at + INFLATE_SLICE);
        ctl.enqueue(pkg.subarray(at, end));
        at = end;
      },
    },
    { highWaterMark: 0 },
  );
  const reader = source.pipeThrough<Uint8Array>(new DecompressionStream('gzip') as unknown as ReadableWritablePair<Uint8Array, Uint8Array>).getReader();
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      if (cancelled()) throw new Error(MSG.damaged);
      total += value.length;
      if (total > limit) throw new Error(MSG.damaged);
      sink(value);
    }
  } catch (err) {
    reader.cancel().catch(() => {});
    throw err;
  }
}

const entryFileOf = (productId: string): string | null =>
  Object.hasOwn(ENTRY_FILES, productId) ? ENTRY_FILES[productId] : null;

// Gunzips and walks the package, keeping only the product's entry file.
export async function extractEntry(pkg: Uint8Array, productId: string, cancelled?: () => boolean): Promise<Map<string, Uint8Array>> {
  const name = entryFileOf(productId);
  const walk = new TarWalk((n) => n === name, MAX_ENTRY_SIZE);
  await gunzipInto(pkg, (chunk) => walk.push(chunk), MAX_ARCHIVE_SIZE, cancelled);
  return walk.finish();
}

// The entry page's head as text, for the HTML and version checks.
function entryHead(entry: Uint8Array): string {
  const text = new TextDecoder('utf-8').decode(entry.subarray(0, HEAD_BYTES));
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// Checks the extracted entry page; answers its bytes.
export function checkEntry(entries: Map<string, Uint8Array>, productId: string, version: string): Uint8Array {
  // A product without a known entry file has nothing to look up (not even an entry named "").
  const name = entryFileOf(productId);
  const entry = name === null ? undefined : entries.get(name);
  if (!entry || entry.length < MIN_ENTRY_SIZE) throw new Error(MSG.noEntry);
  const head = entryHead(entry);
  if (!/^\s*<!doctype html/i.test(head)) throw new Error(MSG.notHtml);
  if (!head.includes(`window.VVER='${version}'`)) throw new Error(MSG.noVersionDecl(version));
  return entry;
}

// Verifies the package and answers the entry page's bytes, or throws the user's message.
// The digest (computed by the web engine off the page's thread) and the gunzip with tar walk run
// side by side on the same bytes; what the walk found is used only once the digest matched, and a
// digest that does not match stops the walk. So a package that is not the signed one never
// reaches the native side, and its own gunzip or tar failure never hides the digest message.
export async function verifyPackage(pkg: Uint8Array, want: PackageExpectation): Promise<Uint8Array> {
  if (pkg.length !== want.size) throw new Error(MSG.sizeMismatch);
  let digestFailed = false;
  const extraction = extractEntry(pkg, want.productId, () => digestFailed);
  extraction.catch(() => {});
  const digest = await sha256Hex(pkg).catch((err: unknown) => {
    digestFailed = true;
    throw err;
  });
  if (digest !== want.sha256) {
    digestFailed = true;
    throw new Error(MSG.digestMismatch);
  }
  const entries = await extraction;
  return checkEntry(entries, want.productId, want.version);
}

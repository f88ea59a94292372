// Fetching and trusting latest.json: status, shape, signature, then the manifest rules.
import { CHANNEL, MAX_LATEST_SIZE } from './constants';
import { Watchdog } from './deadline';
import { checkManifest, type Manifest } from './manifest';
import { MSG } from './messages';
import { base64Bytes, verifiedByAny } from './keys';

export interface LatestContext {
  base: string;
  productId: string;
  launcherVersion: string;
  storedSeq: number;
  now: () => number;
  keys: () => Promise<CryptoKey[]>;
  fetch: typeof fetch;
  // The whole request (answer and body) must be over within this time.
  timeoutMs: number;
}

export const latestUrl = (base: string, id: string) => `${base}/${CHANNEL}/${id}/latest.json`;
export const packageUrl = (base: string, m: Manifest) => `${base}/${CHANNEL}/${m.product}/${m.version}/${m.file}`;

// The base URL without trailing slashes.
export function updateBase(setting: string | null, fallback: string): string {
  const chosen = setting && setting.length > 0 ? setting : fallback;
  return chosen.replace(/\/+$/, '');
}

interface Envelope {
  manifest: string;
  sig: string;
}

function asEnvelope(body: unknown): Envelope {
  const e = body as Record<string, unknown> | null;
  if (typeof e !== 'object' || e === null || Array.isArray(e) || typeof e.manifest !== 'string' || typeof e.sig !== 'string') {
    throw new Error(MSG.badEnvelope);
  }
  return { manifest: e.manifest, sig: e.sig };
}

async function signatureBytes(sig: string): Promise<Uint8Array | null> {
  try {
    return base64Bytes(sig);
  } catch {
    return null;
  }
}

// Trusts an envelope: nothing of the manifest is looked at before a Trusted Key verifies it.
export async function trustEnvelope(body: unknown, ctx: Omit<LatestContext, 'base' | 'fetch' | 'timeoutMs'>): Promise<Manifest> {
  const env = asEnvelope(body);
  const keys = await ctx.keys();
  const sig = await signatureBytes(env.sig);
  const data = new TextEncoder().encode(env.manifest);
  if (!sig || !(await verifiedByAny(keys, sig, data))) throw new Error(MSG.badSignature);
  const parsed: unknown = JSON.parse(env.manifest);
  return checkManifest(parsed, {
    productId: ctx.productId,
    now: ctx.now(),
    launcherVersion: ctx.launcherVersion,
    storedSeq: ctx.storedSeq,
  });
}

// The body of latest.json as text. It is a few hundred bytes; anything past MAX_LATEST_SIZE is not
// an envelope, and reading stops there instead of holding whatever a server cares to send.
async function smallBody(res: Response, dog: Watchdog): Promise<string> {
  const announced = Number(res.headers.get('content-length') ?? 0);
  if (announced > MAX_LATEST_SIZE) {
    res.body?.cancel().catch(() => {});
    throw new Error(MSG.badEnvelope);
  }
  if (!res.body) return '';
  const reader = res.body.getReader();
  const parts: Uint8Array[] = [];
  let count = 0;
  try {
    for (;;) {
      const { done, value } = await dog.race(reader.read());
      if (done) break;
      count += value.length;
      if (count > MAX_LATEST_SIZE) throw new Error(MSG.badEnvelope);
      parts.push(value);
    }
  } catch (err) {
    reader.cancel().catch(() => {});
    throw err;
  }
  const whole = new Uint8Array(count);
  let at = 0;
  for (const p of parts) {
    whole.set(p, at);
    at += p.length;
  }
  return new TextDecoder('utf-8').decode(whole);
}

// The verified newest release, or null when nothing is published (404).
// The keys are imported before anything is fetched: without a usable key nothing could be trusted,
// so a launcher without one reports that at once instead of talking to the server.
export async function fetchLatest(ctx: LatestContext): Promise<Manifest | null> {
  await ctx.keys();
  const dog = new Watchdog(ctx.timeoutMs, MSG.noAnswer);
  try {
    const res = await dog.race(ctx.fetch(latestUrl(ctx.base, ctx.productId), { cache: 'no-store', signal: dog.signal }));
    if (!res.ok) {
      res.body?.cancel().catch(() => {});
      if (res.status === 404) return null;
      throw new Error(MSG.serverStatus(res.status));
    }
    const body: unknown = JSON.parse(await smallBody(res, dog));
    return await trustEnvelope(body, ctx);
  } finally {
    dog.stop();
  }
}

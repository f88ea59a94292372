// Fetching and trusting latest.json: status, shape, signature, then the manifest rules.
import { CHANNEL } from './constants';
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
export async function trustEnvelope(body: unknown, ctx: Omit<LatestContext, 'base' | 'fetch'>): Promise<Manifest> {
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

// The verified newest release, or null when nothing is published (404).
// The keys are imported before anything is fetched: without a usable key nothing could be trusted,
// so a launcher without one reports that at once instead of talking to the server.
export async function fetchLatest(ctx: LatestContext): Promise<Manifest | null> {
  await ctx.keys();
  const res = await ctx.fetch(latestUrl(ctx.base, ctx.productId), { cache: 'no-store' });
  if (res.status === 404) return null;
  if (!res.ok) throw new Error(MSG.serverStatus(res.status));
  const body: unknown = await res.json();
  return trustEnvelope(body, ctx);
}

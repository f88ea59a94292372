// Rules of the signed Update Manifest. Only called once the signature has been verified.
import { compareVersions, isVersion } from '../../common/version';
import { CHANNEL, MAX_PACKAGE_SIZE } from './constants';
import { MSG } from './messages';

export interface Manifest {
  format: 1;
  product: string;
  channel: string;
  version: string;
  seq: number;
  file: string;
  sha256: string;
  size: number;
  expires: string;
  min_launcher?: unknown;
  notes?: string;
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

// The syntax rows of the field table, tested together (expiry, min_launcher and seq order come later).
export function hasValidFields(m: unknown, productId: string): m is Manifest {
  if (!isObject(m)) return false;
  if (m.format !== 1) return false;
  if (m.product !== productId) return false;
  if (m.channel !== CHANNEL) return false;
  if (!isVersion(m.version)) return false;
  if (!Number.isInteger(m.seq)) return false;
  if (m.file !== `${productId}-${m.version}.tar.gz`) return false;
  if (typeof m.sha256 !== 'string' || !/^[0-9a-f]{64}$/.test(m.sha256)) return false;
  if (!Number.isInteger(m.size) || (m.size as number) < 1 || (m.size as number) > MAX_PACKAGE_SIZE) return false;
  // Optional, but when present it must be text: a signed manifest with notes of another type is
  // malformed, not a release without notes.
  if (m.notes !== undefined && typeof m.notes !== 'string') return false;
  return true;
}

export interface ManifestContext {
  productId: string;
  now: number;
  launcherVersion: string;
  storedSeq: number;
}

// Applies every rule in order and answers the manifest, or throws the user's message.
export function checkManifest(m: unknown, ctx: ManifestContext): Manifest {
  if (!hasValidFields(m, ctx.productId)) throw new Error(MSG.badManifest);
  const expires = typeof m.expires === 'string' ? Date.parse(m.expires) : NaN;
  if (!(expires > ctx.now)) throw new Error(MSG.expired);
  const min = m.min_launcher;
  if (isVersion(min) && isVersion(ctx.launcherVersion) && compareVersions(min, ctx.launcherVersion) > 0) {
    throw new Error(MSG.needsLauncher(min));
  }
  if (m.seq < ctx.storedSeq) throw new Error(MSG.olderSeq);
  return m;
}

// vl_seq_{id} text as a number; missing or non-numeric counts as 0.
export function storedSeqValue(text: string | null): number {
  if (text === null || text.trim() === '') return 0;
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
}

// Release notes as shown to the user: a vertical bar (with the white space around it) is a line break.
export function formatNotes(notes: unknown): string {
  if (typeof notes !== 'string') return '';
  return notes.replace(/\s*\|\s*/g, '\n').trim().slice(0, 2000);
}

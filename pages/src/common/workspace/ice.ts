// ICE servers for direct (peer-to-peer) connections: the saved list `vw:ice`, else two public STUN
// servers; the one TURN entry the "Conexión entre equipos" dialog edits; and how a reachability
// test reads the candidates it gathered. No DOM: storage and WebRTC stay with the callers.

export const ICE_KEY = 'vw:ice';

export interface IceServer {
  urls: string | string[];
  username?: string;
  credential?: string;
}

export const DEFAULT_ICE: IceServer[] = [{ urls: 'stun:stun.l.google.com:19302' }, { urls: 'stun:stun.cloudflare.com:3478' }];

export const TURN_PREFIX_NEEDED = 'Cada dirección TURN debe empezar con turn: o turns:';
export const TURN_CREDENTIALS_NEEDED = 'Escribe el usuario y la contraseña del servidor TURN';

const urlsOf = (s: IceServer): string[] => (Array.isArray(s.urls) ? s.urls : [s.urls]).filter((u): u is string => typeof u === 'string');
const isTurnUrl = (u: string) => /^turns?:/i.test(u.trim());
const isTurn = (s: IceServer) => urlsOf(s).some(isTurnUrl);

function validEntry(v: unknown): v is IceServer {
  if (!v || typeof v !== 'object' || Array.isArray(v)) return false;
  const e = v as IceServer;
  const urls = Array.isArray(e.urls) ? e.urls : [e.urls];
  return urls.length > 0 && urls.every((u) => typeof u === 'string' && u.length > 0);
}

/** The servers to use: the saved list when it is a non-empty array of entries, else the defaults. */
export function chooseIceServers(saved: unknown): IceServer[] {
  if (!Array.isArray(saved)) return DEFAULT_ICE;
  const list = saved.filter(validEntry);
  return list.length ? list : DEFAULT_ICE;
}

export interface TurnEntry {
  urls: string[];
  username: string;
  credential: string;
}

/** The TURN entry of a list (the first one), as the dialog shows it. */
export function turnEntryOf(list: IceServer[]): TurnEntry | null {
  const e = list.find(isTurn);
  if (!e) return null;
  return { urls: urlsOf(e).filter(isTurnUrl), username: e.username ?? '', credential: e.credential ?? '' };
}

export type TurnForm = { ok: true; entry: TurnEntry | null } | { ok: false; error: string };

/**
 * Reads the dialog's fields: addresses one per line (blank lines ignored), each beginning with
 * "turn:" or "turns:". No address means no TURN entry. An empty password keeps `keep`, the
 * password already saved, so the dialog never has to show it.
 */
export function readTurnForm(addresses: string, username: string, password: string, keep = ''): TurnForm {
  const urls = addresses.split(/\r?\n/).map((l) => l.trim()).filter(Boolean);
  if (!urls.length) return { ok: true, entry: null };
  if (!urls.every(isTurnUrl)) return { ok: false, error: TURN_PREFIX_NEEDED };
  const credential = password || keep;
  if (!username.trim() || !credential) return { ok: false, error: TURN_CREDENTIALS_NEEDED };
  return { ok: true, entry: { urls, username: username.trim(), credential } };
}

/**
 * The list to save after the dialog: the other (STUN) entries stay — the defaults when nothing
 * was saved — and the TURN entry replaces the old one. Null means "nothing to save": the list
 * would be the defaults, so the key is removed.
 */
export function listWithTurn(saved: unknown, entry: TurnEntry | null): IceServer[] | null {
  const others = chooseIceServers(saved).filter((s) => !isTurn(s));
  const base = others.length ? others : DEFAULT_ICE;
  if (!entry) return JSON.stringify(base) === JSON.stringify(DEFAULT_ICE) ? null : base;
  return [...base, { urls: entry.urls.length === 1 ? entry.urls[0] : entry.urls, username: entry.username, credential: entry.credential }];
}

// ---- reachability ----------------------------------------------------------------------------

export interface Reachability {
  local: boolean;
  stun: boolean;
  turn: boolean;
}

export const NOTHING_REACHED: Reachability = { local: false, stun: false, turn: false };

/** Adds what one gathered candidate ("candidate:… typ host|srflx|prflx|relay …") shows. */
export function noteCandidate(r: Reachability, candidate: string): Reachability {
  const type = / typ (\w+)/.exec(candidate)?.[1];
  if (type === 'host') return { ...r, local: true };
  if (type === 'srflx' || type === 'prflx') return { ...r, stun: true };
  if (type === 'relay') return { ...r, turn: true };
  return r;
}

/** The test's three lines: ✓ once reached, ✗ when the test ended without it, … meanwhile. */
export function reachabilityLines(r: Reachability, done: boolean): Array<{ label: string; mark: '✓' | '✗' | '…' }> {
  const mark = (ok: boolean) => (ok ? '✓' : done ? '✗' : '…');
  return [
    { label: 'Red local', mark: mark(r.local) },
    { label: 'Internet (STUN)', mark: mark(r.stun) },
    { label: 'Retransmisión (TURN)', mark: mark(r.turn) },
  ];
}

export const PROBE_MS = 8_000;

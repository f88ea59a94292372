// The frames the pages exchange with voran-relay: Workspace Sessions (host and guest) and
// Workspace Rooms (`rm.*`). Plain data and constructors, no DOM, shared by the Engine's host and
// the Mobile page.

/** Any JSON value carried inside a frame (session messages, operations, pins). */
export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type JsonObject = { [key: string]: Json };

// ---- Workspace Sessions ---------------------------------------------------------------

/** Frames a host sends to the relay. */
export type HostToRelay =
  | { t: 'host'; key: string }
  | { t: 'rekey'; key: string }
  | { t: 'd'; to: string; d: Json }
  | { t: 'kick'; id: string }
  | { t: 'bye' };

/** Frames the relay sends to a host. */
export type RelayToHost =
  | { t: 'hosted'; key: string }
  | { t: 'err'; reason: string }
  | { t: 'peer'; id: string; ev: 'open' | 'close' | string }
  | { t: 'd'; from: string; d: Json }
  | { t: 'pong' };

/** Frames a guest sends to the relay. */
export type GuestToRelay = { t: 'join'; key: string } | { t: 'd'; d: Json } | { t: 'bye' };

/** Frames the relay sends to a guest. */
export type RelayToGuest =
  | { t: 'joined' }
  | { t: 'err'; reason: string }
  | { t: 'd'; d: Json }
  | { t: 'bye' }
  | { t: 'pong' };

export const hostFrame = (key: string): HostToRelay => ({ t: 'host', key });
export const rekeyFrame = (key: string): HostToRelay => ({ t: 'rekey', key });
export const toGuestFrame = (to: string, d: Json): HostToRelay => ({ t: 'd', to, d });
export const kickFrame = (id: string): HostToRelay => ({ t: 'kick', id });
export const joinFrame = (key: string): GuestToRelay => ({ t: 'join', key });
export const toHostFrame = (d: Json): GuestToRelay => ({ t: 'd', d });
export const byeFrame = (): { t: 'bye' } => ({ t: 'bye' });
export const pingFrame = (): { t: 'ping' } => ({ t: 'ping' });

/** The relay's refusal for a key another host still holds: the host retries on it. */
export const isKeyInUse = (reason: string): boolean => reason.includes('en uso');

/** The 6 digits of a session key or room code typed with spaces or dashes; null unless exactly 6. */
export function sixDigits(text: string): string | null {
  const digits = text.replace(/\D+/g, '');
  return digits.length === 6 ? digits : null;
}

// ---- Workspace Rooms ------------------------------------------------------------------

export type RoomRole = 'owner' | 'admin' | 'programmer' | 'designer' | 'audio' | 'guest';
export type RoomStateName = 'active' | 'closed' | 'paused';

export interface DeviceDescription {
  dev: 'mobile' | string;
  os: string;
  did?: string;
}

export interface RoomMember {
  id: string;
  name: string;
  role: RoomRole | string;
  online: boolean;
  idx: number;
}

export interface RoomState {
  name: string;
  state: RoomStateName | string;
  project: { name: string } | null;
  you: { id: string; role: RoomRole | string };
  members: RoomMember[];
}

export interface LivePresence {
  id: string;
  name: string;
  role: string;
  dev?: string;
  os?: string;
}

export type PageToRoom =
  | ({ t: 'rm.join'; code: string; name: string } & DeviceDescription)
  | ({ t: 'rm.enter'; room: string; member: string; token: string } & DeviceDescription)
  | { t: 'ping' }
  | { t: 'rm.pget' }
  | { t: 'rm.live'; since?: number }
  | { t: 'rm.op'; op: Json }
  | { t: 'rm.opx'; id: string; i: number; n: number; d: string }
  | { t: 'rm.eph'; m: Json }
  | { t: 'rm.leave' };

export type RoomToPage =
  | { t: 'rm.joined'; room: string; member: string; token: string; name: string }
  | { t: 'rm.state'; room: RoomState }
  | { t: 'rm.err'; reason: string; gone?: boolean; ctx?: { field?: string } }
  | { t: 'rm.pmeta'; n: number; sha: string; enc: 'gzip' | '' | null; rev: number }
  | { t: 'rm.pchunk'; i: number; d: string }
  | { t: 'rm.pdone' }
  | { t: 'rm.liveok'; seq: number; list: LivePresence[] }
  | { t: 'rm.ops'; list: { op: Json; s: number }[] }
  | { t: 'rm.op'; op: Json; s: number }
  | { t: 'rm.eph'; m: Json }
  | { t: 'rm.lp'; list: LivePresence[] }
  | { t: 'rm.ack'; s: number }
  | { t: 'rm.rej'; msg: string }
  | { t: 'rm.resnap' }
  | { t: 'rm.liveend'; reason: string }
  | { t: 'rm.closing'; st: RoomStateName | string }
  | { t: 'pong' };

export const roomJoinFrame = (code: string, name: string, device: DeviceDescription): PageToRoom => ({
  t: 'rm.join',
  code,
  name,
  ...device,
});
export const roomEnterFrame = (
  saved: { room: string; member: string; token: string },
  device: DeviceDescription,
): PageToRoom => ({ t: 'rm.enter', room: saved.room, member: saved.member, token: saved.token, ...device });
export const projectGetFrame = (): PageToRoom => ({ t: 'rm.pget' });
export const liveFrame = (since?: number): PageToRoom =>
  since === undefined ? { t: 'rm.live' } : { t: 'rm.live', since };
export const ephemeralFrame = (m: Json): PageToRoom => ({ t: 'rm.eph', m });
export const leaveFrame = (): PageToRoom => ({ t: 'rm.leave' });

/** Operations whose JSON is longer than this go out in pieces. */
export const OP_SINGLE_MAX = 900_000;
/** Characters per `rm.opx` piece. */
export const OP_PIECE_SIZE = 700_000;

/**
 * The frames that carry one operation: one `rm.op` when its JSON has at most 900,000 characters,
 * else `rm.opx` pieces of 700,000 characters under one id (6 base-36 characters).
 */
export function operationFrames(op: Json, pieceId: () => string): PageToRoom[] {
  const text = JSON.stringify(op);
  if (text.length <= OP_SINGLE_MAX) return [{ t: 'rm.op', op }];
  const id = pieceId();
  const n = Math.ceil(text.length / OP_PIECE_SIZE);
  const frames: PageToRoom[] = [];
  for (let i = 0; i < n; i++) {
    frames.push({ t: 'rm.opx', id, i, n, d: text.slice(i * OP_PIECE_SIZE, (i + 1) * OP_PIECE_SIZE) });
  }
  return frames;
}

/** Six random base-36 characters for `rm.opx` ids. */
export function randomPieceId(random: () => number = Math.random): string {
  let id = '';
  for (let i = 0; i < 6; i++) id += Math.floor(random() * 36).toString(36);
  return id;
}

/** A received frame as a tagged object, or null when it is not a JSON object with a text `t`. */
export function parseFrame(text: string): ({ t: string } & JsonObject) | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const t = (value as { t?: unknown }).t;
  return typeof t === 'string' ? (value as { t: string } & JsonObject) : null;
}

/** Session messages leave without members whose names begin with "_". */
export function withoutPrivateMembers(value: Json): Json {
  return JSON.parse(JSON.stringify(value, (key, v) => (key.startsWith('_') ? undefined : v))) as Json;
}

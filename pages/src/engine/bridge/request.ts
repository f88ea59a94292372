// The one way the page talks to the launcher's file API: token first, then the extra headers,
// always POST. Whatever goes wrong becomes an Error whose message can be shown inside a sentence.
import { BRIDGE_MSG } from './messages';

export interface FetchAnswer {
  ok: boolean;
  status: number;
  text(): Promise<string>;
}
export interface FetchInit {
  method?: string;
  headers?: Record<string, string>;
  body?: string;
  cache?: 'no-store';
  keepalive?: boolean;
}
export type FetchLike = (url: string, init?: FetchInit) => Promise<FetchAnswer>;

export interface BridgeSession {
  vl: 1;
  tok: string;
}

export interface BridgeTransport {
  session: BridgeSession;
  fetch: FetchLike;
}

// Posts and returns the body text of a 2xx answer. A non-2xx answer fails with the server's
// text (its Spanish sentence), or "error {status}" when the body is empty.
export async function vlRequest(
  t: BridgeTransport,
  path: string,
  extra: Record<string, string> = {},
  body = '',
): Promise<string> {
  const headers: Record<string, string> = { 'x-vl': t.session.tok, ...extra };
  let answer: FetchAnswer;
  try {
    answer = await t.fetch(path, { method: 'POST', headers, body });
  } catch {
    throw new Error(BRIDGE_MSG.network);
  }
  let text: string;
  try {
    text = await answer.text();
  } catch {
    throw new Error(BRIDGE_MSG.network);
  }
  if (!answer.ok) throw new Error(text.trim() ? text.trim() : BRIDGE_MSG.emptyStatus(answer.status));
  return text;
}

// Same, for answers the page reads as JSON: an empty or unparsable body is a failure, never a
// silent "nothing happened".
export async function vlRequestJson(
  t: BridgeTransport,
  path: string,
  extra: Record<string, string> = {},
  body = '',
): Promise<unknown> {
  const text = await vlRequest(t, path, extra, body);
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw new Error(BRIDGE_MSG.badJson);
  }
}

export const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

// The page's fetch for the transport. Chromium uploads a large string body many times slower
// than the same bytes handed over as a Blob (seconds against a fraction of one for 20 MB), so
// large bodies go out as Blobs with the type a string body would have had.
export const BLOB_BODY_FROM = 256 * 1024;

export function blobBodyFetch(f: (url: string, init?: RequestInit) => Promise<FetchAnswer>): FetchLike {
  return (url, init = {}) => {
    const { body, ...rest } = init;
    if (!body) return f(url, rest);
    if (body.length < BLOB_BODY_FROM) return f(url, init);
    return f(url, { ...rest, body: new Blob([body], { type: 'text/plain;charset=UTF-8' }) });
  };
}

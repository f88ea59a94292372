// Noticing that the page is served by VORAN Launcher. Anything unexpected leaves the page an
// ordinary web page, silently.
import { isObject, type BridgeSession, type FetchLike } from './request';

export const GUARDED_PORTS = [17871, 17872];

export interface DetectInput {
  // The page's own location (href or origin).
  href: string;
  // window.top === window.self: a framed page never starts the bridge, whoever frames it.
  isTopLevel: boolean;
  // The page carries a game (a game page only gets the shortcut guards).
  isGamePage: boolean;
  fetch: FetchLike;
}

export interface Detection {
  // Install the browser-shortcut guards (launcher windows' fixed ports only).
  guards: boolean;
  session: BridgeSession | null;
}

// The loopback port the page is served on, or null when the origin cannot be the launcher's.
export function launcherPort(href: string): number | null {
  let url: URL;
  try {
    url = new URL(href);
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' || url.hostname !== '127.0.0.1') return null;
  if (!/^\d{4,5}$/.test(url.port)) return null;
  return Number(url.port);
}

// Only a 2xx JSON object with vl = 1 and a non-empty string token counts as the launcher.
export function asSession(v: unknown): BridgeSession | null {
  if (!isObject(v) || v.vl !== 1 || typeof v.tok !== 'string' || v.tok === '') return null;
  return { vl: 1, tok: v.tok };
}

export async function probeHello(fetch: FetchLike): Promise<BridgeSession | null> {
  try {
    const answer = await fetch('/__vl/hello', { method: 'GET', cache: 'no-store' });
    if (!answer.ok) return null;
    return asSession(JSON.parse(await answer.text()) as unknown);
  } catch {
    return null;
  }
}

export async function detectLauncher(input: DetectInput): Promise<Detection> {
  const port = launcherPort(input.href);
  if (port === null) return { guards: false, session: null };
  const guards = GUARDED_PORTS.includes(port);
  if (input.isGamePage || !input.isTopLevel) return { guards, session: null };
  return { guards, session: await probeHello(input.fetch) };
}

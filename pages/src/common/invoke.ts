// The launcher page's one door to native code: invoke(command, args).
//
// Inside the desktop launcher the page is served from voran://app/ and commands are posted to
// voran://app/__ipc/{command}; served over http (the test host) they go to /__ipc/{command} on
// the same origin. The answer is one JSON value; a refusal carries one Spanish sentence, which
// is what the returned promise rejects with.
//
// install_product sends the page bytes as the raw body and its id and version in the x-vl-id
// and x-vl-ver headers; every other command sends a JSON object of arguments.

export interface RawCommandBody {
  body: Uint8Array | ArrayBuffer;
  headers: Record<string, string>;
}

export type CommandArgs = Record<string, unknown> | RawCommandBody;

const GENERIC_FAILURE = 'No se pudo comunicar con VORAN Launcher.';

function isRaw(args: CommandArgs | undefined): args is RawCommandBody {
  return !!args && typeof args === 'object' && 'body' in args &&
    (args.body instanceof Uint8Array || args.body instanceof ArrayBuffer);
}

export function commandUrl(command: string, protocol = globalThis.location?.protocol): string {
  const name = encodeURIComponent(command);
  return protocol === 'voran:' ? `voran://app/__ipc/${name}` : `/__ipc/${name}`;
}

function requestFor(args: CommandArgs | undefined): RequestInit {
  if (isRaw(args)) {
    const headers: Record<string, string> = { 'content-type': 'application/octet-stream' };
    for (const [name, value] of Object.entries(args.headers)) headers[name.toLowerCase()] = value;
    return { method: 'POST', headers, body: args.body as BodyInit };
  }
  return {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(args ?? {}),
  };
}

async function parsedAnswer(response: Response): Promise<unknown> {
  const text = await response.text();
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export async function invoke<T = unknown>(command: string, args?: CommandArgs): Promise<T> {
  let response: Response;
  try {
    response = await fetch(commandUrl(command), requestFor(args));
  } catch {
    throw GENERIC_FAILURE;
  }
  const value = await parsedAnswer(response);
  if (response.ok && value !== undefined) return value as T;
  throw typeof value === 'string' ? value : GENERIC_FAILURE;
}

declare global {
  interface Window {
    invoke?: typeof invoke;
  }
}

// Makes invoke a page global, as the launcher page's scripts expect it.
export function installInvoke(target: Window = window): void {
  target.invoke = invoke;
}

if (typeof window !== 'undefined') installInvoke(window);

// The relay address typed or saved by the user, made into a WebSocket URL. The Engine host and
// the Mobile page differ only in the prefix they assume and in their sentences.

import { DEFAULT_RELAY_URL, isTemporaryTunnel } from '../tunnel';

export const RELAY_URL_KEY = 'voran_relay_url';

export type AddressResult = { ok: true; url: string } | { ok: false; error: string };

export interface AddressRules {
  /** Prefix put in front of an address without one. */
  prefix: 'ws://' | 'wss://';
  empty: string;
  invalid: string;
  /** Protocol of the page ("https:" refuses plain ws:// to other machines), when it matters. */
  pageProtocol?: string;
}

export const GUEST_ADDRESS: AddressRules = {
  prefix: 'wss://',
  empty: 'Escribe la dirección del servidor',
  invalid: 'Dirección de servidor no válida',
};

export const HTTPS_NEEDS_WSS =
  'Esta página está en https: el navegador solo permite relays wss:// (usa la dirección https del túnel). Para un relay ws:// de tu red local abre VORAN desde el archivo .html o desde una página http.';

export function hostAddressRules(pageProtocol: string): AddressRules {
  return { prefix: 'ws://', empty: 'Escribe la dirección del relay', invalid: 'Dirección de relay no válida', pageProtocol };
}

export function normaliseRelayAddress(text: string, rules: AddressRules): AddressResult {
  let url = text.trim();
  if (!url) return { ok: false, error: rules.empty };
  url = url.replace(/^http(s?):\/\//i, (_m, s: string) => `ws${s}://`);
  if (!/^wss?:\/\//i.test(url)) url = rules.prefix + url;
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return { ok: false, error: rules.invalid };
  }
  if (!parsed.hostname) return { ok: false, error: rules.invalid };
  const local = parsed.hostname === 'localhost' || /^127\./.test(parsed.hostname);
  if (rules.pageProtocol === 'https:' && parsed.protocol === 'ws:' && !local) return { ok: false, error: HTTPS_NEEDS_WSS };
  return { ok: true, url: url.replace(/\/+$/, '') };
}

/**
 * The address to use: the typed text when given, else the saved setting (a temporary tunnel's
 * address is forgotten), else the default relay.
 */
export function chooseRelayAddress(typed: string | null, saved: string | null, forget: () => void): string {
  if (typed && typed.trim()) return typed;
  if (saved && saved.trim()) {
    if (!isTemporaryTunnel(saved)) return saved;
    forget();
  }
  return DEFAULT_RELAY_URL;
}

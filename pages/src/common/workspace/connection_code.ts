// "VWC1." connection codes exchanged by hand for direct (peer-to-peer) connections: the JSON of an
// offer or an answer, raw DEFLATE, base64url. Used by ZozuRivoz boards and by the Engine host's
// direct sessions.

import { deflateRaw, fromBase64Url, fromUtf8, inflateRaw, toBase64Url, utf8 } from './codec';

export const CODE_PREFIX = 'VWC1.';
export const NO_PREFIX = 'Código no válido: debe contener VWC1.';
export const DAMAGED_CODE = 'El código está incompleto o dañado: cópialo de nuevo completo';

export interface ConnectionCode {
  t: 'o' | 'a' | string;
  sdp?: string;
  app?: string;
  [k: string]: unknown;
}

export function encodeCode(value: ConnectionCode): string {
  return CODE_PREFIX + toBase64Url(deflateRaw(utf8(JSON.stringify(value))));
}

export type Decoded = { ok: true; code: ConnectionCode } | { ok: false; error: string };

/**
 * Reads a pasted code: white space removed, anything before "VWC1." ignored, and the code ends at
 * the first character outside the base64url alphabet.
 */
export function decodeCode(text: string): Decoded {
  const compact = text.replace(/\s+/g, '');
  const at = compact.indexOf(CODE_PREFIX);
  if (at < 0) return { ok: false, error: NO_PREFIX };
  const body = /^[A-Za-z0-9_-]*/.exec(compact.slice(at + CODE_PREFIX.length))![0];
  try {
    const value = JSON.parse(fromUtf8(inflateRaw(fromBase64Url(body)))) as unknown;
    if (!value || typeof value !== 'object' || Array.isArray(value) || typeof (value as ConnectionCode).t !== 'string') throw new Error('not a code');
    return { ok: true, code: value as ConnectionCode };
  } catch {
    return { ok: false, error: DAMAGED_CODE };
  }
}

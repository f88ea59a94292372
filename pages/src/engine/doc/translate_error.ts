// Turns technical failures (exceptions, rejected promises, browser errors) into a Spanish sentence
// a user can act on, keeping the raw text as a technical detail.

import { TOO_DEEP_DOCUMENT } from './serialise';

export interface TranslatedError {
  /** Context (when given) + explanation. */
  t: string;
  /** The raw text. */
  d: string;
  /** `t` plus, when there is raw text, a blank line and "(Detalle técnico: …)". */
  full: string;
}

type Explain = (m: RegExpExecArray) => string;

const RULES: Array<[RegExp, Explain]> = [
  // Our own refusal of a document too deep to write (it comes before the stack-overflow rule it
  // replaces for that case).
  [/estructura anidada muy profunda/i, () => TOO_DEEP_DOCUMENT],
  [
    /QuotaExceeded|exceeded the quota|no space left/i,
    () => 'No hay espacio suficiente en este equipo para guardar. Libera espacio o guarda el proyecto como archivo.',
  ],
  [
    /Unexpected (token|end of JSON|character)|in JSON at position|JSON\.parse|is not valid JSON|Unterminated string/i,
    () => 'El archivo está dañado o no es un proyecto de VORAN. Prueba con una copia de seguridad.',
  ],
  [
    /Maximum call stack|too much recursion/i,
    () => 'Algo se repite sin fin (un evento que se llama a sí mismo). Revisa los eventos que se activan unos a otros.',
  ],
  [
    /Cannot read propert(?:y|ies)(?: ['"]([^'"]*)['"])? of (?:undefined|null)(?: \(reading ['"]([^'"]*)['"]\))?/i,
    (m) => {
      const prop = m[1] ?? m[2];
      return (
        'Algo intentó usar un dato que no existe' +
        (prop ? ` («${prop}»)` : '') +
        '. Suele pasar cuando un objeto, capa o variable fue borrado y un evento todavía lo usa.'
      );
    },
  ],
  [/(\S+) is not defined/i, (m) => `Se usó «${m[1]}» pero no existe. Revisa que el nombre esté bien escrito.`],
  [/(\S+) is not a function/i, (m) => `Se intentó ejecutar «${m[1]}» pero no es una acción válida.`],
  [
    /Failed to fetch|NetworkError|network error|ERR_CONNECTION|ERR_INTERNET|ERR_NAME/i,
    () => 'No se pudo conectar. Revisa tu conexión a internet o que el servidor esté encendido.',
  ],
  [
    /NotAllowedError|Permission denied/i,
    () => 'Falta un permiso. Acepta la ventana de permiso del navegador o del sistema y vuelve a intentarlo.',
  ],
  [
    /NotFoundError|ENOENT|not found|no se encontr/i,
    () => 'No se encontró el archivo. Puede que lo hayan movido, renombrado o borrado.',
  ],
  [/SecurityError|insecure|blocked by/i, () => 'El navegador bloqueó esta acción por seguridad.'],
  [
    /Invalid font|EncodingError|corrupt|could not be decoded/i,
    () => 'El archivo parece estar dañado o no es del tipo esperado.',
  ],
  [
    /out of memory|Array buffer allocation|Invalid (array|string) length/i,
    () => 'Se acabó la memoria. Cierra otras pestañas o reduce el tamaño de imágenes y mapas.',
  ],
  [/AbortError/i, () => 'La acción se canceló.'],
  [/timeout|timed out/i, () => 'Tardó demasiado en responder. Inténtalo de nuevo.'],
];

const FALLBACK = 'Ocurrió un problema inesperado.';

function rawParts(err: unknown): { raw: string; name: string } {
  if (typeof err === 'string') return { raw: err.trim(), name: '' };
  if (typeof err === 'object' && err !== null) {
    const e = err as { message?: unknown; name?: unknown };
    const name = typeof e.name === 'string' ? e.name : '';
    const message = typeof e.message === 'string' ? e.message : '';
    return { raw: (message || name).trim(), name };
  }
  return { raw: err === undefined || err === null ? '' : String(err).trim(), name: '' };
}

function explain(raw: string, name: string): string {
  for (const [re, fn] of RULES) {
    const m = re.exec(raw) ?? (name ? re.exec(name) : null);
    if (m) return fn(m);
  }
  return FALLBACK;
}

export function translateError(err: unknown, context?: string): TranslatedError {
  const { raw, name } = rawParts(err);
  const explanation = explain(raw, name);
  const t = context ? `${context}. ${explanation}` : explanation;
  return { t, d: raw, full: raw ? `${t}\n\n(Detalle técnico: ${raw})` : t };
}

/** Status-line text for an uncaught editor error. */
export function uncaughtStatus(err: unknown): string {
  return `⚠ ${translateError(err).t} Tu trabajo sigue ahí; si se repite, guarda y reinicia el editor.`;
}

/** Uncaught editor errors reach the status line at most once every 20 seconds. */
export const UNCAUGHT_INTERVAL_MS = 20_000;

export class UncaughtReporter {
  private last = -Infinity;

  /** The status text to show now, or null while the previous one is too recent. */
  report(err: unknown, now = Date.now()): string | null {
    if (now - this.last < UNCAUGHT_INTERVAL_MS) return null;
    this.last = now;
    return uncaughtStatus(err);
  }
}

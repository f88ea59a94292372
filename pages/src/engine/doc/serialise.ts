// The standard way a document becomes text: members whose names begin with `_` (run-time caches,
// page flags) are dropped everywhere in the tree.

export function replacer(key: string, value: unknown): unknown {
  return key.charCodeAt(0) === 95 /* _ */ ? undefined : value;
}

/** The nesting sentence: what a document too deep to be written as text gets instead of a stack
 * overflow (the JavaScript engine writes JSON recursively, one call per level). */
export const TOO_DEEP_DOCUMENT =
  'El proyecto tiene una estructura anidada muy profunda (miles de niveles de datos dentro de datos): VORAN no puede trabajar con él.';

/** True for the JavaScript engine's stack overflow (also when no stack is left to read it). */
export function isStackOverflow(e: unknown): boolean {
  if (!(e instanceof RangeError)) return false;
  try {
    return /call stack|recursion/i.test(e.message);
  } catch {
    return true;
  }
}

export class DocumentTooDeepError extends Error {
  constructor() {
    super(TOO_DEEP_DOCUMENT);
    this.name = 'DocumentTooDeepError';
  }
}

function stringify(doc: unknown, indent?: number): string {
  try {
    return JSON.stringify(doc, replacer, indent);
  } catch (e) {
    if (isStackOverflow(e)) throw new DocumentTooDeepError();
    throw e;
  }
}

/** Project files written through the launcher bridge: no indentation. */
export function serialise(doc: unknown): string {
  return stringify(doc);
}

/** The `.vrn` download of the export dialog: 2-space indentation. */
export function serialisePretty(doc: unknown): string {
  return stringify(doc, 2);
}

/** File name of the download: the project name with every run of other characters than letters,
 * digits, `_` and `-` replaced by `_`, default `proyecto`, plus `.vrn`. */
export function exportFileName(name: unknown): string {
  const base = typeof name === 'string' ? name.replace(/[^\p{L}\p{Nd}_-]+/gu, '_') : '';
  return (base || 'proyecto') + '.vrn';
}

export const EXPORTED_MESSAGE = 'Proyecto exportado como .vrn';

// The standard way a document becomes text: members whose names begin with `_` (run-time caches,
// page flags) are dropped everywhere in the tree.

export function replacer(key: string, value: unknown): unknown {
  return key.charCodeAt(0) === 95 /* _ */ ? undefined : value;
}

/** Project files written through the launcher bridge: no indentation. */
export function serialise(doc: unknown): string {
  return JSON.stringify(doc, replacer);
}

/** The `.vrn` download of the export dialog: 2-space indentation. */
export function serialisePretty(doc: unknown): string {
  return JSON.stringify(doc, replacer, 2);
}

/** File name of the download: the project name with every run of other characters than letters,
 * digits, `_` and `-` replaced by `_`, default `proyecto`, plus `.vrn`. */
export function exportFileName(name: unknown): string {
  const base = typeof name === 'string' ? name.replace(/[^\p{L}\p{Nd}_-]+/gu, '_') : '';
  return (base || 'proyecto') + '.vrn';
}

export const EXPORTED_MESSAGE = 'Proyecto exportado como .vrn';

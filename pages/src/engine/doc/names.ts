// Names that must be identifiers (variables, objects, families): usable in expressions as written.

/** Every run of characters other than letters, digits and `_` becomes `_`; a leading digit gets a
 * `_` in front; empty gives the fallback. */
export function toIdentifier(v: unknown, fallback: string): string {
  const raw = typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '';
  let name = raw.replace(/[^\p{L}\p{Nd}_]+/gu, '_');
  if (/^\p{Nd}/u.test(name)) name = '_' + name;
  return name || fallback;
}

// Object names typed on the device become identifiers the Engine's expressions can use.

const MAX_LENGTH = 40;

/** Trim, white-space runs to "_", only letters/digits/"_", fallback when empty, "_" before a
 * leading digit, at most 40 characters; a name already taken gets "_2", "_3", … */
export function repairIdentifier(raw: unknown, fallback: string, taken: Iterable<string> = []): string {
  let name = (typeof raw === 'string' ? raw : '').trim().replace(/\s+/gu, '_').replace(/[^\p{L}\p{Nd}_]/gu, '');
  if (!name) name = fallback;
  if (/^\p{Nd}/u.test(name)) name = '_' + name;
  name = Array.from(name).slice(0, MAX_LENGTH).join('');
  const used = new Set(taken);
  if (!used.has(name)) return name;
  for (let n = 2; ; n++) if (!used.has(`${name}_${n}`)) return `${name}_${n}`;
}

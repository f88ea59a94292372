// The Version Rule shared by the pages and the native side: three dot-separated groups of 1 to 9
// ASCII digits, compared numerically group by group. Nine digits keep every group inside a safe
// integer, so plain number comparison is exact.
const VERSION_RE = /^([0-9]{1,9})\.([0-9]{1,9})\.([0-9]{1,9})$/;

export type VersionParts = [number, number, number];

export function parseVersion(text: unknown): VersionParts | null {
  if (typeof text !== 'string') return null;
  const m = VERSION_RE.exec(text);
  if (!m) return null;
  return [Number(m[1]), Number(m[2]), Number(m[3])];
}

export function isVersion(text: unknown): text is string {
  return parseVersion(text) !== null;
}

// Negative when a is older than b, 0 when equal, positive when newer. Both must be versions.
export function compareVersions(a: string, b: string): number {
  const pa = parseVersion(a);
  const pb = parseVersion(b);
  if (!pa || !pb) throw new Error(`not a version: ${pa ? b : a}`);
  for (let i = 0; i < 3; i++) if (pa[i] !== pb[i]) return pa[i] < pb[i] ? -1 : 1;
  return 0;
}

// True when a follows the rule and is strictly newer than b (which must follow it too).
export function isNewerVersion(a: string, b: string): boolean {
  return isVersion(a) && isVersion(b) && compareVersions(a, b) > 0;
}

// Version comparison of the update notice. Unlike the strict Version Rule it is lenient (a page
// published on the web may carry "1.2"), and equal numbers fall back to the build text.
export interface VersionRecord {
  ver: string;
  build: string;
}

const parts = (ver: string): number[] =>
  [0, 1, 2].map((i) => {
    const n = Number(ver.split('.')[i] ?? '0');
    return Number.isFinite(n) ? n : 0;
  });

export function isNewer(a: VersionRecord, b: VersionRecord): boolean {
  const pa = parts(a.ver);
  const pb = parts(b.ver);
  for (let i = 0; i < 3; i++) if (pa[i] !== pb[i]) return pa[i] > pb[i];
  return a.build > b.build;
}

// Any value as a record with text members (missing values become empty).
export function asRecord(value: unknown): VersionRecord {
  const v = (value ?? {}) as { ver?: unknown; build?: unknown };
  const text = (x: unknown) => (x === undefined || x === null ? '' : String(x));
  return { ver: text(v.ver), build: text(v.build) };
}

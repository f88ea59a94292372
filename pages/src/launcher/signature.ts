// The render signature: the grid is rebuilt only when something it shows has changed.
import type { Product, UpdateStatus } from './update/status';

export function renderSignature(
  products: Product[],
  U: Record<string, UpdateStatus>,
  stored: (key: string) => string | null,
): string {
  const statuses = Object.entries(U).map(([id, s]) => [id, s.st, s.at, s.latest]);
  const marks = products.map((p) => [stored(`vl_fresh_${p.id}`), stored(`vl_seen_${p.id}`)]);
  return JSON.stringify([products, statuses, marks]);
}

// The folder shown in the settings panel: data_dir plus "products", joined with the separator
// data_dir itself uses (a backslash on Windows, a slash elsewhere).
export function productsFolder(dataDir: string): string {
  const sep = dataDir.includes('\\') && !dataDir.includes('/') ? '\\' : '/';
  return `${dataDir}${sep}products`;
}

// Solid cells merged into few rectangles: maximal runs per row, and a run identical to one of
// the row above extends that rectangle downwards. Exact: the rectangles cover the solid cells and
// nothing else, without overlapping. Pure.

// A rectangle of cells: columns c … c + w − 1, rows r … r + h − 1.
export interface CellRect {
  c: number;
  r: number;
  w: number;
  h: number;
}

export function mergeSolidCells(d: ArrayLike<number>, cols: number, rows: number, solid: (tile: number) => boolean): CellRect[] {
  const out: CellRect[] = [];
  // Rectangles still open at the previous row, by run key (start × (cols + 1) + end).
  let open = new Map<number, CellRect>();
  let next = new Map<number, CellRect>();
  for (let r = 0; r < rows; r++) {
    const base = r * cols;
    let c = 0;
    while (c < cols) {
      if (!solid(d[base + c])) {
        c++;
        continue;
      }
      const start = c;
      while (c < cols && solid(d[base + c])) c++;
      const key = start * (cols + 1) + c;
      const above = open.get(key);
      if (above) {
        above.h++;
        open.delete(key);
        next.set(key, above);
      } else {
        const rect = { c: start, r, w: c - start, h: 1 };
        out.push(rect);
        next.set(key, rect);
      }
    }
    // What was not continued is closed (it is already in `out`).
    open.clear();
    [open, next] = [next, open];
  }
  return out;
}

// Solid test for a solid list: a lookup table over the tile numbers up to the largest
// solid one (a set beyond a size where the table would be wasteful).
export function solidTest(sol: readonly number[]): (tile: number) => boolean {
  if (sol.length === 0) return () => false;
  let max = -1;
  for (const t of sol) if (t > max) max = t;
  if (max > 65_535) {
    const set = new Set(sol);
    return (t) => set.has(t);
  }
  const lut = new Uint8Array(max + 1);
  for (const t of sol) if (t >= 0) lut[t] = 1;
  return (t) => t >= 0 && t <= max && lut[t] === 1;
}

// A uniform grid over boxes, rebuilt every tick, so that a thousand movers against thousands of
// solids stay near-linear. Each box sits in every cell it covers; a query stamps what it returns
// so a box covering several cells is returned once. Boxes with non-finite coordinates never
// collide and are left out; very large boxes go to a short list that every query scans.
import { finiteBox, type Box } from './boxes';

export interface Indexed extends Box {
  mark: number;
}

// Cells are keyed by 15 bits of each coordinate, so keys stay small integers (fast map keys);
// cells 32,768 apart share a key, which only adds candidates that the exact test then drops.
const key = (cx: number, cy: number): number => ((cx & 0x7fff) << 15) | (cy & 0x7fff);
const BIG_CELLS = 256;
// One stamp for every index: a box may sit in two indexes (solids and physics obstacles).
let stamp = 0;

const LIMIT = 1 << 20;
const cellOf = (v: number, size: number): number => {
  const c = Math.floor(v / size);
  return c < -LIMIT ? -LIMIT : c > LIMIT ? LIMIT : c;
};

export class BoxIndex<T extends Indexed> {
  readonly items: T[] = [];
  private readonly cells = new Map<number, T[]>();
  private readonly used: T[][] = []; // cell lists filled since the last clear, kept for reuse
  private readonly big: T[] = [];
  constructor(private readonly size = 64) {}

  // Empties the index but keeps its cell lists, so rebuilding it every tick allocates nothing.
  clear(): void {
    this.items.length = 0;
    for (const l of this.used) l.length = 0;
    this.used.length = 0;
    this.big.length = 0;
    if (this.cells.size > 65536) this.cells.clear();
  }

  add(item: T): void {
    if (!finiteBox(item)) return;
    this.items.push(item);
    const hw = item.w / 2, hh = item.h / 2;
    const x0 = cellOf(item.x - hw, this.size), x1 = cellOf(item.x + hw, this.size);
    const y0 = cellOf(item.y - hh, this.size), y1 = cellOf(item.y + hh, this.size);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > BIG_CELLS) {
      this.big.push(item);
      return;
    }
    for (let cx = x0; cx <= x1; cx++) {
      for (let cy = y0; cy <= y1; cy++) {
        const k = key(cx, cy);
        let l = this.cells.get(k);
        if (!l) this.cells.set(k, (l = []));
        if (l.length === 0) this.used.push(l);
        if (l[l.length - 1] !== item) l.push(item); // two cells may share a key
      }
    }
  }

  // Boxes whose rectangle overlaps the area strictly (edges touching do not count), appended to
  // `out` after clearing it. Callers keep one scratch array per use and never nest the same one.
  query(minX: number, minY: number, maxX: number, maxY: number, out: T[]): T[] {
    out.length = 0;
    if (!(minX <= maxX && minY <= maxY)) return out;
    const s = ++stamp;
    for (const it of this.big) this.take(it, s, minX, minY, maxX, maxY, out);
    const x0 = cellOf(minX, this.size), x1 = cellOf(maxX, this.size);
    const y0 = cellOf(minY, this.size), y1 = cellOf(maxY, this.size);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > this.items.length) {
      for (const it of this.items) this.take(it, s, minX, minY, maxX, maxY, out);
      return out;
    }
    for (let cx = x0; cx <= x1; cx++) {
      for (let cy = y0; cy <= y1; cy++) {
        const l = this.cells.get(key(cx, cy));
        if (!l || l.length === 0) continue;
        for (let i = 0; i < l.length; i++) this.take(l[i], s, minX, minY, maxX, maxY, out);
      }
    }
    return out;
  }

  private take(it: T, s: number, minX: number, minY: number, maxX: number, maxY: number, out: T[]): void {
    if (it.mark === s) return;
    it.mark = s;
    const hw = it.w / 2, hh = it.h / 2;
    if (it.x - hw < maxX && it.x + hw > minX && it.y - hh < maxY && it.y + hh > minY) out.push(it);
  }
}

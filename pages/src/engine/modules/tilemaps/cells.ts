// Cells changed while the game runs. A solid tile is never written into a cell that a moving
// character (Plataforma, 8 direcciones, Física) overlaps by more than 1 px each way: the change
// is skipped so nobody is buried. Clearing and non-solid tiles always apply.
import type { Inst, RunState } from '../../runtime';
import { getCell, gridLeft, gridOf, gridTop, isSolid, setCell, setSolid, type TileGrid } from './grid';
import { bumpGrid } from './solids';

const MOVERS = new Set(['platform', 'eight', 'physics']);

function movers(rs: RunState): Inst[] {
  return rs.instances.filter((i) => !i.dead && !i.gone && Array.isArray(i.bhv) && i.bhv.some((b: { t?: string; on?: boolean } | null) => !!b && b.on !== false && MOVERS.has(String(b.t))));
}

function buries(map: Inst, g: TileGrid, col: number, row: number, who: Inst[]): boolean {
  const l = gridLeft(map, g) + col * g.tw, t = gridTop(map, g) + row * g.th;
  for (const m of who) {
    const w = Math.abs(Number(m.w)), h = Math.abs(Number(m.h));
    const ox = Math.min(l + g.tw, m.x + w / 2) - Math.max(l, m.x - w / 2);
    const oy = Math.min(t + g.th, m.y + h / 2) - Math.max(t, m.y - h / 2);
    if (ox > 1 && oy > 1) return true;
  }
  return false;
}

// Writes tiles into a block of cells (clipped to the grid); the number of cells changed.
export function writeCells(rs: RunState, map: Inst, col: number, row: number, w: number, h: number, tile: number): number {
  const g = gridOf(map.tm ?? (map.tm = {}));
  const c0 = Math.max(0, col), r0 = Math.max(0, row);
  const c1 = Math.min(g.cols, col + Math.max(0, w)), r1 = Math.min(g.rows, row + Math.max(0, h));
  if (c0 >= c1 || r0 >= r1) return 0;
  const who = isSolid(g, tile) ? movers(rs) : null;
  let n = 0;
  for (let r = r0; r < r1; r++) {
    for (let c = c0; c < c1; c++) {
      if (getCell(g, c, r) === tile || (who && who.length && buries(map, g, c, r, who))) continue;
      if (setCell(g, c, r, tile)) n++;
    }
  }
  if (n) bumpGrid(g);
  return n;
}

export function clearCells(map: Inst): void {
  const g = gridOf(map.tm ?? (map.tm = {}));
  if (g.d.every((t) => t < 0)) return;
  g.d.fill(-1);
  bumpGrid(g);
}

export function markSolid(map: Inst, tile: number, solid: boolean): void {
  const g = gridOf(map.tm ?? (map.tm = {}));
  if (setSolid(g, tile, solid)) bumpGrid(g);
}

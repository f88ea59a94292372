// Painting tilemaps in the layout editor: the chosen tool and tile, and the strokes of the
// pointer. Left button paints the chosen tile, right button erases; "Pincel" and "Borrar" follow
// the pointer path, "Rectángulo" fills the dragged rectangle on release, "Rellenar" floods the
// clicked tile's region. Each stroke is one undo step. DOM-free: the view feeds layout points.
import type { DocObject } from '../../doc';
import {
  bumpGrid, cellAt, floodRegion, getCell, isSolid, lineCells, paintCells, readGrid, rectCells, EMPTY, type TileGrid,
} from '../../modules/tilemaps';
import type { Session } from './session';

export type TileTool = 'brush' | 'rect' | 'fill' | 'erase';

export const TILE_TOOLS: readonly { tool: TileTool; label: string }[] = [
  { tool: 'brush', label: 'Pincel' },
  { tool: 'rect', label: 'Rectángulo' },
  { tool: 'fill', label: 'Rellenar' },
  { tool: 'erase', label: 'Borrar' },
];

interface Stroke {
  id: number; // the tilemap object's id
  tile: number;
  tool: TileTool;
  from: { col: number; row: number };
  last: { col: number; row: number };
  recorded: boolean;
}

export class TilePaint {
  tool: TileTool = 'brush';
  tile = 0;
  painting = true;
  editSolids = false;
  // The cell under the pointer (for the ghost tile) and the rectangle being dragged.
  hover: { id: number; col: number; row: number } | null = null;
  private stroke: Stroke | null = null;

  constructor(private readonly s: Session) {}

  get busy(): boolean {
    return this.stroke !== null;
  }

  // The dragged rectangle while the rectangle tool is down (cells, inclusive).
  get dragRect(): { id: number; c0: number; r0: number; c1: number; r1: number } | null {
    const st = this.stroke;
    if (!st || st.tool !== 'rect') return null;
    return { id: st.id, c0: st.from.col, r0: st.from.row, c1: st.last.col, r1: st.last.row };
  }

  // The selected tilemap while painting is on.
  target(): DocObject | null {
    if (!this.painting) return null;
    const id = this.s.selection.single;
    const o = id === null ? undefined : this.s.layout.objects.find((x) => x.id === id);
    return o && o.type === 'tilemap' ? o : null;
  }

  // Pointer down at a layout point; false when painting does not take it (the layout tool does).
  down(x: number, y: number, button: number): boolean {
    const o = this.target();
    if (!o || (button !== 0 && button !== 2)) return false;
    const g = readGrid(o.tm);
    const at = cellOf(o, g, x, y);
    if (!at) return false;
    const erase = button === 2 || this.tool === 'erase';
    this.stroke = { id: o.id, tile: erase ? EMPTY : this.tile, tool: this.tool, from: at, last: at, recorded: false };
    if (this.tool === 'fill') {
      this.apply(floodRegion(g, at.col, at.row));
      return this.finish();
    }
    if (this.tool !== 'rect') this.apply([at.row * g.cols + at.col]);
    return true;
  }

  move(x: number, y: number): void {
    const o = this.current();
    if (!o) {
      this.hoverAt(x, y);
      return;
    }
    const g = readGrid(o.tm);
    const st = this.stroke!;
    const c = unclampedCell(o, g, x, y);
    this.hover = { id: o.id, col: c.col, row: c.row };
    if (c.col === st.last.col && c.row === st.last.row) return;
    if (st.tool === 'rect') {
      st.last = c;
      return;
    }
    const cells = lineCells(st.last.col, st.last.row, c.col, c.row)
      .filter(([cc, rr]) => cc >= 0 && rr >= 0 && cc < g.cols && rr < g.rows)
      .map(([cc, rr]) => rr * g.cols + cc);
    st.last = c;
    this.apply(cells);
  }

  up(): void {
    const st = this.stroke;
    const o = this.current();
    if (st && o && st.tool === 'rect') this.apply(rectCells(readGrid(o.tm), st.from.col, st.from.row, st.last.col, st.last.row));
    this.finish();
  }

  // Tracks the cell under the pointer when no stroke is running.
  hoverAt(x: number, y: number): void {
    const o = this.target();
    const at = o ? cellOf(o, readGrid(o.tm), x, y) : null;
    this.hover = o && at ? { id: o.id, ...at } : null;
  }

  private current(): DocObject | null {
    const st = this.stroke;
    if (!st) return null;
    return this.s.layout.objects.find((x) => x.id === st.id && x.type === 'tilemap') ?? null;
  }

  // Paints cells of the stroke's map; the undo step is taken before the first change only.
  private apply(cells: number[]): void {
    const st = this.stroke;
    const o = this.current();
    if (!st || !o) return;
    const g = readGrid(o.tm);
    if (!cells.some((i) => g.d[i] !== st.tile)) return;
    if (!st.recorded) {
      this.s.record();
      st.recorded = true;
    }
    if (paintCells(g, cells, st.tile).length) bumpGrid(g);
    // Only the canvas follows the stroke; the panels update once it ends.
    this.s.emit('view');
  }

  private finish(): boolean {
    const st = this.stroke;
    this.stroke = null;
    if (st?.recorded) this.s.changed();
    return true;
  }
}

const cellOf = (o: DocObject, g: TileGrid, x: number, y: number) => cellAt(o, g, x, y);

function unclampedCell(o: DocObject, g: TileGrid, x: number, y: number): { col: number; row: number } {
  return {
    col: Math.floor((x - (o.x - (g.cols * g.tw) / 2)) / g.tw),
    row: Math.floor((y - (o.y - (g.rows * g.th) / 2)) / g.th),
  };
}

const paints = new WeakMap<Session, TilePaint>();
export function tilePaintOf(s: Session): TilePaint {
  let p = paints.get(s);
  if (!p) paints.set(s, (p = new TilePaint(s)));
  return p;
}

// A tilemap answers clicks only where it has a tile, unless it is the selected one.
export function tilemapHitFor(s: Session): (o: DocObject, x: number, y: number) => boolean {
  return (o, x, y) => {
    if (s.selection.has(o.id)) return true;
    const g = readGrid(o.tm);
    const at = cellAt(o, g, x, y);
    return !!at && getCell(g, at.col, at.row) >= 0;
  };
}

// Palette clicks: pick the tile, or in solid-editing mode toggle its solid mark (one undo step).
export function paletteClick(s: Session, paint: TilePaint, o: DocObject, tile: number): void {
  if (!paint.editSolids) {
    paint.tile = tile;
    return;
  }
  s.step(() => {
    const g = readGrid(o.tm);
    g.sol = isSolid(g, tile) ? g.sol.filter((t) => t !== tile) : [...g.sol, tile].sort((a, b) => a - b);
    bumpGrid(g);
  });
}

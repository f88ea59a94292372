// Grid settings of the layout editor and snapping positions to them.
import type { Project } from '../../doc';

export type SnapMode = 'tl' | 'c';

export interface GridSettings {
  show: boolean;
  snap: boolean;
  /** Smart guides. */
  sg: boolean;
  w: number;
  h: number;
  ox: number;
  oy: number;
  mode: SnapMode;
  major: number;
  col: string;
  /** Line opacity in percent. */
  op: number;
}

export const GRID_DEFAULTS: Readonly<GridSettings> = {
  show: true, snap: false, sg: true, w: 32, h: 32, ox: 0, oy: 0, mode: 'tl', major: 4, col: '#ffffff', op: 10,
};

const num = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const flag = (v: unknown, d: boolean) => (v === undefined || v === null ? d : !!v && v !== 0);

/** The document's grid with every default filled in (cells at least 1 px). Stored flags may be
 * numbers (1/0) or booleans. */
export function gridOf(doc: Pick<Project, 'grid'>): GridSettings {
  const g = (doc.grid ?? {}) as Record<string, unknown>;
  return {
    show: flag(g.show, GRID_DEFAULTS.show),
    snap: flag(g.snap, GRID_DEFAULTS.snap),
    sg: flag(g.sg, GRID_DEFAULTS.sg),
    w: Math.max(1, num(g.w, GRID_DEFAULTS.w)),
    h: Math.max(1, num(g.h, GRID_DEFAULTS.h)),
    ox: num(g.ox, 0),
    oy: num(g.oy, 0),
    mode: g.mode === 'c' ? 'c' : 'tl',
    major: Math.max(1, Math.round(num(g.major, GRID_DEFAULTS.major))),
    col: typeof g.col === 'string' ? g.col : GRID_DEFAULTS.col,
    op: Math.min(60, Math.max(2, num(g.op, GRID_DEFAULTS.op))),
  };
}

/** Nearest grid line to v. */
export const snapLine = (v: number, cell: number, offset: number) => Math.round((v - offset) / cell) * cell + offset;

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Where an object whose centre is at (x, y) lands: snapped to the grid when snapping applies
 * (the centre in "c" mode, the top-left corner in "tl" mode, size kept), else rounded to whole
 * pixels. */
export function snapCentre(box: Box, grid: GridSettings, snapping: boolean): { x: number; y: number } {
  if (!snapping) return { x: Math.round(box.x), y: Math.round(box.y) };
  if (grid.mode === 'c') return { x: snapLine(box.x, grid.w, grid.ox), y: snapLine(box.y, grid.h, grid.oy) };
  const left = snapLine(box.x - box.w / 2, grid.w, grid.ox);
  const top = snapLine(box.y - box.h / 2, grid.h, grid.oy);
  return { x: left + box.w / 2, y: top + box.h / 2 };
}

/** A point (a resize corner) on the nearest grid crossing, or rounded. */
export function snapPoint(x: number, y: number, grid: GridSettings, snapping: boolean): { x: number; y: number } {
  if (!snapping) return { x: Math.round(x), y: Math.round(y) };
  return { x: snapLine(x, grid.w, grid.ox), y: snapLine(y, grid.h, grid.oy) };
}

/** One arrow-key step: 10 px, or one cell when snapping. */
export function nudgeStep(grid: GridSettings): { x: number; y: number } {
  return grid.snap ? { x: grid.w, y: grid.h } : { x: 10, y: 10 };
}

// The sheet's view settings stored in the document's `ui` member: block density, zoom and the
// width of the conditions column. Every read fills in defaults, so an old or damaged value never
// breaks the sheet.
import type { DocEvent, Project } from '../../../doc';
import { walkEvents } from './sheet_ops';

export type Density = 'n' | 'c' | 'm';
export const DENSITIES: { key: Density; label: string }[] = [
  { key: 'n', label: 'Cómodo' },
  { key: 'c', label: 'Compacto' },
  { key: 'm', label: 'Mini' },
];
export const ZOOM_MIN = 60;
export const ZOOM_MAX = 140;
export const ZOOM_STEP = 5;
export const SPLIT_MIN = 140;
export const SPLIT_ACTIONS_MIN = 180;
export const SPLIT_DEFAULT = 420;

export interface SheetView {
  dens: Density;
  zoom: number;
  /** Stored conditions column width; null until the user drags the splitter. */
  split: number | null;
}

export function clampZoom(v: unknown): number {
  const n = Number(v);
  if (!Number.isFinite(n)) return 100;
  const stepped = Math.round(n / ZOOM_STEP) * ZOOM_STEP;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, stepped));
}

/** Conditions column width for an event row `eventWidth` pixels wide; without a stored width,
 * a little under half the row (at most 420 px). */
export function clampSplit(v: unknown, eventWidth: number): number {
  const n = v === null || v === undefined || v === '' ? NaN : Number(v);
  const want = Number.isFinite(n) ? n : Math.min(SPLIT_DEFAULT, eventWidth * 0.45);
  const max = Math.max(SPLIT_MIN, eventWidth - SPLIT_ACTIONS_MIN);
  return Math.round(Math.min(max, Math.max(SPLIT_MIN, want)));
}

export function readView(doc: Project): SheetView {
  const ui = doc.ui && typeof doc.ui === 'object' ? doc.ui : {};
  const dens = ui.dens === 'n' || ui.dens === 'm' ? ui.dens : 'c';
  const split = Number(ui.split);
  return { dens, zoom: clampZoom(ui.zoom ?? 100), split: Number.isFinite(split) && split > 0 ? split : null };
}

export function writeView(doc: Project, change: Partial<SheetView>): void {
  const ui = doc.ui && typeof doc.ui === 'object' ? doc.ui : {};
  doc.ui = { ...ui, ...change };
}

/** Folds or unfolds every event of a list (sub-events included). */
export function setAllFolded(events: DocEvent[], folded: boolean): void {
  walkEvents(events, (ev) => {
    if (folded) ev.col = true;
    else delete ev.col;
  });
}

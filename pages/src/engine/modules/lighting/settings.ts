// The layout's lighting settings (`layout.light`): defaults, and the repair every loaded layout
// gets so that the drawing and the actions only ever see numbers inside their ranges.
import type { Project } from '../../doc';

export interface LightSettings {
  on: number; // darkness active (1/0); glows still show with it off
  amb: string; // colour of the darkness
  lvl: number; // 0 (day) … 100 (only lit parts visible)
  res: number; // light-map resolution in % of the canvas
  max: number; // most lights drawn
  above: number; // id of the highest darkened layer; 0 = all but the fixed layers on top
  sh: number; // shadows allowed (1/0)
}

export const DEFAULT_LIGHT: Readonly<LightSettings> = { on: 1, amb: '#0b1230', lvl: 70, res: 60, max: 48, above: 0, sh: 1 };
export const RES_CHOICES = [100, 75, 60, 40];

const HEX = /^#[0-9a-f]{6}$/i;

export const isColour = (v: unknown): v is string => typeof v === 'string' && HEX.test(v.trim());

function number(v: unknown): number {
  if (typeof v === 'number') return v;
  if (typeof v === 'boolean') return v ? 1 : 0;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return NaN;
}

function clamp(v: unknown, lo: number, hi: number, d: number, round = false): number {
  let n = number(v);
  if (!Number.isFinite(n)) return d;
  if (round) n = Math.round(n);
  return Math.min(hi, Math.max(lo, n));
}

const flag = (v: unknown, d: number): number => (v === undefined || v === null || v === '' ? d : number(v) || v === true ? 1 : 0);

// Any stored value → complete settings. Missing fields take their defaults; numbers are clamped.
export function readSettings(raw: unknown): LightSettings {
  const r = raw && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  const above = number(r.above);
  return {
    on: flag(r.on, DEFAULT_LIGHT.on),
    amb: isColour(r.amb) ? r.amb.trim().toLowerCase() : DEFAULT_LIGHT.amb,
    lvl: clamp(r.lvl, 0, 100, DEFAULT_LIGHT.lvl),
    res: clamp(r.res, 25, 100, DEFAULT_LIGHT.res),
    max: clamp(r.max, 1, 500, DEFAULT_LIGHT.max, true),
    above: Number.isFinite(above) && above > 0 ? Math.floor(above) : 0,
    sh: flag(r.sh, DEFAULT_LIGHT.sh),
  };
}

// Normalisation step: a layout `light` that is not an object is dropped (no lighting); an object
// is completed and clamped in place, keeping any extra fields it carries.
export function normaliseLighting(doc: Project): void {
  for (const layout of doc.layouts) {
    const raw = (layout as { light?: unknown }).light;
    if (raw === undefined) continue;
    if (!raw || typeof raw !== 'object' || Array.isArray(raw)) {
      delete (layout as { light?: unknown }).light;
      continue;
    }
    Object.assign(raw, readSettings(raw));
  }
}

// The settings object of a layout, created with the defaults on first change.
export function ensureSettings(layout: { light?: unknown }): LightSettings & Record<string, unknown> {
  const raw = layout.light;
  if (raw && typeof raw === 'object' && !Array.isArray(raw)) return Object.assign(raw, readSettings(raw)) as LightSettings & Record<string, unknown>;
  const fresh = { ...DEFAULT_LIGHT };
  layout.light = fresh;
  return fresh;
}

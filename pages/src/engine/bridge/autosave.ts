// The 15-second autosave check: decides whether to save the bound file or, for a project that
// has no file yet, to remind the user once. Everything that pauses autosave is an input here so
// the rule can be checked without timers.
import { isDirty, type FileBinding, type OpenProject } from './binding';

export const AUTOSAVE_CHECK_MS = 15_000;

export interface AutosaveState {
  binding: FileBinding;
  project: OpenProject | null;
  minutes: number;
  now: number;
  // The start screen is shown or a game runs inside the editor window.
  paused: boolean;
}

export type AutosaveStep = 'save' | 'remind' | null;

export function autosaveStep(s: AutosaveState): AutosaveStep {
  const { binding: b, project: p } = s;
  if (!p || p.guest || s.paused || !(s.minutes > 0)) return null;
  const interval = s.minutes * 60_000;
  if (b.file !== null) return isDirty(b, p) && s.now - b.last >= interval ? 'save' : null;
  if (b.nag || b.chg === 0 || s.now - b.born < interval) return null;
  return 'remind';
}

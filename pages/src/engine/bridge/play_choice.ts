// The Last Play Choice and what F5 / F6 make of it: F5 replays it (from the start in a separate
// window before the first play), F6 plays the same start point in debug mode inside the editor.
export interface PlayChoice {
  mode: 'start' | 'id';
  lid: number | null;
  dbg: boolean;
  here: boolean;
}

export const FIRST_PLAY: PlayChoice = { mode: 'start', lid: null, dbg: false, here: false };

export type ReplayKey = 'F5' | 'F6';

export function replayKey(e: { key: string; ctrlKey: boolean; altKey: boolean; shiftKey: boolean; metaKey: boolean }): ReplayKey | null {
  if (e.ctrlKey || e.altKey || e.shiftKey || e.metaKey) return null;
  return e.key === 'F5' || e.key === 'F6' ? e.key : null;
}

export function replayChoice(last: PlayChoice | null, key: ReplayKey): PlayChoice {
  const base = last ?? FIRST_PLAY;
  return key === 'F5' ? { ...base } : { ...base, dbg: true, here: true };
}

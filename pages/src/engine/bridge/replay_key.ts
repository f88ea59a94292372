// F5 and F6 in the editor window: only without modifiers (Ctrl+F5 and friends stay the browser's
// or the page's). What they play is the editor's play controller's business.
export type ReplayKey = 'F5' | 'F6';

export function replayKey(e: { key: string; ctrlKey: boolean; altKey: boolean; shiftKey: boolean; metaKey: boolean }): ReplayKey | null {
  if (e.ctrlKey || e.altKey || e.shiftKey || e.metaKey) return null;
  return e.key === 'F5' || e.key === 'F6' ? e.key : null;
}

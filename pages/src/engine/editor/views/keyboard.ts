// The editor's keyboard shortcuts.
import { deleteSelection, nudge } from '../model/edits';
import { closeTopDialog, dialogOpen } from './dialog';
import { closeMenu } from './menu';
import { exportDialog } from './dialogs';
import type { Session } from '../model/session';

/** What the keys act on besides the session. */
export interface KeyTarget {
  readonly s: Session;
  save(): void;
  saveAs(): void;
  playCurrent(): void;
  say: (text: string) => void;
  /** The sprite or menu tab's own keys; true when it used the key. */
  tabKey?(e: KeyboardEvent): boolean;
}

const ARROWS: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

function typing(e: KeyboardEvent): boolean {
  const t = e.target as HTMLElement | null;
  return !!t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT' || t.isContentEditable);
}

export function handleKey(screen: KeyTarget, e: KeyboardEvent): void {
  const s = screen.s;
  const ctrl = e.ctrlKey || e.metaKey;
  if (e.key === 'Escape') {
    if (closeMenu() || closeTopDialog()) e.preventDefault();
    return;
  }
  if (dialogOpen()) return;
  const run = (fn: () => void) => {
    e.preventDefault();
    fn();
  };
  if (ctrl) {
    const k = e.key.toLowerCase();
    if (k === 's' && !e.shiftKey) return run(() => screen.save());
    if (k === 's' && e.shiftKey) return run(() => screen.saveAs());
    if (k === 'e' && e.shiftKey) return run(() => void exportDialog(s.doc, screen.say));
    if (typing(e)) return;
    if (k === 'z' && !e.shiftKey) return run(() => s.undo());
    if (k === 'y' || (k === 'z' && e.shiftKey)) return run(() => s.redo());
    if (e.key === 'Enter') return run(() => screen.playCurrent());
    if (e.key === 'Tab') return run(() => {
      s.tabs.cycle(e.shiftKey ? -1 : 1);
      s.selection.clear();
      s.emit('tabs');
    });
    if (k === 'w') return run(() => s.closeTab(s.tabs.active));
    return;
  }
  if (typing(e)) return;
  if (screen.tabKey?.(e)) return void e.preventDefault();
  if (e.key === 'F2') return run(() => document.getElementById('inspector-name')?.focus());
  const arrow = ARROWS[e.key];
  if (arrow && s.tabs.current?.kind === 'layout' && s.selection.size) return run(() => nudge(s, arrow[0], arrow[1], performance.now()));
  if (e.key === 'Delete' && s.tabs.current?.kind === 'layout') return run(() => deleteSelection(s));
}

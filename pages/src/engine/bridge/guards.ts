// Browser shortcuts that make no sense in a launcher window (reload, print, find, history, view
// source…) lose their default action; the page's own handlers still see the keys. Only on the
// launcher windows' fixed ports, and never for an event another handler already cancelled.
import { GUARDED_PORTS, launcherPort } from './detect';

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey?: boolean;
}

const CTRL_LETTERS = new Set(['r', 'p', 'f', 'u', 'o', 's', 'g', 'j', 'h', 'd']);

export function guardedKey(e: KeyLike): boolean {
  if (e.key === 'F5' || e.key === 'F3') return true;
  if ((e.ctrlKey || e.metaKey) && !e.altKey && CTRL_LETTERS.has(e.key.toLowerCase())) return true;
  return e.altKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight');
}

export const guardsApply = (href: string) => GUARDED_PORTS.includes(launcherPort(href) ?? -1);

function editable(target: EventTarget | null): boolean {
  const el = target as (Element & { isContentEditable?: boolean }) | null;
  if (!el || typeof el.closest !== 'function') return false;
  return !!el.closest('input, textarea, select') || !!el.isContentEditable;
}

const carriesFiles = (e: DragEvent) => !!e.dataTransfer && Array.from(e.dataTransfer.types ?? []).includes('Files');

export function installShortcutGuards(w: Window): void {
  w.addEventListener('keydown', (e) => {
    if (!e.defaultPrevented && guardedKey(e)) e.preventDefault();
  });
  w.addEventListener('contextmenu', (e) => {
    if (!e.defaultPrevented && !editable(e.target)) e.preventDefault();
  });
  w.addEventListener('mouseup', (e) => {
    if (!e.defaultPrevented && (e.button === 3 || e.button === 4)) e.preventDefault();
  });
  const noFiles = (e: DragEvent) => {
    if (e.defaultPrevented || !carriesFiles(e)) return;
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'none';
  };
  w.addEventListener('dragover', noFiles);
  w.addEventListener('drop', noFiles);
}

// Inside the launcher's Mobile window the page behaves like an app: the browser's reload, print,
// find, view-source, history and file-drop shortcuts do nothing.

const CTRL_KEYS = new Set(['r', 'p', 'f', 'u', 'o', 's', 'g', 'j', 'h', 'd']);
export const LAUNCHER_ORIGIN = 'http://127.0.0.1:17872';

/** Whether a key press is one the launcher window swallows. */
export function guardedKey(e: { key: string; ctrlKey: boolean; metaKey: boolean; altKey: boolean }): boolean {
  if (e.key === 'F5' || e.key === 'F3') return true;
  if ((e.ctrlKey || e.metaKey) && !e.altKey && CTRL_KEYS.has(e.key.toLowerCase())) return true;
  return e.altKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight');
}

function editable(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || !el.closest) return false;
  return !!el.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]');
}

export function installGuards(origin = location.origin): void {
  if (origin !== LAUNCHER_ORIGIN) return;
  const stop = (e: Event) => { if (!e.defaultPrevented) e.preventDefault(); };
  window.addEventListener('keydown', (e) => { if (!e.defaultPrevented && guardedKey(e)) e.preventDefault(); });
  window.addEventListener('contextmenu', (e) => { if (!e.defaultPrevented && !editable(e.target)) e.preventDefault(); });
  window.addEventListener('mouseup', (e) => { if (e.button === 3 || e.button === 4) stop(e); });
  for (const type of ['dragover', 'drop'] as const) {
    window.addEventListener(type, (e) => {
      if (e.defaultPrevented) return;
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'none';
    });
  }
}

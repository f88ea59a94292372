// Drop-down menus of the top bar; a click outside or Escape closes them.
import { h } from './dom';

export type MenuEntry = { label: string; run: () => void; hint?: string } | 'sep' | HTMLElement;

let open: HTMLElement | null = null;

export function closeMenu(): boolean {
  if (!open) return false;
  open.remove();
  open = null;
  return true;
}

export function showMenu(anchor: HTMLElement, entries: MenuEntry[], id: string): HTMLElement {
  closeMenu();
  const el = h('div', { class: 'menu', id, role: 'menu' }, ...entries.map((e) => {
    if (e === 'sep') return h('hr', {});
    if (e instanceof HTMLElement) return e;
    return h('button', { type: 'button', role: 'menuitem', title: e.hint, on: { click: () => {
      closeMenu();
      e.run();
    } } }, e.label);
  }));
  const r = anchor.getBoundingClientRect();
  el.style.left = `${Math.max(4, Math.min(r.left, window.innerWidth - 300))}px`;
  el.style.top = `${r.bottom + 4}px`;
  document.body.append(el);
  open = el;
  setTimeout(() => {
    const away = (ev: MouseEvent) => {
      if (open === el && !el.contains(ev.target as Node)) closeMenu();
      if (open !== el) window.removeEventListener('mousedown', away, true);
    };
    window.addEventListener('mousedown', away, true);
  });
  return el;
}

// Small DOM helpers shared by the Mobile screens.

import { icon, type IconName } from './icons';

type Child = Node | string | null | undefined | false;
type Props = Record<string, unknown> & { class?: string; on?: Record<string, (e: Event) => void> };

export function h<K extends keyof HTMLElementTagNameMap>(tag: K, props: Props = {}, ...children: Child[]): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (v === undefined || v === null || v === false) continue;
    if (k === 'class') el.className = String(v);
    else if (k === 'on') for (const [ev, fn] of Object.entries(v as Record<string, (e: Event) => void>)) el.addEventListener(ev, fn);
    else if (k === 'style') el.setAttribute('style', String(v));
    else if (k in el && typeof v !== 'string') (el as unknown as Record<string, unknown>)[k] = v;
    else el.setAttribute(k, v === true ? '' : String(v));
  }
  for (const c of children) if (c !== null && c !== undefined && c !== false) el.append(c);
  return el;
}

// Symbols written in button labels and the icon drawn for each.
const GLYPHS: Record<string, IconName> = {
  '✎': 'edit', '＋': 'plus', '▲': 'up', '▼': 'down', '🗑': 'trash', '⧉': 'copy', '◀': 'left', '▶': 'right',
  '⏵': 'play', '■': 'stop', '⏱': 'clock', '↶': 'undo', '↷': 'redo', '⋯': 'more', '⚙': 'gear', '📂': 'folder',
  '✨': 'sparkle', '⇄': 'sync', '‹': 'back', '×': 'close', '⟲': 'clock', '⇢': 'folder', '⇩': 'download',
  '👁': 'eye', '–': 'eyeoff', '🔒': 'lock', '🔓': 'unlock', '◫': 'layers',
};

/** Content of a button: a known symbol becomes its icon; "symbol text" becomes icon + text. */
function labelContent(label: string | Node): Node[] {
  if (typeof label !== 'string') return [label];
  if (GLYPHS[label]) return [icon(GLYPHS[label])];
  const first = [...label][0];
  if (first && GLYPHS[first] && label.slice(first.length).startsWith(' ')) {
    return [icon(GLYPHS[first]), h('span', {}, label.slice(first.length + 1))];
  }
  return [document.createTextNode(label)];
}

export function button(label: string | Node, onClick: () => void, cls = 'btn', title?: string): HTMLButtonElement {
  return h('button', { class: cls, type: 'button', title, 'aria-label': title, on: { click: (e) => { e.stopPropagation(); onClick(); } } }, ...labelContent(label));
}

/** A button showing a line icon; `title` is its name for touch readers and tests. */
export function iconButton(name: IconName, onClick: () => void, title: string, cls = 'btn icon'): HTMLButtonElement {
  return button(icon(name), onClick, cls, title);
}

/** A button with an icon and a visible label. */
export function labelButton(name: IconName, label: string, onClick: () => void, cls = 'btn'): HTMLButtonElement {
  const b = h('button', { class: cls, type: 'button', on: { click: (e) => { e.stopPropagation(); onClick(); } } }, icon(name), h('span', {}, label));
  return b;
}

let toastTimer: ReturnType<typeof setTimeout> | undefined;
/** A short message at the bottom of the screen. */
export function toast(text: string, ms = 3200): void {
  let el = document.getElementById('vm-toast');
  if (!el) {
    el = h('div', { id: 'vm-toast', role: 'status' });
    document.body.append(el);
  }
  el.textContent = text;
  el.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el!.classList.remove('show'), ms);
}

/** A modal sheet; resolves with the value given to `close`, or null when dismissed. */
export function sheet<T>(title: string, build: (close: (v: T | null) => void) => Array<Node | null>): Promise<T | null> {
  return new Promise((resolve) => {
    const back = h('div', { class: 'vm-back' });
    const close = (v: T | null) => {
      back.remove();
      resolve(v);
    };
    const box = h('div', { class: 'vm-sheet', role: 'dialog', 'aria-label': title }, h('h3', {}, title), ...build(close).filter((n): n is Node => n !== null));
    back.append(box);
    back.addEventListener('pointerdown', (e) => { if (e.target === back) close(null); });
    document.body.append(back);
    box.querySelector<HTMLInputElement>('input,select,textarea')?.focus();
  });
}

export function askText(title: string, value: string, okLabel = 'Aceptar'): Promise<string | null> {
  return sheet<string>(title, (close) => {
    const input = h('input', { class: 'vm-input', value, enterkeyhint: 'done' });
    input.addEventListener('keydown', (e) => { if (e.key === 'Enter') close(input.value); });
    return [input, h('div', { class: 'vm-row end' }, button('Cancelar', () => close(null), 'btn ghost'), button(okLabel, () => close(input.value), 'btn primary'))];
  });
}

export function confirmSheet(title: string, text: string, okLabel: string): Promise<boolean> {
  return sheet<boolean>(title, (close) => [
    h('p', {}, text),
    h('div', { class: 'vm-row end' }, button('Cancelar', () => close(false), 'btn ghost'), button(okLabel, () => close(true), 'btn danger')),
  ]).then((v) => v === true);
}

/** A list of choices; resolves with the chosen key. */
export function choose(title: string, items: Array<[string, string]>): Promise<string | null> {
  return sheet<string>(title, (close) => [
    h('div', { class: 'vm-choices' }, ...items.map(([k, label]) => button(label, () => close(k), 'btn choice'))),
    button('Cancelar', () => close(null), 'btn ghost'),
  ]);
}

export function when(t: number): string {
  const d = new Date(t);
  return d.toLocaleDateString('es', { day: 'numeric', month: 'short', year: 'numeric' }) + ' ' + d.toLocaleTimeString('es', { hour: '2-digit', minute: '2-digit' });
}

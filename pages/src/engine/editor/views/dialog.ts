// Modal dialogs: a title, a body and buttons; Escape or the backdrop closes the topmost with no
// answer.
import { h } from './dom';

export interface DialogButton<T> {
  label: string;
  value: T;
  kind?: 'primary' | 'danger';
}

interface Open {
  close: (v: unknown) => void;
}
const stack: Open[] = [];

export interface DialogOptions<T> {
  wide?: boolean;
  bind?: (close: (v: T) => void) => void;
  /** A press on the backdrop this soon after opening is the end of the click that opened it. */
  settleMs?: number;
}

export function dialog<T>(title: string, body: Node | string, buttons: DialogButton<T>[], opts: DialogOptions<T> = {}): Promise<T | null> {
  return new Promise((resolve) => {
    const backdrop = h('div', { class: 'dlg-back' });
    const content = typeof body === 'string' ? h('div', { class: 'dlg-body', html: body }) : h('div', { class: 'dlg-body' }, body);
    const entry: Open = {
      close: (v) => {
        backdrop.remove();
        stack.splice(stack.indexOf(entry), 1);
        resolve(v as T | null);
      },
    };
    opts.bind?.((v) => entry.close(v));
    const row = h('div', { class: 'dlg-buttons' }, ...buttons.map((b) =>
      h('button', { type: 'button', class: b.kind ?? '', on: { click: () => entry.close(b.value) } }, b.label)));
    const box = h('div', { class: 'dlg' + (opts.wide ? ' wide' : ''), role: 'dialog', 'aria-label': title },
      title ? h('h2', {}, title) : null, content, buttons.length ? row : null);
    backdrop.append(box);
    const opened = performance.now();
    backdrop.addEventListener('mousedown', (e) => {
      if (e.target === backdrop && performance.now() - opened >= (opts.settleMs ?? 0)) entry.close(null);
    });
    stack.push(entry);
    document.body.append(backdrop);
    (box.querySelector('input, button.primary, button') as HTMLElement | null)?.focus();
  });
}

/** Closes the topmost dialog (Escape); false when none was open. */
export function closeTopDialog(): boolean {
  const top = stack[stack.length - 1];
  if (!top) return false;
  top.close(null);
  return true;
}

export const dialogOpen = () => stack.length > 0;

export function closeAllDialogs(): void {
  while (stack.length) stack[stack.length - 1].close(null);
}

/** A question in HTML with one confirming button; true when confirmed. */
export async function confirmHtml(html: string, ok: string, kind: 'primary' | 'danger' = 'danger'): Promise<boolean> {
  return (await dialog('', html, [{ label: ok, value: true, kind }, { label: 'Cancelar', value: false }])) === true;
}

/** An alert with plain text (never HTML: it may carry a file's content). */
export async function alertText(text: string): Promise<void> {
  await dialog('', h('p', { class: 'pre' }, text), [{ label: 'Aceptar', value: true, kind: 'primary' }]);
}

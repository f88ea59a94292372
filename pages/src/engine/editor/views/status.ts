// The status line of the top bar (cleared after 4.5 s) and the toast at the bottom right.
import { h } from './dom';

const STATUS_MS = 4500;
const TOAST_MS = 2600;

export class StatusLine {
  private timer = 0;
  constructor(readonly el: HTMLElement) {}

  show(text: string): void {
    this.el.textContent = text;
    clearTimeout(this.timer);
    this.timer = window.setTimeout(() => (this.el.textContent = ''), STATUS_MS);
  }
}

export function toast(text: string): void {
  const el = h('div', { class: 'toast' }, text);
  document.body.append(el);
  requestAnimationFrame(() => el.classList.add('in'));
  setTimeout(() => {
    el.classList.remove('in');
    setTimeout(() => el.remove(), 400);
  }, TOAST_MS);
}

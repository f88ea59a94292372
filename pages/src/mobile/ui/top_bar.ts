// The bar at the top of every screen inside a project: back, title, the save status line.

import type { App } from './app';
import { button, h } from './dom';

export function statusLine(app: App): HTMLElement {
  const el = h('span', { class: 'vm-status', id: 'vm-status' });
  const off = app.onStatus((t) => {
    if (!el.isConnected && el.dataset.live) return off();
    el.dataset.live = '1';
    el.textContent = t;
  });
  return el;
}

export function topBar(app: App, title: string, back: () => void, ...extra: Node[]): HTMLElement {
  return h('header', { class: 'vm-top' }, button('‹', back, 'btn icon', 'Volver'), h('div', { class: 'vm-top-title' }, h('b', {}, title), statusLine(app)), ...extra);
}

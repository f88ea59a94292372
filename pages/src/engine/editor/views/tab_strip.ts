// The tab strip over the centre: one tab per open layout, sheet, menu or sprite editor, with "×"; layout tabs carry a
// small thumbnail and the buttons "▶ Vista previa" and "Ajustar vista".
import type { Layout } from '../../doc';
import type { Session } from '../model/session';
import { findMenu } from '../model/menu_edits';
import { findSprite } from '../model/sprite_edits';
import { clear, h } from './dom';

function thumbnail(layout: Layout): HTMLCanvasElement {
  const c = h('canvas', { class: 'thumb', width: 32, height: 18 });
  const ctx = c.getContext('2d');
  if (!ctx) return c;
  const k = Math.min(32 / layout.w, 18 / layout.h);
  ctx.fillStyle = layout.bg || '#2a2d3a';
  ctx.fillRect(0, 0, 32, 18);
  ctx.translate((32 - layout.w * k) / 2, (18 - layout.h * k) / 2);
  ctx.scale(k, k);
  const visible = new Set(layout.layers.filter((l) => l.vis !== false).map((l) => l.id));
  for (const o of layout.objects.slice(0, 400)) {
    if (!visible.has(o.layer) || o.hid) continue;
    ctx.fillStyle = String(o.color ?? '#7c5cff');
    ctx.fillRect(o.x - o.w / 2, o.y - o.h / 2, o.w, o.h);
  }
  return c;
}

export class TabStrip {
  readonly el = h('div', { id: 'tabs', class: 'tabs' });

  constructor(private readonly s: Session, private readonly hooks: { preview: () => void; fit: () => void; previewing: () => boolean }) {}

  render(): void {
    const s = this.s;
    const tabs = s.tabs.list.map((t, i) => {
      const item = t.kind === 'layout' ? s.doc.layouts.find((l) => l.id === t.id)
        : t.kind === 'sprite' ? findSprite(s.doc, t.id)?.obj
          : t.kind === 'menu' ? findMenu(s.doc, t.id) : s.doc.sheets.find((x) => x.id === t.id);
      const name = item?.name ?? '?';
      return h('div', { class: 'tab' + (i === s.tabs.active ? ' active' : ''), role: 'tab', 'aria-selected': String(i === s.tabs.active) },
        t.kind === 'layout' && item ? thumbnail(item as Layout) : h('span', {}, t.kind === 'sprite' ? '🎞️' : t.kind === 'menu' ? '🧭' : '📜'),
        h('button', { type: 'button', class: 'tab-name', on: { click: () => {
          s.tabs.active = i;
          s.selection.set(t.kind === 'sprite' ? [t.id] : []);
          s.emit('tabs');
        } } }, name),
        h('button', { type: 'button', class: 'icon', title: 'Cerrar pestaña', on: { click: () => s.closeTab(i) } }, '×'));
    });
    const onLayout = s.tabs.current?.kind === 'layout';
    clear(this.el, h('div', { class: 'tab-list' }, ...tabs), onLayout ? h('div', { class: 'tab-tools' },
      h('button', { type: 'button', class: 'small', on: { click: () => this.hooks.preview() } }, this.hooks.previewing() ? '■ Vista previa' : '▶ Vista previa'),
      h('button', { type: 'button', class: 'small', on: { click: () => this.hooks.fit() } }, 'Ajustar vista')) : null);
  }
}

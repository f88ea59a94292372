// "Ver" on a pin card: a template object is shown in its list; a placed object or a point opens
// its layout, and a menu opens, in a view-only overlay (nothing there can be edited).

import type { Layout } from '../../engine/doc/index';
import { PIN_GONE, pinPlace, pinTitle, type Pin } from '../../common/workspace/pins';
import { STAGE_H, STAGE_W, menusOf } from '../../common/menus/model';
import { menuItemElement } from '../editors/menus/view';
import type { App } from '../ui/app';
import { button, h, toast } from '../ui/dom';
import { layoutPreview } from './pin_preview';

export const EVENT_ON_PC = 'Ese evento se ve en la PC: VORAN Mobile no edita hojas de eventos';

const images = new Map<string, HTMLImageElement>();

function image(src: string, redraw: () => void): HTMLImageElement | null {
  let img = images.get(src);
  if (!img) {
    img = new Image();
    img.addEventListener('load', redraw, { once: true });
    img.src = src;
    images.set(src, img);
  }
  return img.complete && img.naturalWidth > 0 ? img : null;
}

function overlay(title: string, body: Node): void {
  document.getElementById('vm-pin-view')?.remove();
  const close = () => document.getElementById('vm-pin-view')?.remove();
  document.body.append(h('div', { id: 'vm-pin-view', class: 'vm-pin-view', role: 'dialog', 'aria-label': title },
    h('div', { class: 'vm-row between' }, h('b', {}, title), h('span', { class: 'vm-tag' }, 'Solo ver'), button('Cerrar', close, 'btn small')),
    body));
}

function drawLayout(canvas: HTMLCanvasElement, layout: Layout, mark: { oid?: number; x?: number; y?: number }): void {
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth || 360, height = canvas.clientHeight || 240;
  canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(height * ratio);
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  const plan = layoutPreview(layout, width, height, mark);
  ctx.fillStyle = plan.bg;
  ctx.fillRect(plan.x, plan.y, plan.w, plan.h);
  ctx.imageSmoothingEnabled = false;
  const redraw = () => canvas.isConnected && drawLayout(canvas, layout, mark);
  for (const b of plan.boxes) {
    const img = b.image ? image(b.image, redraw) : null;
    if (img) ctx.drawImage(img, b.x, b.y, b.w, b.h);
    else {
      ctx.fillStyle = b.color;
      ctx.globalAlpha = 0.85;
      ctx.fillRect(b.x, b.y, b.w, b.h);
      ctx.globalAlpha = 1;
    }
  }
  ctx.lineWidth = 3;
  ctx.strokeStyle = '#ffd479';
  for (const b of plan.boxes.filter((x) => x.marked)) ctx.strokeRect(b.x - 3, b.y - 3, b.w + 6, b.h + 6);
  if (plan.point) {
    ctx.beginPath();
    ctx.arc(plan.point.x, plan.point.y, 10, 0, Math.PI * 2);
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(plan.point.x, plan.point.y, 3, 0, Math.PI * 2);
    ctx.fillStyle = '#ffd479';
    ctx.fill();
  }
}

function showLayout(layout: Layout, pin: Pin, mark: { oid?: number; x?: number; y?: number }): void {
  const canvas = h('canvas', { class: 'vm-pin-canvas', id: 'vm-pin-canvas', style: `aspect-ratio:${Math.max(1, layout.w)} / ${Math.max(1, layout.h)}` });
  overlay(`${layout.name} · ${layout.w} × ${layout.h}`, h('div', { class: 'vm-col' },
    h('p', { class: 'dim' }, pinTitle(pin)),
    pin.text ? h('p', {}, pin.text.slice(0, 280)) : null,
    canvas));
  requestAnimationFrame(() => drawLayout(canvas, layout, mark));
}

function showMenu(app: App, mid: number | string, pin: Pin): void {
  const menu = menusOf(app.doc!).find((m) => String(m.id) === String(mid));
  if (!menu) return toast(PIN_GONE);
  const stage = h('div', { class: 'me-stage', style: `width:${STAGE_W}px;height:${STAGE_H}px;background:${menu.bg}` }, ...menu.items.map((it) => menuItemElement(it)));
  stage.style.pointerEvents = 'none';
  const frame = h('div', { class: 'me-frame' }, stage);
  overlay(`Menú «${menu.name}»`, h('div', { class: 'vm-col' }, h('p', { class: 'dim' }, pinTitle(pin)), pin.text ? h('p', {}, pin.text.slice(0, 280)) : null, frame));
  requestAnimationFrame(() => (stage.style.transform = `scale(${frame.clientWidth / STAGE_W})`));
}

/** Jumps to the object in its list: the tab that lists it opens and its row is brought into view. */
function showInList(app: App, oid: number): void {
  const obj = app.doc!.layouts.flatMap((l) => l.objects).find((o) => o.id === oid)!;
  app.show('workspace', obj.type === 'particles' ? 'particles' : 'objects');
  const row = [...document.querySelectorAll<HTMLElement>('.vm-obj')].find((el) => el.dataset.name === obj.name);
  if (!row) return toast(`«${obj.name}» no está en la lista de objetos`);
  row.scrollIntoView({ block: 'center' });
  row.classList.add('vm-flash');
  setTimeout(() => row.classList.remove('vm-flash'), 2_400);
}

export function viewPin(app: App, pin: Pin): void {
  const doc = app.doc;
  const place = doc ? pinPlace(doc, pin) : null;
  if (!doc || !place) return toast(PIN_GONE);
  if (place.view === 'object') return showInList(app, place.oid);
  if (place.view === 'layout') {
    const layout = doc.layouts.find((l) => l.id === place.lid)!;
    return showLayout(layout, pin, { oid: place.oid, x: place.x, y: place.y });
  }
  if (place.view === 'menu') return showMenu(app, place.mid, pin);
  toast(EVENT_ON_PC);
}

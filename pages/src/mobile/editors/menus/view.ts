// The menu editor: a 1920 × 1080 stage scaled to the screen; components are added, dragged,
// resized and edited in a property panel.

import { pickedFileTooLarge } from '../../../engine/doc/index';
import type { App } from '../../ui/app';
import { askText, button, confirmSheet, h, toast } from '../../ui/dom';
import { decodeImageFile, pickFile } from '../../ui/files';
import { topBar } from '../../ui/top_bar';
import { COMPONENTS, STAGE_H, STAGE_W, addItem, clampItem, menusOf, removeItem, restack, type MenuItem, type MenuScreen } from '../../../common/menus/model';

/** One component as it looks on the stage (the editor adds its grip and gestures). */
export function menuItemElement(it: MenuItem, selected = false): HTMLElement {
  const el = h('div', { class: `me-item me-${it.k}` + (selected ? ' on' : ''), style: `left:${it.x}px;top:${it.y}px;width:${it.w}px;height:${it.h}px` });
  if (it.k === 'button') { el.style.background = it.color; el.style.color = it.color2 ?? '#fff'; el.style.fontSize = `${it.size ?? 44}px`; el.textContent = it.text ?? ''; }
  else if (it.k === 'text') { el.style.color = it.color; el.style.fontSize = `${it.size ?? 56}px`; el.textContent = it.text ?? ''; }
  else if (it.k === 'panel') { el.style.background = it.color; el.style.borderColor = it.color2 ?? 'transparent'; }
  else if (it.k === 'image') { el.style.background = it.img ? `center / contain no-repeat url("${it.img}")` : it.color; if (!it.img) el.textContent = 'Imagen'; }
  else { el.style.background = it.color2 ?? '#2a2d3a'; el.append(h('span', { class: 'me-fill', style: `width:${Math.max(0, Math.min(100, ((it.val ?? 0) / (it.max || 100)) * 100))}%;background:${it.color}` })); }
  return el;
}

export function renderMenuEditor(app: App, menuId: unknown): Node {
  const doc = app.doc!;
  const menu = menusOf(doc).find((m) => m.id === menuId) as MenuScreen | undefined;
  if (!menu) throw new Error('menu not found');
  let selected: MenuItem | null = null;
  const stage = h('div', { class: 'me-stage', style: `width:${STAGE_W}px;height:${STAGE_H}px;background:${menu.bg}` });
  const frame = h('div', { class: 'me-frame' }, stage);
  const panel = h('div', { class: 'me-props' });
  let scale = 1;

  // The frame keeps the stage's proportions by itself (CSS aspect-ratio); only the scale follows it.
  const fit = () => {
    scale = frame.clientWidth / STAGE_W;
    stage.style.transform = `scale(${scale})`;
  };

  const drawItem = (it: MenuItem): HTMLElement => {
    const el = menuItemElement(it, it === selected);
    const grip = h('span', { class: 'me-grip' });
    el.append(grip);
    drag(el, it, false);
    drag(grip, it, true);
    return el;
  };

  const drag = (el: HTMLElement, it: MenuItem, resize: boolean) => {
    el.addEventListener('pointerdown', (e) => {
      e.stopPropagation();
      selected = it;
      el.setPointerCapture(e.pointerId);
      const sx = e.clientX, sy = e.clientY, ox = it.x, oy = it.y, ow = it.w, oh = it.h;
      let moved = false;
      const move = (ev: PointerEvent) => {
        const dx = (ev.clientX - sx) / scale, dy = (ev.clientY - sy) / scale;
        if (resize) { it.w = ow + dx; it.h = oh + dy; } else { it.x = ox + dx; it.y = oy + dy; }
        clampItem(it);
        moved = true;
        el.style.left = `${it.x}px`; el.style.top = `${it.y}px`; el.style.width = `${it.w}px`; el.style.height = `${it.h}px`;
      };
      const up = () => {
        el.removeEventListener('pointermove', move);
        el.removeEventListener('pointerup', up);
        el.removeEventListener('pointercancel', up);
        if (moved) app.changed();
        refresh();
      };
      el.addEventListener('pointermove', move);
      el.addEventListener('pointerup', up);
      el.addEventListener('pointercancel', up);
    });
  };

  const field = (label: string, value: string | number, type: string, set: (v: string) => void) => {
    const input = h('input', { class: 'vm-input small', type, value: String(value), 'aria-label': label });
    input.addEventListener('change', () => { set(input.value); if (selected) clampItem(selected); app.changed(); refresh(); });
    return h('label', { class: 'vm-field' }, h('span', {}, label), input);
  };

  const refreshPanel = () => {
    const it = selected;
    if (!it) {
      panel.replaceChildren(
        h('p', { class: 'dim' }, 'Toca un componente para editarlo, arrástralo para moverlo y usa la esquina para cambiar su tamaño.'),
        field('Fondo', menu.bg, 'color', (v) => { menu.bg = v; stage.style.background = v; }),
        button('Cambiar nombre del menú', async () => { const n = await askText('Nombre del menú', menu.name); if (n && n.trim()) { menu.name = n.trim(); app.changed(); app.show('menu', menu.id); } }, 'btn small'));
      return;
    }
    const num = (k: 'x' | 'y' | 'w' | 'h') => field(k.toUpperCase(), it[k], 'number', (v) => { it[k] = Number(v) || 0; });
    panel.replaceChildren(...[
      h('b', {}, COMPONENTS.find(([k]) => k === it.k)![1]),
      it.k === 'button' || it.k === 'text' ? field('Texto', it.text ?? '', 'text', (v) => { it.text = v; }) : null,
      h('div', { class: 'vm-row wrap' }, num('x'), num('y'), num('w'), num('h')),
      field(it.k === 'bar' ? 'Relleno' : 'Color', it.color, 'color', (v) => { it.color = v; }),
      it.k !== 'text' && it.k !== 'image' ? field(it.k === 'button' ? 'Color del texto' : it.k === 'bar' ? 'Fondo' : 'Borde', it.color2 ?? '#ffffff', 'color', (v) => { it.color2 = v; }) : null,
      it.k === 'button' || it.k === 'text' ? field('Tamaño de letra', it.size ?? 44, 'number', (v) => { it.size = Math.max(6, Math.min(300, Number(v) || 44)); }) : null,
      it.k === 'bar' ? field('Valor', it.val ?? 70, 'number', (v) => { it.val = Number(v) || 0; }) : null,
      it.k === 'bar' ? field('Máximo', it.max ?? 100, 'number', (v) => { it.max = Math.max(1, Number(v) || 100); }) : null,
      it.k === 'image' ? button('Elegir imagen', async () => {
        const file = await pickFile('image/*');
        if (!file) return;
        { const refusal = pickedFileTooLarge(file, 'image/*'); if (refusal) return void toast(refusal, 7000); }
        try {
          const data = await decodeImageFile(file);
          const c = document.createElement('canvas');
          c.width = data.width; c.height = data.height;
          c.getContext('2d')!.putImageData(data, 0, 0);
          it.img = c.toDataURL('image/png');
          app.changed();
          refresh();
        } catch {
          toast('No se pudo leer la imagen: el archivo parece estar dañado o no es del tipo esperado.');
        }
      }, 'btn small') : null,
      h('div', { class: 'vm-row wrap' },
        button('Al frente', () => { restack(menu, it.id, 1); app.changed(); refresh(); }, 'btn small'),
        button('Al fondo', () => { restack(menu, it.id, -1); app.changed(); refresh(); }, 'btn small'),
        button('Eliminar', async () => { if (await confirmSheet('Eliminar componente', 'Se quita este componente del menú.', 'Eliminar')) { removeItem(menu, it.id); selected = null; app.changed(); refresh(); } }, 'btn small danger')),
    ].filter((n): n is HTMLElement => n !== null));
  };

  const refresh = () => {
    stage.replaceChildren(...menu.items.map(drawItem));
    refreshPanel();
  };
  stage.addEventListener('pointerdown', () => { selected = null; refresh(); });

  const adders = h('div', { class: 'vm-row wrap me-adders' }, ...COMPONENTS.map(([k, label]) => button('＋ ' + label, () => { selected = addItem(doc, menu, k); app.changed(); refresh(); }, 'btn small')));
  const root = h('div', { class: 'me-editor' }, topBar(app, menu.name, () => app.show('workspace', 'menus')), adders, h('div', { class: 'me-main' }, frame, panel));
  refresh();
  new ResizeObserver(fit).observe(frame);
  return root;
}

// The centre of a menu tab: the 1920 × 1080 screen of one menu scaled into the tab, the buttons
// that add each kind of component, and the fields of the selected one. Dragging a component moves
// it (its corner resizes it) on screen only; the drop, each field and each button are written into
// the document as one session step, so undo, the local save and a live session see them like any
// other edit. The tab redraws from the document on every change (undo, a guest's edit).
import { COMPONENTS, STAGE_H, STAGE_W, type MenuItem, type MenuScreen } from '../../../common/menus/model';
import { pngDataUrl } from '../../../common/pixels/png';
import {
  addComponent, completeMenus, deleteComponent, editComponent, findMenu, menuComplete, isColour, renameMenu, restackComponent, setColourField, setNumberField,
  type NumberField,
} from '../model/menu_edits';
import type { Session } from '../model/session';
import { clear, h } from './dom';
import './menu_editor.css';
import { pickPicture } from './sprite_actions';

const GONE = 'Este menú ya no existe.';

/** One component as the game draws it. */
function itemElement(it: MenuItem, selected: boolean): HTMLElement {
  const el = h('div', { class: `md-item md-k-${it.k}` + (selected ? ' on' : ''), 'data-id': String(it.id) });
  place(el, it.x, it.y, it.w, it.h);
  const s = el.style;
  if (it.k === 'button') { s.background = it.color; s.color = it.color2 ?? '#ffffff'; s.fontSize = `${it.size ?? 44}px`; el.textContent = it.text ?? ''; }
  else if (it.k === 'text') { s.color = it.color; s.fontSize = `${it.size ?? 56}px`; el.textContent = it.text ?? ''; }
  else if (it.k === 'panel') { s.background = it.color; s.borderColor = it.color2 ?? 'transparent'; }
  else if (it.k === 'image') {
    // Only a plain base64 picture goes into the style: anything else could close the url().
    if (typeof it.img === 'string' && /^data:image\/[a-z+.-]+;base64,[A-Za-z0-9+/=]+$/.test(it.img)) s.background = `center / contain no-repeat url("${it.img}")`;
    else { s.background = it.color; el.textContent = 'Imagen'; }
  } else {
    s.background = it.color2 ?? '#2a2d3a';
    const pct = Math.max(0, Math.min(100, ((it.val ?? 0) / (it.max || 100)) * 100));
    el.append(h('span', { class: 'md-fill', style: `width:${pct}%;background:${it.color}` }));
  }
  return el;
}

function place(el: HTMLElement, x: number, y: number, w: number, h: number): void {
  Object.assign(el.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
}

export class MenuTab {
  readonly el = h('div', { id: 'md-editor', class: 'md-editor' });
  private menuId: number = 0;
  private selected: number | null = null;
  private scale = 1;
  private readonly bar = h('div', { class: 'md-bar' });
  private readonly stage = h('div', { class: 'md-stage', id: 'md-stage' });
  private readonly frame = h('div', { class: 'md-frame' }, this.stage);
  private readonly props = h('div', { class: 'md-props panel' });
  private readonly resize = new ResizeObserver(() => this.fit());

  constructor(private readonly s: Session) {
    this.stage.style.width = `${STAGE_W}px`;
    this.stage.style.height = `${STAGE_H}px`;
    this.stage.addEventListener('pointerdown', (e) => {
      if (e.target !== this.stage) return;
      this.selected = null;
      this.draw();
    });
    clear(this.el, this.bar, this.frame, this.props);
    this.resize.observe(this.frame);
  }

  /** Shows the menu (called on every redraw of the editor screen). */
  render(menuId: number): void {
    if (menuId !== this.menuId) {
      this.menuId = menuId;
      this.selected = null;
    }
    this.draw();
  }

  private menu(): MenuScreen | null {
    return findMenu(this.s.doc, this.menuId);
  }

  private draw(): void {
    const menu = this.menu();
    if (!menu) {
      clear(this.stage);
      clear(this.props);
      return void clear(this.bar, h('p', { class: 'muted' }, GONE));
    }
    // A menu made elsewhere without some fields gets the designer's defaults first, as one step.
    if (!menuComplete(menu)) return this.s.step((doc) => completeMenus(doc));
    if (this.selected !== null && !menu.items.some((i) => i.id === this.selected)) this.selected = null;
    this.drawBar(menu);
    this.stage.style.background = menu.bg;
    clear(this.stage, ...menu.items.map((it) => this.drawItem(it)));
    this.drawProps(menu);
    this.fit();
  }

  /** The stage keeps its proportions inside the frame, centred. */
  private fit(): void {
    const fw = this.frame.clientWidth, fh = this.frame.clientHeight;
    if (!fw || !fh) return;
    this.scale = Math.min(fw / STAGE_W, fh / STAGE_H);
    const left = (fw - STAGE_W * this.scale) / 2, top = (fh - STAGE_H * this.scale) / 2;
    this.stage.style.transform = `translate(${left}px, ${top}px) scale(${this.scale})`;
  }

  /** One change of the menu as one step of the editor's history. */
  private step(change: (menu: MenuScreen) => boolean | void): void {
    const id = this.menuId;
    this.s.step((doc) => {
      const menu = findMenu(doc, id);
      if (!menu || change(menu) === false) return GONE;
    });
  }

  private edit(itemId: number, change: (it: MenuItem) => void): void {
    this.step(() => editComponent(this.s.doc, this.menuId, itemId, change));
  }

  private drawItem(it: MenuItem): HTMLElement {
    const el = itemElement(it, it.id === this.selected);
    const grip = h('span', { class: 'md-grip', title: 'Cambiar el tamaño' });
    el.append(grip);
    this.drag(el, it, false);
    this.drag(grip, it, true);
    return el;
  }

  /** Moves (or resizes) the element while the pointer is down; the drop is one step. */
  private drag(handle: HTMLElement, it: MenuItem, resizing: boolean): void {
    handle.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      e.stopPropagation();
      e.preventDefault();
      const el = resizing ? handle.parentElement! : handle;
      if (this.selected !== it.id) {
        this.selected = it.id;
        for (const other of this.stage.children) other.classList.toggle('on', other === el);
        this.drawProps(this.menu()!);
      }
      handle.setPointerCapture(e.pointerId);
      const sx = e.clientX, sy = e.clientY;
      let to = { x: it.x, y: it.y, w: it.w, h: it.h };
      const move = (ev: PointerEvent) => {
        const dx = (ev.clientX - sx) / this.scale, dy = (ev.clientY - sy) / this.scale;
        to = resizing
          ? { x: it.x, y: it.y, w: Math.max(8, Math.round(it.w + dx)), h: Math.max(8, Math.round(it.h + dy)) }
          : { x: Math.round(it.x + dx), y: Math.round(it.y + dy), w: it.w, h: it.h };
        place(el, to.x, to.y, to.w, to.h);
      };
      const up = () => {
        handle.removeEventListener('pointermove', move);
        handle.removeEventListener('pointerup', up);
        handle.removeEventListener('pointercancel', up);
        if (to.x !== it.x || to.y !== it.y || to.w !== it.w || to.h !== it.h) this.edit(it.id, (x) => Object.assign(x, to));
      };
      handle.addEventListener('pointermove', move);
      handle.addEventListener('pointerup', up);
      handle.addEventListener('pointercancel', up);
    });
  }

  private drawBar(menu: MenuScreen): void {
    const name = h('input', { type: 'text', value: menu.name, 'aria-label': 'Nombre del menú', class: 'md-name' });
    name.addEventListener('change', () => this.step((m) => void renameMenu(this.s.doc, m, name.value)));
    const bg = h('input', { type: 'color', value: menu.bg, 'aria-label': 'Fondo del menú' });
    bg.addEventListener('change', () => {
      if (isColour(bg.value)) this.step((m) => void (m.bg = bg.value.toLowerCase()));
    });
    const b = (label: string, title: string, run: () => void) =>
      h('button', { type: 'button', class: 'small', title, 'aria-label': title, on: { click: () => run() } }, label);
    clear(this.bar,
      h('span', { class: 'md-title' }, '🧭'),
      h('label', { class: 'field inline' }, h('span', {}, 'Nombre'), name),
      h('label', { class: 'field inline' }, h('span', {}, 'Fondo'), bg),
      ...COMPONENTS.map(([k, label]) => b(`＋ ${label}`, `Añadir: ${label}`, () => {
        this.step(() => {
          const it = addComponent(this.s.doc, this.menuId, k);
          if (it) this.selected = it.id;
          return !!it;
        });
      })),
      h('span', { class: 'md-gap' }),
      b('↶', 'Deshacer (Ctrl+Z)', () => this.s.undo()),
      b('↷', 'Rehacer (Ctrl+Y)', () => this.s.redo()));
  }

  private drawProps(menu: MenuScreen): void {
    const it = menu.items.find((i) => i.id === this.selected);
    if (!it) {
      return void clear(this.props, h('p', { class: 'muted' },
        'Haz clic en un componente para editarlo, arrástralo para moverlo y usa su esquina para cambiar su tamaño.'));
    }
    const field = (label: string, input: HTMLInputElement) => h('label', { class: 'field' }, h('span', {}, label), input);
    const num = (label: string, key: NumberField, fallback: number) => {
      const input = h('input', { type: 'number', value: String(it[key] ?? fallback), 'aria-label': label });
      input.addEventListener('change', () => this.edit(it.id, (x) => setNumberField(x, key, input.value)));
      return field(label, input);
    };
    const colour = (label: string, key: 'color' | 'color2', fallback: string) => {
      const input = h('input', { type: 'color', value: it[key] ?? fallback, 'aria-label': label });
      input.addEventListener('change', () => this.edit(it.id, (x) => setColourField(x, key, input.value)));
      return field(label, input);
    };
    const text = h('input', { type: 'text', value: it.text ?? '', 'aria-label': 'Texto', id: 'md-item-text' });
    text.addEventListener('change', () => this.edit(it.id, (x) => (x.text = text.value)));
    const b = (label: string, run: () => void, cls = 'small') => h('button', { type: 'button', class: cls, on: { click: () => run() } }, label);
    const k = it.k;
    clear(this.props,
      h('h3', {}, COMPONENTS.find(([c]) => c === k)![1]),
      k === 'button' || k === 'text' ? field('Texto', text) : null,
      h('div', { class: 'md-grid' }, num('X', 'x', 0), num('Y', 'y', 0), num('Ancho', 'w', 8), num('Alto', 'h', 8)),
      colour(k === 'bar' ? 'Relleno' : 'Color', 'color', '#ffffff'),
      k !== 'text' && k !== 'image' ? colour(k === 'button' ? 'Color del texto' : k === 'bar' ? 'Fondo' : 'Borde', 'color2', '#ffffff') : null,
      k === 'button' || k === 'text' ? num('Tamaño de letra', 'size', 44) : null,
      k === 'bar' ? num('Valor', 'val', 70) : null,
      k === 'bar' ? num('Máximo', 'max', 100) : null,
      k === 'image' ? b('🖼️ Elegir imagen…', () => void this.chooseImage(it.id)) : null,
      h('div', { class: 'md-row' },
        b('Al frente', () => this.step(() => restackComponent(this.s.doc, this.menuId, it.id, 1))),
        b('Al fondo', () => this.step(() => restackComponent(this.s.doc, this.menuId, it.id, -1))),
        b('Eliminar', () => this.remove(it.id), 'small danger')));
  }

  private remove(itemId: number): void {
    this.step(() => deleteComponent(this.s.doc, this.menuId, itemId));
  }

  private async chooseImage(itemId: number): Promise<void> {
    const picture = await pickPicture();
    if (typeof picture === 'string') return this.s.say(picture);
    if (picture) this.edit(itemId, (x) => (x.img = pngDataUrl(picture)));
  }

  /** Delete removes the selected component; true when used. */
  key(e: KeyboardEvent): boolean {
    if (e.ctrlKey || e.metaKey || e.altKey || e.key !== 'Delete' || this.selected === null) return false;
    this.remove(this.selected);
    return true;
  }

  destroy(): void {
    this.resize.disconnect();
  }
}

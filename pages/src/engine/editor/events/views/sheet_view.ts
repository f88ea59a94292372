// The event sheet: variable chips, toolbar, the events with their sub-events, and the buttons
// that add events, groups and comments. Redrawn from the document after every change.
import type { DocEvent, Item, Project, Sheet } from '../../../doc';
import {
  addComment, addEmptyEvent, addGroup, deleteEvent, deleteItem, moveEventBy, renameGroup, setCommentText,
  setGroupActive, toggleElse, toggleEnabled, toggleNegated, type CommitTarget,
} from '../model/edits';
import { allowsAlternatives, eventWarnings, foldedLine, itemsIn, sheetContext, type SheetContext } from '../model/describe';
import { findSheet, isComment, isFunction, isGroup } from '../model/sheet_ops';
import { clampSplit, clampZoom, DENSITIES, readView, setAllFolded, writeView, ZOOM_MAX, ZOOM_MIN, ZOOM_STEP } from '../model/view_settings';
import type { EditCommand, EventPath, Side } from '../model/types';
import type { EventSheetHost, EventSheetView } from '../host';
import { chip } from './chips';
import { button, h } from './dom';
import { DialogView } from './dialog_view';
import { variableBar } from './variables_view';

export class SheetView implements EventSheetView {
  readonly element: HTMLElement;
  private readonly scroll: HTMLElement;
  private readonly dialog: DialogView;
  private menu: HTMLElement | null = null;
  private readonly closeMenu = () => this.hideMenu();

  constructor(private readonly container: HTMLElement, private readonly host: EventSheetHost) {
    this.element = h('div', { class: 'es-root' });
    this.scroll = h('div', { class: 'es-scroll' });
    this.dialog = new DialogView(this.element, host, (cmd) => this.run(cmd));
    container.append(this.element);
    document.addEventListener('pointerdown', this.closeMenu);
    this.refresh();
  }

  destroy(): void {
    this.dialog.close();
    this.hideMenu();
    document.removeEventListener('pointerdown', this.closeMenu);
    this.element.remove();
  }

  closeDialog(): void {
    this.dialog.close();
  }

  private run(cmd: EditCommand): void {
    this.host.run(cmd);
    this.refresh();
  }

  private viewChanged(): void {
    this.host.onChange();
    this.refresh();
  }

  refresh(): void {
    const doc = this.host.project();
    const sheet = findSheet(doc, this.host.sheetId());
    const keepScroll = this.scroll.scrollTop;
    const view = readView(doc);
    this.element.className = `es-root es-dens-${view.dens}`;
    this.element.style.setProperty('--es-zoom', String(view.zoom / 100));
    this.element.replaceChildren();
    if (!sheet) {
      this.element.append(h('p', { class: 'es-empty' }, 'Esta hoja de eventos ya no existe.'));
      return;
    }
    const ctx = sheetContext(doc, sheet.id, this.host.catalogue());
    const say = (m: string) => this.host.status?.(m);
    this.element.append(variableBar(doc, ctx.catalogue, (cmd) => this.run(cmd), say), this.toolbar(doc, sheet), this.scroll);
    const list = h('div', { class: 'es-events' });
    this.renderList(ctx, list, sheet.events ?? [], [], 0);
    this.scroll.replaceChildren(list, this.bottomButtons(sheet.id, null));
    this.applySplit(view.split);
    this.scroll.scrollTop = keepScroll;
    this.dialog.reattach();
  }

  /** Applies the stored column width, limited by the width the sheet has now. */
  private applySplit(stored: number | null): void {
    const width = this.scroll.clientWidth || this.container.clientWidth || 900;
    this.element.style.setProperty('--es-split', clampSplit(stored, width - 120) + 'px');
  }

  private toolbar(doc: Project, sheet: Sheet): HTMLElement {
    const view = readView(doc);
    const bar = h('div', { class: 'es-toolbar' }, 'Bloques:');
    for (const d of DENSITIES) {
      bar.append(button(d.label, () => {
        writeView(doc, { dens: d.key });
        this.viewChanged();
      }, { class: view.dens === d.key ? 'es-on' : '', 'aria-pressed': view.dens === d.key ? 'true' : 'false' }));
    }
    const zoom = h('input', { type: 'range', min: ZOOM_MIN, max: ZOOM_MAX, step: ZOOM_STEP, value: view.zoom, 'aria-label': 'Zoom' });
    const pct = h('span', { class: 'es-zoom-pct' }, `${view.zoom}%`);
    zoom.addEventListener('input', () => {
      const z = clampZoom(zoom.value);
      pct.textContent = `${z}%`;
      this.element.style.setProperty('--es-zoom', String(z / 100));
    });
    zoom.addEventListener('change', () => {
      writeView(doc, { zoom: clampZoom(zoom.value) });
      this.viewChanged();
    });
    bar.append(' Zoom', zoom, pct,
      button('⇤ Plegar todo', () => { setAllFolded(sheet.events ?? [], true); this.viewChanged(); }),
      button('⇥ Desplegar todo', () => { setAllFolded(sheet.events ?? [], false); this.viewChanged(); }),
      h('span', { class: 'es-hint' }, 'Arrastra la barra entre condiciones y acciones para ajustar el ancho'));
    return bar;
  }

  private bottomButtons(sheetId: number, parent: EventPath | null): HTMLElement {
    return h('div', { class: 'es-bottom' },
      button('+ Evento', () => this.dialog.open(true, { kind: 'newEvent', parent })),
      button('+ Grupo', () => this.run(addGroup(sheetId, parent))),
      button('+ Comentario', () => this.run(addComment(sheetId, parent, 'Comentario'))),
    );
  }

  private renderList(ctx: SheetContext, into: HTMLElement, events: DocEvent[], parent: EventPath, depth: number): void {
    events.forEach((ev, i) => {
      if (!ev || typeof ev !== 'object') return;
      const path = [...parent, i];
      into.append(this.row(ctx, ev, path, depth));
      if (ev.col) return;
      const subs = Array.isArray(ev.subs) ? ev.subs : [];
      this.renderList(ctx, into, subs, path, depth + 1);
      if (isGroup(ev)) {
        const add = button('+ Evento en el grupo', () => this.dialog.open(true, { kind: 'newEvent', parent: path }), { class: 'es-add-item es-in-group' });
        add.style.marginLeft = `${(depth + 1) * 1.6}em`;
        into.append(add);
      }
    });
  }

  private row(ctx: SheetContext, ev: DocEvent, path: EventPath, depth: number): HTMLElement {
    const sheetId = ctx.sheetId;
    const el = h('div', { class: 'es-event', 'data-path': path.join('.') });
    el.style.marginLeft = `${depth * 1.6}em`;
    if (ev.enabled === false) el.classList.add('es-disabled');
    el.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      this.showMenu(e.clientX, e.clientY, this.menuItems(ev, path, sheetId));
    });
    if (isComment(ev)) return this.commentRow(el, ev, path, sheetId);
    const fold = button(ev.col ? '▸' : '▾', () => {
      if (ev.col) delete ev.col;
      else ev.col = true;
      this.viewChanged();
    }, { class: 'es-fold', title: ev.col ? 'Desplegar' : 'Plegar', 'aria-label': ev.col ? 'Desplegar' : 'Plegar' });
    if (isGroup(ev) || isFunction(ev)) return this.headerRow(el, fold, ev, path, sheetId);
    const warnings = eventWarnings(ctx, ev);
    const num = h('div', { class: 'es-num' }, fold,
      ev.else ? h('span', { class: 'es-else' }, 'ELSE') : h('span', {}, depth > 0 ? '↳' : String(path[path.length - 1] + 1)),
      warnings.length ? h('span', { class: 'es-warn', title: warnings.join('\n'), 'aria-label': 'Problemas' }, '⚠') : null);
    el.append(num);
    if (ev.col) {
      const line = h('div', { class: 'es-folded-line', title: 'Desplegar' }, foldedLine(ctx, ev));
      line.addEventListener('click', () => fold.click());
      el.append(line);
    } else {
      el.append(this.column(ctx, ev, path, 'conds'), this.splitter(el), this.column(ctx, ev, path, 'acts'));
    }
    el.append(this.tools(ev, path, sheetId));
    return el;
  }

  private tools(ev: DocEvent, path: EventPath, sheetId: number): HTMLElement {
    return h('div', { class: 'es-tools' },
      button('↳+', () => this.dialog.open(true, { kind: 'newEvent', parent: path }), { title: 'Añadir subevento', 'aria-label': 'Añadir subevento' }),
      button('⋯', (e) => this.showMenu(e.clientX, e.clientY, this.menuItems(ev, path, sheetId)), { title: 'Más opciones', 'aria-label': 'Más opciones' }),
      button('×', () => this.run(deleteEvent(sheetId, path)), { title: 'Eliminar evento', 'aria-label': 'Eliminar evento' }),
    );
  }

  private column(ctx: SheetContext, ev: DocEvent, path: EventPath, side: Side): HTMLElement {
    const col = h('div', { class: side === 'conds' ? 'es-conds' : 'es-acts' });
    const items: Item[] = Array.isArray(ev[side]) ? ev[side] : [];
    items.forEach((item, index) => {
      if (!item || typeof item.id !== 'string') return;
      const def = ctx.catalogue.byId.get(item.id);
      const alts: unknown[] = side === 'conds' && Array.isArray(item.or) ? item.or : [];
      const main = this.itemChip(ctx, item, path, side, index, undefined, side === 'conds' && allowsAlternatives(def));
      if (!itemsIn(alts).length) {
        col.append(main);
        return;
      }
      const box = h('div', { class: 'es-orbox' }, main);
      alts.forEach((alt, a) => {
        if (!itemsIn([alt]).length) return;
        box.append(h('span', { class: 'es-orlabel' }, 'O'), this.itemChip(ctx, alt as Item, path, side, index, a, false));
      });
      col.append(box);
    });
    const conds = side === 'conds';
    col.append(button(conds ? '+ Condición' : '+ Acción', () => this.dialog.open(conds, { kind: 'append', path, side }), { class: 'es-add-item' }));
    return col;
  }

  private itemChip(ctx: SheetContext, item: Item, path: EventPath, side: Side, index: number, alt: number | undefined, orAllowed: boolean): HTMLElement {
    const conds = side === 'conds';
    return chip(ctx, item, {
      open: () => this.dialog.edit(conds, { kind: 'replace', path, side, index, alt }, item),
      remove: () => this.run(deleteItem(ctx.sheetId, path, side, index, alt)),
      addAlternative: orAllowed ? () => this.dialog.open(true, { kind: 'or', path, index }) : undefined,
      toggleNegated: conds && alt === undefined ? () => this.run(toggleNegated(ctx.sheetId, path, index)) : undefined,
    });
  }

  /** The bar between the columns: dragging it sets the conditions column width for every event. */
  private splitter(row: HTMLElement): HTMLElement {
    const bar = h('div', { class: 'es-split', role: 'separator', 'aria-orientation': 'vertical', title: 'Arrastra para ajustar el ancho' });
    bar.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      const conds = row.querySelector<HTMLElement>('.es-conds');
      if (!conds) return;
      const startX = e.clientX;
      const startW = conds.getBoundingClientRect().width;
      const scale = conds.offsetWidth ? startW / conds.offsetWidth : 1;
      const rowW = row.getBoundingClientRect().width / (scale || 1);
      let width = startW / (scale || 1);
      bar.classList.add('es-dragging');
      bar.setPointerCapture?.(e.pointerId);
      const move = (m: PointerEvent) => {
        width = clampSplit(startW / (scale || 1) + (m.clientX - startX) / (scale || 1), rowW);
        this.element.style.setProperty('--es-split', width + 'px');
      };
      const up = () => {
        bar.removeEventListener('pointermove', move);
        bar.removeEventListener('pointerup', up);
        bar.removeEventListener('pointercancel', up);
        bar.classList.remove('es-dragging');
        writeView(this.host.project(), { split: width });
        this.viewChanged();
      };
      bar.addEventListener('pointermove', move);
      bar.addEventListener('pointerup', up);
      bar.addEventListener('pointercancel', up);
    });
    return bar;
  }

  private headerRow(el: HTMLElement, fold: HTMLElement, ev: DocEvent, path: EventPath, sheetId: number): HTMLElement {
    el.classList.add(isGroup(ev) ? 'es-group' : 'es-fn');
    const head = h('div', { class: 'es-group-head' }, fold);
    if (isGroup(ev)) {
      const name = h('input', { type: 'text', value: String(ev.name ?? ''), 'aria-label': 'Nombre del grupo' });
      name.addEventListener('change', () => this.run(renameGroup(sheetId, path, name.value)));
      const active = h('input', { type: 'checkbox', checked: ev.act !== false, 'aria-label': 'Grupo activo al empezar' });
      active.addEventListener('change', () => this.run(setGroupActive(sheetId, path, active.checked)));
      const subs = Array.isArray(ev.subs) ? ev.subs.length : 0;
      head.append('📁', name, h('label', {}, active, ' Activo'), h('span', { class: 'es-hint' }, ev.col ? `[+${subs} eventos]` : ''));
    } else {
      const params = (Array.isArray(ev.params) ? ev.params : []).map((p) => String(p?.name ?? '')).join(', ');
      head.append(h('b', {}, `ƒ ${String(ev.name ?? '')}(${params})`));
      if (ev.desc) head.append(h('span', { class: 'es-hint' }, String(ev.desc)));
    }
    el.append(head, this.tools(ev, path, sheetId));
    return el;
  }

  private commentRow(el: HTMLElement, ev: DocEvent, path: EventPath, sheetId: number): HTMLElement {
    el.classList.add('es-comment');
    const text = h('textarea', { rows: 1, 'aria-label': 'Comentario' });
    text.value = String(ev.text ?? '');
    text.addEventListener('change', () => this.run(setCommentText(sheetId, path, text.value)));
    el.append(h('div', { class: 'es-num' }, '💬'), text,
      h('div', { class: 'es-tools' }, button('×', () => this.run(deleteEvent(sheetId, path)), { title: 'Eliminar comentario', 'aria-label': 'Eliminar comentario' })));
    return el;
  }

  private menuItems(ev: DocEvent, path: EventPath, sheetId: number): [string, () => void][] {
    const ordinary = !isGroup(ev) && !isFunction(ev) && !isComment(ev);
    const parent = path.slice(0, -1);
    return [
      ...(ordinary ? [
        ['Añadir subevento', () => this.dialog.open(true, { kind: 'newEvent', parent: path })],
        [ev.else ? 'Quitar ELSE' : 'Convertir en ELSE', () => this.run(toggleElse(sheetId, path))],
      ] as [string, () => void][] : []),
      [ev.enabled === false ? 'Activar evento' : 'Desactivar evento', () => this.run(toggleEnabled(sheetId, path))],
      ['Añadir evento vacío debajo', () => this.run(addEmptyEvent(sheetId, parent.length ? parent : null))],
      ['Subir', () => this.run(moveEventBy(sheetId, path, -1))],
      ['Bajar', () => this.run(moveEventBy(sheetId, path, 1))],
      ['Eliminar', () => this.run(deleteEvent(sheetId, path))],
    ];
  }

  private showMenu(x: number, y: number, items: [string, () => void][]): void {
    this.hideMenu();
    const menu = h('div', { class: 'es-menu', role: 'menu' });
    for (const [label, act] of items) {
      menu.append(button(label, () => { this.hideMenu(); act(); }, { role: 'menuitem' }));
    }
    menu.addEventListener('pointerdown', (e) => e.stopPropagation());
    menu.style.left = `${Math.min(x, window.innerWidth - 220)}px`;
    menu.style.top = `${Math.min(y, window.innerHeight - 240)}px`;
    this.element.append(menu);
    this.menu = menu;
  }

  private hideMenu(): void {
    this.menu?.remove();
    this.menu = null;
  }
}

export type { CommitTarget };

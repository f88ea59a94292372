// The centre of an event-sheet tab. Until the event-sheet editor is part of the page this shows the
// sheet read-only, one folded line per event.
import type { DocEvent, Item } from '../../doc';
import type { Session } from '../model/session';
import { clear, h } from './dom';

export interface SheetView {
  readonly el: HTMLElement;
  render(sheetId: number): void;
}

const itemText = (it: Item) => it.id + (it.neg ? ' (NO)' : '');

function folded(ev: DocEvent): string {
  const conds = ev.conds?.length ? ev.conds.map((c) => [itemText(c), ...(c.or ?? []).map(itemText)].join(' O ')).join('  +  ') : '(sin condiciones)';
  const acts = ev.acts?.length ? ev.acts.map(itemText).join('  ·  ') : '(sin acciones)';
  const subs = ev.subs?.length ? `   [+${ev.subs.length} sub]` : '';
  return `${conds}   ⇒   ${acts}${subs}`;
}

export class ReadOnlySheet implements SheetView {
  readonly el = h('div', { id: 'sheet-area', class: 'sheet' });

  constructor(private readonly s: Session) {}

  render(sheetId: number): void {
    const sheet = this.s.doc.sheets.find((x) => x.id === sheetId);
    if (!sheet) return void clear(this.el);
    const rows: HTMLElement[] = [];
    const walk = (evs: DocEvent[], prefix: string, depth: number) => evs.forEach((ev, i) => {
      const path = prefix ? `${prefix}.${i + 1}` : String(i + 1);
      rows.push(h('div', { class: 'sheet-row', style: `padding-left:${depth * 1.6}em` }, h('b', {}, depth ? '↳ ' : `${path} `), folded(ev)));
      walk(ev.subs ?? [], path, depth + 1);
    });
    walk(sheet.events, '', 0);
    clear(this.el, h('h3', {}, sheet.name), ...(rows.length ? rows : [h('p', { class: 'muted' }, 'Esta hoja no tiene eventos.')]));
  }
}

// One condition or action chip: "NO" badge, icon, source in bold, label and parameter values.
import type { Item } from '../../../doc';
import { describeItem, type SheetContext } from '../model/describe';
import { button, h } from './dom';

export interface ChipActions {
  open(): void;
  remove(): void;
  addAlternative?: () => void;
  toggleNegated?: () => void;
}

export function chip(ctx: SheetContext, item: Item, acts: ChipActions): HTMLElement {
  const t = describeItem(ctx, item);
  const el = h('div', { class: 'es-chip' + (t.missingTarget || !t.known ? ' es-missing' : ''), role: 'button', tabindex: 0, title: t.known ? '' : `definición desconocida: ${item.id}` },
    t.neg ? h('span', { class: 'es-no' }, 'NO') : null,
    h('span', { class: 'es-icon' }, t.icon),
    t.source ? h('b', { class: 'es-src' }, t.source) : null,
    h('span', { class: 'es-label' }, t.label),
    t.params.length ? h('span', { class: 'es-params' }, t.params.join(' · ')) : null,
  );
  if (acts.toggleNegated) el.append(button('¬', acts.toggleNegated, { class: 'es-negbtn', title: 'Invertir (NO)' }));
  if (acts.addAlternative) el.append(button('O+', acts.addAlternative, { class: 'es-oradd', title: 'Añadir alternativa (O)' }));
  el.append(button('×', acts.remove, { class: 'es-x', title: 'Quitar' }));
  el.addEventListener('click', () => acts.open());
  el.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.target === el) acts.open();
  });
  return el;
}

// "Vista ▾": simple / advanced mode and one check box per panel or button; the choice hides the
// elements marked with the item's `data-view`.
import { VIEW_ITEMS, chooseMode, readViewChoices, toggleItem, writeViewChoices, type ViewChoices } from '../model/view_choices';
import { h } from './dom';
import { showMenu } from './menu';

export function applyViewChoices(c: ViewChoices = readViewChoices(localStorage)): void {
  let style = document.getElementById('view-choices');
  if (!style) {
    style = h('style', { id: 'view-choices' });
    document.head.append(style);
  }
  style.textContent = [...c.hidden].map((k) => `#editor [data-view="${k}"]{display:none!important}`).join('\n');
}

export function openViewMenu(anchor: HTMLElement): void {
  const c = readViewChoices(localStorage);
  const save = (next: ViewChoices) => {
    writeViewChoices(localStorage, next);
    applyViewChoices(next);
    openViewMenu(anchor);
  };
  const mode = (m: 'simple' | 'adv', label: string, text: string) =>
    h('button', { type: 'button', class: 'mode' + (c.mode === m ? ' on' : ''), on: { click: () => save(chooseMode(m)) } }, h('b', {}, label), h('span', {}, text));
  const box = (key: string, label: string) => {
    const input = h('input', { type: 'checkbox', checked: !c.hidden.has(key) });
    input.addEventListener('change', () => save(toggleItem(c, key, input.checked)));
    return h('label', { class: 'field check' }, input, h('span', {}, label));
  };
  const group = (name: string) => [h('h4', {}, name), ...VIEW_ITEMS.filter((i) => i.group === name).map((i) => box(i.key, i.label))];
  showMenu(anchor, [h('div', { class: 'view-menu' },
    h('div', { class: 'row' }, mode('simple', 'Simple', 'Oculta lo que no necesitas al empezar'), mode('adv', 'Avanzado', 'Muestra todo')),
    c.mode === 'custom' ? h('p', { class: 'muted' }, 'Personalizado: elegiste qué mostrar') : null,
    ...group('Paneles'), ...group('Barra superior'),
    h('p', { class: 'hint' }, 'Tip: clic derecho en la barra superior abre este menú.'))], 'view-menu');
}

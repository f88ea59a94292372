// The settings dialog's autosave choice inside the launcher: the current interval is highlighted.
import { h } from './dom';

export const AUTOSAVE_CHOICES: Array<[number, string]> = [
  [0, 'Desactivado'], [1, '1 min'], [2, '2 min'], [5, '5 min'], [10, '10 min'], [15, '15 min'], [30, '30 min'],
];

export function autosaveSection(current: () => number, choose: (n: number) => void): HTMLElement {
  const buttons = AUTOSAVE_CHOICES.map(([n, label]) =>
    h('button', { type: 'button', 'data-min': String(n), on: { click: () => {
      choose(n);
      mark();
    } } }, label));
  const mark = () => {
    const m = current();
    for (const b of buttons) b.classList.toggle('primary', Number(b.dataset.min) === m);
  };
  mark();
  return h('section', { class: 'autosave' },
    h('h3', {}, 'Guardado automático'),
    h('div', { class: 'row wrap' }, ...buttons),
    h('p', { class: 'note' }, 'Guarda tu proyecto en su archivo cada cierto tiempo si hubo cambios y conserva copias en la carpeta «backups» junto a él.'));
}

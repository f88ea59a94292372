// "▦ Grid ▾": grid display, snapping, smart guides, cell size, offset, alignment mode, line style
// and the one-off alignment of objects.
import { toNumber } from '../fields/field';
import { alignToGrid } from '../model/edits';
import { GRID_DEFAULTS, gridOf, type GridSettings } from '../model/grid';
import type { Session } from '../model/session';
import { h } from './dom';
import { showMenu } from './menu';

const PRESETS = [8, 16, 32, 48, 64, 128];

export function openGridMenu(anchor: HTMLElement, s: Session): void {
  const g = gridOf(s.doc);
  const set = (patch: Partial<GridSettings>) => {
    s.step((doc) => {
      doc.grid = { ...gridOf(doc), ...patch };
    });
    openGridMenu(anchor, s); // redraw the menu with the stored values
  };
  const check = (label: string, key: 'show' | 'snap' | 'sg') => {
    const input = h('input', { type: 'checkbox', checked: g[key] });
    input.addEventListener('change', () => set({ [key]: input.checked }));
    return h('label', { class: 'field check' }, input, h('span', {}, label));
  };
  const num = (label: string, key: keyof GridSettings, min?: number) => {
    const input = h('input', { type: 'number', value: String(g[key]), 'aria-label': label });
    input.addEventListener('change', () => set({ [key]: Math.max(min ?? -Infinity, toNumber(input.value)) || (min ?? 0) }));
    return input;
  };
  const colour = h('input', { type: 'color', value: g.col });
  colour.addEventListener('change', () => set({ col: colour.value }));
  const opacity = h('input', { type: 'range', min: '2', max: '60', value: String(g.op) });
  opacity.addEventListener('change', () => set({ op: toNumber(opacity.value) }));
  const mode = h('select', {}, h('option', { value: 'tl', selected: g.mode === 'tl' }, 'Esquina sup. izq.'), h('option', { value: 'c', selected: g.mode === 'c' }, 'Centro'));
  mode.addEventListener('change', () => set({ mode: mode.value === 'c' ? 'c' : 'tl' }));
  const body = h('div', { class: 'grid-menu' },
    h('h4', {}, 'Cuadrícula (solo editor)'),
    check('Mostrar cuadrícula', 'show'),
    check('Ajustar a la cuadrícula (snap)', 'snap'),
    check('Guías inteligentes (imán a bordes, centro y otros objetos)', 'sg'),
    h('div', { class: 'field' }, h('span', {}, 'Tamaño de celda'), h('div', { class: 'row wrap' },
      ...PRESETS.map((n) => h('button', { type: 'button', class: 'small' + (g.w === n && g.h === n ? ' on' : ''), on: { click: () => set({ w: n, h: n }) } }, `${n}×${n}`)))),
    h('div', { class: 'field' }, h('span', {}, 'Ancho × Alto (px)'), h('div', { class: 'row' }, num('Ancho', 'w', 1), num('Alto', 'h', 1))),
    h('div', { class: 'field' }, h('span', {}, 'Desfase X / Y'), h('div', { class: 'row' }, num('Desfase X', 'ox'), num('Desfase Y', 'oy'))),
    h('label', { class: 'field' }, h('span', {}, 'Alinear por'), mode),
    h('div', { class: 'field' }, h('span', {}, 'Línea principal cada'), h('div', { class: 'row' }, num('Línea principal', 'major', 1), h('span', {}, 'celdas'))),
    h('label', { class: 'field' }, h('span', {}, 'Color de líneas'), colour),
    h('label', { class: 'field' }, h('span', {}, 'Opacidad (%)'), opacity),
    h('div', { class: 'row wrap' },
      h('button', { type: 'button', on: { click: () => alignToGrid(s, false) } }, 'Alinear selección'),
      h('button', { type: 'button', on: { click: () => alignToGrid(s, true) } }, 'Alinear todo el layout'),
      h('button', { type: 'button', on: { click: () => set({ ...GRID_DEFAULTS }) } }, 'Restablecer')),
    h('p', { class: 'hint' }, 'Mantén ', h('b', {}, 'Alt'), ' al arrastrar para mover sin ajustar ni imanes. Con snap activo, las flechas mueven una celda.'));
  showMenu(anchor, [body], 'grid-menu');
}

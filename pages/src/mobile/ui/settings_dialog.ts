// The settings dialog: theme, text size, drawing gestures, layout, name, and where projects live.

import { storageLabel } from '../store/project_store';
import { DEFAULT_NAME, fontSize, type Settings } from '../store/settings';
import type { App } from './app';
import { button, h, sheet } from './dom';
import { openIceSettings } from './ice_settings';

type Flag = 'penOnly' | 'lefty' | 'grid' | 'twoUndo' | 'rotGesture' | 'anim' | 'touches';
const FLAGS: Array<[Flag, string]> = [
  ['penOnly', 'Solo el lápiz dibuja (el dedo mueve y hace zoom)'],
  ['lefty', 'Modo zurdo (herramientas a la derecha)'],
  ['grid', 'Cuadrícula de píxeles'],
  ['twoUndo', 'Toque con dos dedos deshace, con tres rehace'],
  ['rotGesture', 'Girar el lienzo con dos dedos'],
  ['anim', 'Animaciones y transiciones'],
  ['touches', 'Mostrar los toques en pantalla'],
];

export function openSettings(app: App): Promise<null> {
  return sheet<null>('Ajustes', (close) => {
    const s = app.settings;
    const theme = h('select', { class: 'vm-input', id: 'set-theme', on: { change: () => app.updateSettings({ theme: theme.value as Settings['theme'] }) } },
      ...([['', 'Automático'], ['dark', 'Oscuro'], ['light', 'Claro']] as const).map(([v, l]) => h('option', { value: v, selected: s.theme === v }, l)));
    const size = h('select', { class: 'vm-input', id: 'set-fs', on: { change: () => app.updateSettings({ fs: size.value ? Number(size.value) : undefined }) } },
      ...([['', 'Normal'], ['17', 'Grande'], ['19', 'Muy grande']] as const).map(([v, l]) => h('option', { value: v, selected: String(fontSize(s) ?? '') === v }, l)));
    const flags = FLAGS.map(([k, label]) => {
      const box = h('input', { type: 'checkbox', id: `set-${k}`, checked: s[k], on: { change: () => app.updateSettings({ [k]: box.checked }) } });
      return h('label', { class: 'vm-check' }, box, h('span', {}, label));
    });
    const name = h('input', { class: 'vm-input', id: 'set-name', value: s.name ?? '', placeholder: DEFAULT_NAME, on: { change: () => app.updateSettings({ name: name.value.trim() || undefined }) } });
    return [
      h('label', { class: 'vm-field' }, h('span', {}, 'Tema'), theme),
      h('label', { class: 'vm-field' }, h('span', {}, 'Tamaño del texto'), size),
      h('label', { class: 'vm-field' }, h('span', {}, 'Tu nombre en el equipo'), name),
      ...flags,
      h('p', { class: 'vm-store-line' }, 'Proyectos: ', h('b', { id: 'set-store' }, storageLabel(app.store))),
      h('div', { class: 'vm-row' }, button('Conexión entre equipos', () => void openIceSettings(), 'btn')),
      h('div', { class: 'vm-row end' }, button('Cerrar', () => close(null), 'btn primary')),
    ];
  });
}

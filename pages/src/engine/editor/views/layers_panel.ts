// The layers panel: layers from top to bottom with active, visible and locked switches, name,
// parallax, order and delete.
import { toNumber } from '../fields/field';
import { addLayer, moveLayer, removeLayer } from '../model/edits';
import type { Session } from '../model/session';
import { clear, h } from './dom';

export class LayersPanel {
  readonly el = h('div', { id: 'layers', class: 'panel' });

  constructor(private readonly s: Session) {}

  render(): void {
    const s = this.s;
    const layout = s.layout;
    const rows = [...layout.layers].reverse().map((layer) => {
      const id = layer.id;
      const edit = (fn: () => void) => s.step(fn);
      const find = () => s.layout.layers.find((l) => l.id === id)!;
      const toggle = (label: string, on: boolean, title: string, fn: () => void) =>
        h('button', { type: 'button', class: 'icon', title, 'aria-pressed': String(on), on: { click: fn } }, label);
      const name = h('input', { type: 'text', value: layer.name, 'aria-label': 'Nombre del layer' });
      name.addEventListener('change', () => edit(() => void (find().name = name.value.trim() || layer.name)));
      const px = h('input', { type: 'number', value: String(layer.px ?? 100), class: 'px', title: 'Parallax %', 'aria-label': 'Parallax' });
      px.addEventListener('change', () => edit(() => Object.assign(find(), { px: toNumber(px.value), py: toNumber(px.value) })));
      return h('div', { class: 'layer-row' + (layout.active === id ? ' active' : ''), 'data-layer': layer.name },
        toggle(layout.active === id ? '◉' : '○', layout.active === id, 'Layer activo', () => {
          s.layout.active = id;
          s.emit('doc');
        }),
        toggle(layer.vis !== false ? '👁' : '—', layer.vis !== false, 'Visible', () => edit(() => void (find().vis = find().vis === false))),
        toggle(layer.lock ? '🔒' : '🔓', !!layer.lock, 'Bloqueado', () => edit(() => void (find().lock = !find().lock))),
        name, px,
        h('button', { type: 'button', class: 'icon', title: 'Subir', on: { click: () => moveLayer(s, id, true) } }, '↑'),
        h('button', { type: 'button', class: 'icon', title: 'Bajar', on: { click: () => moveLayer(s, id, false) } }, '↓'),
        h('button', { type: 'button', class: 'icon', title: 'Eliminar layer', on: { click: () => removeLayer(s, id) } }, '×'));
    });
    clear(this.el,
      h('div', { class: 'panel-head' }, h('h3', {}, 'Layers'), h('button', { type: 'button', class: 'icon', title: 'Nuevo layer', on: { click: () => addLayer(s) } }, '+')),
      ...rows);
  }
}

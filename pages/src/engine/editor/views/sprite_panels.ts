// The panels around the sprite canvas: tools and colour on the left, the frame's layers on the
// right, the frames strip below. They read the sprite model and report through `SpritePanelHost`;
// every change of the drawing goes through `act`, which makes it one project step.
import { parseHex, toHex } from '../../../common/pixels/bitmap';
import { BLEND_MODES, type BlendMode } from '../../../common/pixels/blend';
import { TOOLS, type SpriteModel, type Tool } from '../../../common/sprite/model';
import { clear, h } from './dom';

export interface SpritePanelHost {
  model(): SpriteModel | null;
  tool(): Tool;
  setTool(t: Tool): void;
  /** Runs a change of the model; when it recorded something, the project takes it as one step. */
  act(change: (m: SpriteModel) => string | null | void): void;
  /** View-only changes (active frame or layer, colour, brush): redraw, nothing to save. */
  refresh(): void;
}

/** Tool icons and their keys (shown in the tooltips). */
export const TOOL_KEYS: Record<string, { icon: string; key: string }> = {
  pencil: { icon: '✏️', key: 'B' },
  eraser: { icon: '🧽', key: 'E' },
  fill: { icon: '🪣', key: 'G' },
  picker: { icon: '💧', key: 'I' },
  line: { icon: '／', key: 'L' },
  rect: { icon: '▭', key: 'U' },
  ellipse: { icon: '◯', key: 'O' },
  select: { icon: '⬚', key: 'M' },
  wand: { icon: '🪄', key: 'W' },
  move: { icon: '✥', key: 'V' },
  hand: { icon: '✋', key: 'H' },
};

const PALETTE = ['#000000', '#1d2b53', '#7e2553', '#008751', '#ab5236', '#5f574f', '#c2c3c7', '#fff1e8', '#ff004d', '#ffa300', '#ffec27', '#00e436', '#29adff', '#83769c', '#ff77a8', '#ffffff'];

const button = (label: string, title: string, run: () => void, cls = 'small') =>
  h('button', { type: 'button', class: cls, title, 'aria-label': title, on: { click: () => run() } }, label);

export function toolsPanel(el: HTMLElement, host: SpritePanelHost): void {
  const m = host.model();
  if (!m) return void clear(el);
  const tools = TOOLS.map(([id, label]) => {
    const k = TOOL_KEYS[id];
    return h('button', {
      type: 'button', class: 'sprite-tool' + (host.tool() === id ? ' on' : ''), title: `${label} (${k.key})`, 'aria-label': label,
      'aria-pressed': String(host.tool() === id), on: { click: () => host.setTool(id) },
    }, k.icon);
  });
  const colour = h('input', { type: 'color', value: toHex(m.primary), 'aria-label': 'Color', id: 'sprite-colour' });
  colour.addEventListener('input', () => {
    m.primary = parseHex(colour.value);
    host.refresh();
  });
  const swatches = PALETTE.map((c) => h('button', {
    type: 'button', class: 'sprite-swatch', title: c, 'aria-label': `Color ${c}`, style: `background:${c}`,
    on: { click: () => { m.primary = parseHex(c); host.refresh(); } },
  }));
  const size = h('input', { type: 'number', min: 1, max: 32, value: String(m.size), 'aria-label': 'Grosor' });
  size.addEventListener('change', () => {
    m.size = Math.max(1, Math.min(32, Math.round(Number(size.value)) || 1));
    size.value = String(m.size);
  });
  const tolerance = h('input', { type: 'number', min: 0, max: 255, value: String(m.tolerance), 'aria-label': 'Tolerancia' });
  tolerance.addEventListener('change', () => {
    m.tolerance = Math.max(0, Math.min(255, Math.round(Number(tolerance.value)) || 0));
    tolerance.value = String(m.tolerance);
  });
  const filled = h('input', { type: 'checkbox', checked: m.filled, 'aria-label': 'Figuras rellenas' });
  filled.addEventListener('change', () => (m.filled = filled.checked));
  clear(el,
    h('h3', {}, 'Herramientas'),
    h('div', { class: 'sprite-tools' }, ...tools),
    h('label', { class: 'field' }, h('span', {}, 'Color'), colour),
    h('div', { class: 'sprite-palette' }, ...swatches),
    h('label', { class: 'field' }, h('span', {}, 'Grosor (px)'), size),
    h('label', { class: 'field' }, h('span', {}, 'Tolerancia'), tolerance),
    h('label', { class: 'field check' }, filled, h('span', {}, 'Figuras rellenas')),
    h('h3', {}, 'Selección'),
    h('div', { class: 'row wrap' },
      button('Todo', 'Seleccionar todo', () => { m.selectAll(); host.refresh(); }),
      button('Nada', 'Quitar la selección', () => { m.clearSelection(); host.refresh(); }),
      button('Borrar', 'Borrar lo seleccionado, o toda la capa sin selección (Supr)', () => host.act((x) => x.deleteSelected())),
      button('⇋', 'Voltear en horizontal', () => host.act((x) => x.flipLayer(true))),
      button('⇅', 'Voltear en vertical', () => host.act((x) => x.flipLayer(false)))));
}

export function layersPanel(el: HTMLElement, host: SpritePanelHost): void {
  const m = host.model();
  if (!m) return void clear(el);
  const rows = m.layers.map((l, i) => ({ l, i })).reverse().map(({ l, i }) => {
    const name = h('input', { type: 'text', value: l.name, 'aria-label': `Nombre de ${l.name}` });
    name.addEventListener('change', () => host.act((x) => x.setLayer(i, { name: name.value })));
    const op = h('input', { type: 'range', min: 0, max: 100, value: String(l.op), 'aria-label': `Opacidad de ${l.name}`, title: `Opacidad ${l.op} %` });
    op.addEventListener('change', () => host.act((x) => x.setLayer(i, { op: Number(op.value) })));
    const bl = h('select', { 'aria-label': `Fusión de ${l.name}` }, ...BLEND_MODES.map(([v, label]) => h('option', { value: v, selected: v === l.bl }, label)));
    bl.addEventListener('change', () => host.act((x) => x.setLayer(i, { bl: bl.value as BlendMode })));
    // Choosing the layer only marks the row: rebuilding the panel here would swallow the click.
    const pick = (e: MouseEvent) => {
      m.layer = i;
      for (const r of el.querySelectorAll('.sprite-layer')) r.classList.toggle('active', r === e.currentTarget);
    };
    return h('div', { class: 'sprite-layer' + (i === m.layer ? ' active' : ''), 'aria-label': `Capa ${l.name}`, on: { mousedown: pick } },
      h('div', { class: 'row' },
        button(l.vis ? '👁' : '—', l.vis ? 'Ocultar capa' : 'Mostrar capa', () => host.act((x) => x.setLayer(i, { vis: !l.vis })), 'icon'),
        button(l.lock ? '🔒' : '🔓', l.lock ? 'Desbloquear capa' : 'Bloquear capa', () => host.act((x) => x.setLayer(i, { lock: !l.lock })), 'icon'),
        name),
      h('div', { class: 'row' }, op, bl));
  });
  clear(el,
    h('div', { class: 'panel-head' }, h('h3', {}, 'Capas'),
      h('span', { class: 'row' },
        button('＋', 'Nueva capa', () => host.act((x) => x.addLayer()), 'icon'),
        button('↑', 'Subir capa', () => host.act((x) => x.moveLayer(1)), 'icon'),
        button('↓', 'Bajar capa', () => host.act((x) => x.moveLayer(-1)), 'icon'),
        button('×', 'Eliminar capa', () => host.act((x) => (x.layers.length < 2 ? 'Debe quedar al menos una capa' : x.deleteLayer())), 'icon'))),
    ...rows);
}

function thumbnail(m: SpriteModel, index: number): HTMLCanvasElement {
  const b = m.flatFrame(m.frames[index]);
  const c = h('canvas', { class: 'sprite-thumb', width: b.w, height: b.h });
  c.getContext('2d')?.putImageData(new ImageData(new Uint8ClampedArray(b.data), b.w, b.h), 0, 0);
  return c;
}

export function framesPanel(el: HTMLElement, host: SpritePanelHost, fps: number): void {
  const m = host.model();
  if (!m) return void clear(el);
  const frames = m.frames.map((f, i) => h('button', {
    type: 'button', class: 'sprite-frame' + (i === m.frame ? ' active' : ''), title: `Cuadro ${i + 1}`, 'aria-label': `Cuadro ${i + 1}`,
    'aria-pressed': String(i === m.frame), on: { click: () => { m.frame = i; host.refresh(); } },
  }, thumbnail(m, i), h('span', {}, f.ms ? `${i + 1} · ${f.ms} ms` : String(i + 1))));
  const ms = h('input', { type: 'number', min: 1, max: 60000, value: m.activeFrame.ms ? String(m.activeFrame.ms) : '', placeholder: String(Math.round(1000 / Math.max(1, fps))), 'aria-label': 'Duración del cuadro (ms)' });
  ms.addEventListener('change', () => host.act((x) => x.setFrameMs(ms.value.trim() ? Number(ms.value) : undefined)));
  clear(el,
    h('div', { class: 'sprite-frame-tools' },
      h('h3', {}, `Cuadros (${m.frames.length})`),
      button('＋ Cuadro', 'Nuevo cuadro vacío después del actual', () => host.act((x) => x.addFrame())),
      button('⧉ Duplicar', 'Duplicar el cuadro actual', () => host.act((x) => x.addFrame(true))),
      button('◀', 'Mover el cuadro a la izquierda', () => host.act((x) => x.moveFrame(-1))),
      button('▶', 'Mover el cuadro a la derecha', () => host.act((x) => x.moveFrame(1))),
      button('🗑 Eliminar', 'Eliminar el cuadro actual', () => host.act((x) => (x.frames.length < 2 ? 'Debe quedar al menos un cuadro' : x.deleteFrame()))),
      h('label', { class: 'field inline' }, h('span', {}, 'Duración (ms)'), ms)),
    h('div', { class: 'sprite-frames', role: 'list' }, ...frames));
}

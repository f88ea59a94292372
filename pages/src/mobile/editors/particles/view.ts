// The particle editor: the emitter's settings with a live preview. A tap moves the emitter, a
// double tap bursts.

import type { DocObject } from '../../../engine/doc/index';
import { copyToInstances, findObject } from '../../model/objects';
import type { App } from '../../ui/app';
import { button, h } from '../../ui/dom';
import { topBar } from '../../ui/top_bar';
import { PRESETS, ParticleSim, looks, mixHex, settingsOf } from './sim';

const NUMBERS: Array<[string, string, number, number, number]> = [
  ['rate', 'Partículas por segundo', 0, 500, 1],
  ['life', 'Vida (s)', 0.1, 10, 0.1],
  ['speed', 'Velocidad', 0, 1000, 5],
  ['angle', 'Dirección (°)', -180, 180, 1],
  ['spread', 'Apertura (°)', 0, 360, 1],
  ['size', 'Tamaño', 1, 64, 1],
  ['gravity', 'Gravedad', -600, 600, 5],
  ['max', 'Máximo vivas', 1, 2000, 1],
];
const MEMBERS = ['rate', 'life', 'speed', 'angle', 'spread', 'size', 'gravity', 'max', 'color', 'color2', 'pshape'];

export function renderParticleEditor(app: App, objId: unknown): Node {
  const doc = app.doc!;
  const obj = typeof objId === 'number' ? findObject(doc, objId) : undefined;
  if (!obj || obj.type !== 'particles') throw new Error('emitter not found');
  const canvas = h('canvas', { class: 'pe-canvas', 'aria-label': 'Vista previa' });
  const sim = new ParticleSim(0, 0);
  let placed = false;
  const changed = () => {
    copyToInstances(doc, obj, MEMBERS);
    app.changed();
  };
  const controls = h('div', { class: 'pe-controls' });
  const renderControls = () => {
    const s = settingsOf(obj as Record<string, unknown>);
    controls.replaceChildren(
      h('div', { class: 'vm-row wrap' }, ...Object.keys(PRESETS).map((name) => button(name, () => { Object.assign(obj, PRESETS[name]); changed(); renderControls(); }, 'btn small'))),
      ...NUMBERS.map(([k, label, min, max, step]) => {
        const v = (s as unknown as Record<string, number>)[k];
        const range = h('input', { type: 'range', min, max, step, value: String(v), 'aria-label': label });
        const out = h('output', {}, String(v));
        range.addEventListener('input', () => { (obj as Record<string, unknown>)[k] = Number(range.value); out.textContent = range.value; });
        range.addEventListener('change', changed);
        return h('label', { class: 'vm-field' }, h('span', {}, label, ' ', out), range);
      }),
      h('div', { class: 'vm-row' },
        colour('Color inicial', s.color, (v) => { obj.color = v; }, changed),
        colour('Color final', s.color2, (v) => { obj.color2 = v; }, changed),
        h('label', { class: 'vm-field' }, h('span', {}, 'Forma'), shape(obj, changed))));
  };
  renderControls();

  let last = performance.now();
  let lastTap = 0;
  const frame = (t: number) => {
    if (!canvas.isConnected) return;
    const dt = Math.min(0.05, (t - last) / 1000);
    last = t;
    const r = canvas.getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(r.width * dpr) || canvas.height !== Math.round(r.height * dpr)) {
      canvas.width = Math.round(r.width * dpr);
      canvas.height = Math.round(r.height * dpr);
    }
    if (!placed && r.width) { sim.x = r.width / 2; sim.y = r.height * 0.7; placed = true; }
    const s = settingsOf(obj as Record<string, unknown>);
    sim.step(s, dt);
    const g = canvas.getContext('2d')!;
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.fillStyle = '#0d0f16';
    g.fillRect(0, 0, r.width, r.height);
    for (const p of sim.particles) {
      const l = looks(s, p);
      g.globalAlpha = l.alpha;
      g.fillStyle = mixHex(s.color, s.color2, l.mix);
      if (s.pshape === 'square') g.fillRect(p.x - l.radius, p.y - l.radius, l.radius * 2, l.radius * 2);
      else { g.beginPath(); g.arc(p.x, p.y, l.radius, 0, Math.PI * 2); g.fill(); }
    }
    g.globalAlpha = 1;
    g.strokeStyle = 'rgba(255,255,255,.4)';
    g.strokeRect(sim.x - 6, sim.y - 6, 12, 12);
    requestAnimationFrame(frame);
  };
  canvas.addEventListener('pointerdown', (e) => {
    const r = canvas.getBoundingClientRect();
    sim.x = e.clientX - r.left;
    sim.y = e.clientY - r.top;
    if (e.timeStamp - lastTap < 350) sim.burst(settingsOf(obj as Record<string, unknown>), 40);
    lastTap = e.timeStamp;
  });
  requestAnimationFrame(frame);
  return h('div', { class: 'pe-editor' },
    topBar(app, obj.name, () => app.show('workspace', 'particles')),
    h('div', { class: 'pe-main' }, h('div', { class: 'pe-stage' }, canvas, h('small', { class: 'pe-hint' }, 'Toca para mover el emisor · doble toque para una ráfaga')), controls));
}

function colour(label: string, value: string, set: (v: string) => void, done: () => void): HTMLElement {
  const input = h('input', { type: 'color', value: /^#[0-9a-f]{6}$/i.test(value) ? value : '#ffffff', 'aria-label': label });
  input.addEventListener('input', () => set(input.value));
  input.addEventListener('change', done);
  return h('label', { class: 'vm-field' }, h('span', {}, label), input);
}

function shape(obj: DocObject, done: () => void): HTMLSelectElement {
  const sel = h('select', { class: 'vm-input small', 'aria-label': 'Forma' }, h('option', { value: '', selected: obj.pshape !== 'square' }, 'Círculos'), h('option', { value: 'square', selected: obj.pshape === 'square' }, 'Cuadrados'));
  sel.addEventListener('change', () => { obj.pshape = sel.value; done(); });
  return sel;
}

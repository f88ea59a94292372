// Keyboard and mouse conditions: states of this tick, read from the run state's input flags.
import { Definitions, type EngineModule } from '../module';
import { filter, num, text } from '../picking';
import type { Inst } from '../types';
import type { World } from '../types';
import { P } from './common';
import { viewToLayer } from '../pointer';

const defs = new Definitions();

const cat = 'Entrada';
const key = P.expr('key', 'Tecla', 'Space');
const code = (w: World, it: { p: Record<string, unknown> }) => String(it.p.key ?? '');

defs.condition({ id: 'keyDown', s: 'sys', l: 'Tecla mantenida', ic: '⌨', ps: [key], cat }, (w, it) => w.rs.input.held.has(code(w, it)));
defs.condition({ id: 'keyHit', s: 'sys', l: 'Tecla pulsada', ic: '⌨', ps: [key], cat }, (w, it) => w.rs.input.pressed.has(code(w, it)));
defs.condition({ id: 'keyUp', s: 'sys', l: 'Tecla soltada', ic: '⌨', ps: [key], cat }, (w, it) => w.rs.input.released.has(code(w, it)));
defs.condition({ id: 'anyKey', s: 'sys', l: 'Cualquier tecla pulsada', ic: '⌨', cat }, (w) => w.rs.input.any);

defs.condition(
  { id: 'typed', s: 'sys', l: 'Secuencia tecleada', ic: '⌨', ps: [P.expr('seq', 'Secuencia', ''), P.num('interval', 'En segundos (0 = sin límite)', 0)], cat },
  (w, it, sol) => {
    const inp = w.rs.input;
    if (!inp.typedNow) return false;
    const seq = text(w, it, 'seq', sol).toLowerCase();
    if (!seq || inp.typed.length < seq.length) return false;
    const tail = inp.typed.slice(-seq.length);
    if (tail.map((t) => t.ch).join('') !== seq) return false;
    const within = num(w, it, 'interval', sol);
    if (within > 0 && tail[tail.length - 1].t - tail[0].t > within) return false;
    inp.typedMatched = true;
    return true;
  },
);

const mouse: [string, string, (w: World) => boolean][] = [
  ['mClickL', 'Clic izquierdo', (w) => w.rs.input.mPressed.has(0)],
  ['mHoldL', 'Botón izquierdo mantenido', (w) => w.rs.input.mHeld.has(0)],
  ['mUpL', 'Botón izquierdo soltado', (w) => w.rs.input.mReleased.has(0)],
  ['mClickR', 'Clic derecho', (w) => w.rs.input.mPressed.has(2)],
  ['mHoldR', 'Botón derecho mantenido', (w) => w.rs.input.mHeld.has(2)],
  ['mUpR', 'Botón derecho soltado', (w) => w.rs.input.mReleased.has(2)],
  ['mClickM', 'Clic central', (w) => w.rs.input.mPressed.has(1)],
  ['mDbl', 'Doble clic', (w) => w.rs.input.dbl],
  ['wheelUp', 'Rueda hacia arriba', (w) => w.rs.input.wheel < 0],
  ['wheelDown', 'Rueda hacia abajo', (w) => w.rs.input.wheel > 0],
  ['wheelAny', 'Rueda movida', (w) => w.rs.input.wheel !== 0],
];
for (const [id, l, run] of mouse) defs.condition({ id, s: 'sys', l, ic: '🖱', cat }, (w) => run(w));

// Clicked instances are recorded by the page's input layer when the button goes down.
const clickOn = (which: 'l' | 'r' | 'd') => (w: World, it: Parameters<typeof filter>[1], sol: Parameters<typeof filter>[2]) => {
  const hit = new Set<Inst>(w.rs.input.clicked[which]);
  return filter(w, it, sol, (i) => hit.has(i));
};
defs.condition({ id: 'click', s: 'obj', l: 'Al hacer clic en el objeto', ic: '🖱', cat: 'Interacción' }, clickOn('l'));
defs.condition({ id: 'clickR', s: 'obj', l: 'Al hacer clic derecho en el objeto', ic: '🖱', cat: 'Interacción' }, clickOn('r'));
defs.condition({ id: 'dblClick', s: 'obj', l: 'Al hacer doble clic en el objeto', ic: '🖱', cat: 'Interacción' }, clickOn('d'));

export function pointerLayerPos(w: World, inst: Inst): { x: number; y: number } {
  const rs = w.rs;
  const layer = rs.layers.find((l) => l.id === inst.layer);
  if (!layer || (layer.px === 100 && layer.py === 100)) return { x: rs.input.lx, y: rs.input.ly };
  return viewToLayer(rs, rs.input.px, rs.input.py, layer);
}

export function containsPoint(inst: Inst, x: number, y: number): boolean {
  return Math.abs(x - inst.x) <= Math.abs(inst.w) / 2 && Math.abs(y - inst.y) <= Math.abs(inst.h) / 2;
}

defs.condition({ id: 'hover', s: 'obj', l: 'El puntero está sobre el objeto', ic: '🖱', cat: 'Interacción' }, (w, it, sol) => {
  if (w.rs.input.px < 0) return false;
  return filter(w, it, sol, (i) => {
    const p = pointerLayerPos(w, i);
    return containsPoint(i, p.x, p.y);
  });
});

export const inputModule: EngineModule = { id: 'core.input', conditions: defs.conditions, actions: defs.actions };

// Layers at run time: visibility (a hidden layer is not drawn), enabled state (instances on a
// disabled layer are not picked) and opacity.
import { Definitions, type EngineModule } from '../module';
import { forEachPicked, idParam, num } from '../picking';
import { fadeLayers } from '../layer_fades';
import type { CItem, LayerState } from '../types';
import type { World } from '../types';
import { P, compare, truthyParam } from './common';

const defs = new Definitions();

const cat = 'Layers';

function layer(w: World, it: CItem, key = 'lay'): LayerState {
  const id = idParam(it, key);
  const l = w.rs.layers.find((x) => x.id === id);
  if (!l) throw new Error('el layer ya no existe');
  return l;
}

defs.action({ id: 'layerVis', s: 'sys', l: 'Mostrar u ocultar layer', ic: '🗂', ps: [P.lay(), P.chk('vis', 'Visible', 1)], cat }, (w, it) => {
  const l = layer(w, it);
  l.vis = truthyParam(it.p.vis, true);
  // A layer that was off only because it started invisible comes to life when shown.
  if (l.vis && l.hiddenAtStart) {
    l.enabled = true;
    l.hiddenAtStart = false;
    w.rs.version++;
  }
});
defs.action({ id: 'layerEn', s: 'sys', l: 'Activar o desactivar layer', ic: '🗂', ps: [P.lay(), P.chk('on', 'Activado', 1)], cat }, (w, it) => {
  const l = layer(w, it);
  l.enabled = truthyParam(it.p.on, true);
  l.hiddenAtStart = false;
  // Enabling a layer that started invisible also shows it: it was only off because of that.
  if (l.enabled) l.vis = true;
  w.rs.version++;
});
// With a fade time the opacity moves there over that many seconds (advanced by the frame loop,
// also while paused); without one it is set at once. A new request replaces a running fade.
defs.action({ id: 'layerOp', s: 'sys', l: 'Opacidad del layer', ic: '🗂', ps: [P.lay(), P.expr('op', 'Opacidad (%)', '100'), P.expr('fade', 'Fundido (segundos)', '0')], cat }, (w, it, sol) => {
  const l = layer(w, it);
  const to = Math.min(1, Math.max(0, num(w, it, 'op', sol, null, 100) / 100));
  const dur = num(w, it, 'fade', sol, null, 0);
  l.fade = dur > 0 && to !== l.op ? { from: l.op, to, t: 0, dur } : null;
  if (!l.fade) l.op = to;
});
defs.action({ id: 'layerSet', s: 'sys', l: 'Parallax del layer', ic: '🗂', ps: [P.lay(), P.expr('px', 'Parallax X (%)', '100'), P.expr('py', 'Parallax Y (%)', '100')], cat }, (w, it, sol) => {
  const l = layer(w, it);
  l.px = num(w, it, 'px', sol, null, 100);
  l.py = num(w, it, 'py', sol, null, 100);
});
defs.action({ id: 'setLayer', s: 'obj', l: 'Mover a otro layer', ic: '🗂', ps: [P.lay()], cat }, (w, it, sol) => {
  const l = layer(w, it);
  forEachPicked(w, it, sol, (i) => {
    i.layer = l.id;
  });
});
defs.condition({ id: 'layerVisible', s: 'sys', l: 'El layer está visible', ic: '🗂', ps: [P.lay()], cat }, (w, it) => layer(w, it).vis);
defs.condition({ id: 'layerEnabled', s: 'sys', l: 'El layer está activado', ic: '🗂', ps: [P.lay()], cat }, (w, it) => layer(w, it).enabled);
defs.condition({ id: 'layerOpIs', s: 'sys', l: 'Comparar opacidad del layer', ic: '🗂', ps: [P.lay(), P.op(), P.expr('value', 'Opacidad (%)', '100')], cat }, (w, it, sol) =>
  compare(Math.round(layer(w, it).op * 100), it.p.op, num(w, it, 'value', sol)));

// Fades advance at the end of every frame, also while paused.
export const layersModule: EngineModule = {
  id: 'core.layers', conditions: defs.conditions, actions: defs.actions,
  systems: [{ phase: 'frameEnd', whilePaused: true, run: (rs, dt) => fadeLayers(rs.layers, dt) }],
};

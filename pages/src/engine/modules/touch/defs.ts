// The touch-control conditions and actions. A button is named by text ("A"); tap, double tap and
// swipe with no button name mean a touch anywhere off the controls.
import { Definitions, num, P, textField, type CItem, type Sol, type World } from '../../runtime';
import { buttonState, direction } from './controls';
import { touchOf } from './state';

export const defs = new Definitions();
const cat = 'Entrada';
const ic = '👆';

const BTN = P.expr('btn', 'Botón', 'A');
const FREE_BTN = P.expr('btn', 'Botón (vacío = cualquier punto de la pantalla)', '');
const DIRS = ['Cualquiera', 'Izquierda', 'Derecha', 'Arriba', 'Abajo'];
const DIR_KEYS = ['', 'left', 'right', 'up', 'down'];
const DIR = P.sel('dir', 'Dirección', DIRS);

const nameOf = (w: World, it: CItem, sol: Sol): string => String(textField(w, it, 'btn', sol) ?? '').trim();
const dirOf = (it: CItem): string => DIR_KEYS[Math.round(Number(it.p.dir))] ?? '';

function button(w: World, it: CItem, sol: Sol) {
  const st = touchOf(w.rs);
  const name = nameOf(w, it, sol);
  return st.layout?.buttons.some((b) => b.name === name) ? buttonState(st, name) : null;
}

defs.condition({ id: 'tcPress', s: 'sys', l: 'Botón táctil pulsado', ic, cat, ps: [BTN] }, (w, it, sol) => !!button(w, it, sol)?.pressed);
defs.condition({ id: 'tcRelease', s: 'sys', l: 'Botón táctil soltado', ic, cat, ps: [BTN] }, (w, it, sol) => !!button(w, it, sol)?.released);
defs.condition({ id: 'tcHold', s: 'sys', l: 'Botón táctil mantenido', ic, cat, ps: [BTN] }, (w, it, sol) => !!button(w, it, sol)?.held);
defs.condition({ id: 'tcLong', s: 'sys', l: 'Pulsación larga en botón táctil', ic, cat, ps: [BTN, P.expr('sec', 'Segundos', '0.6')] }, (w, it, sol) => {
  const b = button(w, it, sol);
  const s = Math.max(0, num(w, it, 'sec', sol, null, 0.6) || 0);
  // True on the one frame the hold passes the time.
  return !!b && b.held && b.downFor >= s && b.downFor - w.dt < s;
});
defs.condition({ id: 'tcTap', s: 'sys', l: 'Toque', ic, cat, ps: [FREE_BTN] }, (w, it, sol) => {
  if (!nameOf(w, it, sol)) return touchOf(w.rs).free.tapped;
  return !!button(w, it, sol)?.tapped;
});
defs.condition({ id: 'tcDouble', s: 'sys', l: 'Doble toque', ic, cat, ps: [FREE_BTN] }, (w, it, sol) => {
  if (!nameOf(w, it, sol)) return touchOf(w.rs).free.doubled;
  return !!button(w, it, sol)?.doubled;
});
defs.condition({ id: 'tcSwipe', s: 'sys', l: 'Deslizar el dedo', ic, cat, ps: [DIR] }, (w, it) => {
  const sw = touchOf(w.rs).free.swipe;
  return sw !== '' && (dirOf(it) === '' || sw === dirOf(it));
});
defs.condition({ id: 'tcStick', s: 'sys', l: 'Stick táctil inclinado', ic, cat, ps: [DIR, P.expr('min', 'Desde (0–1)', '0.3')] }, (w, it, sol) => {
  const st = touchOf(w.rs);
  const min = Math.max(0, num(w, it, 'min', sol, null, 0.3) || 0);
  if (Math.hypot(st.stickX, st.stickY) < Math.max(min, 1e-6)) return false;
  return dirOf(it) === '' || direction(st.stickX, st.stickY) === dirOf(it);
});
defs.condition({ id: 'isTouch', s: 'sys', l: 'Es una pantalla táctil', ic, cat }, (w) => touchOf(w.rs).device);

const SHOW = ['Mostrar', 'Ocultar', 'Automático'];
defs.action({ id: 'touchShow', s: 'sys', l: 'Mostrar controles táctiles', ic, cat: 'General', ps: [P.sel('mode', 'Controles', SHOW)] }, (w, it) => {
  touchOf(w.rs).show = (['on', 'off', 'auto'] as const)[Math.round(Number(it.p.mode))] ?? 'on';
});
defs.action({ id: 'tcBtnShow', s: 'sys', l: 'Mostrar u ocultar botón táctil', ic, cat: 'General', ps: [BTN, P.sel('mode', 'Botón', ['Mostrar', 'Ocultar'])] }, (w, it, sol) => {
  const st = touchOf(w.rs);
  const name = nameOf(w, it, sol);
  if (!st.layout?.buttons.some((b) => b.name === name)) throw new Error(`botón táctil inexistente: ${name}`);
  st.shown.set(name, Math.round(Number(it.p.mode)) !== 1);
});
defs.action({ id: 'tcBtnLabel', s: 'sys', l: 'Texto de botón táctil', ic, cat: 'General', ps: [BTN, P.expr('label', 'Texto', 'A')] }, (w, it, sol) => {
  const st = touchOf(w.rs);
  const name = nameOf(w, it, sol);
  if (!st.layout?.buttons.some((b) => b.name === name)) throw new Error(`botón táctil inexistente: ${name}`);
  st.labels.set(name, String(textField(w, it, 'label', sol) ?? '').slice(0, 24));
});
defs.action({ id: 'tcVibrate', s: 'sys', l: 'Vibrar el dispositivo', ic, cat: 'General', ps: [P.expr('ms', 'Milisegundos', '40')] }, (w, it, sol) => {
  const ms = Math.round(num(w, it, 'ms', sol, null, 40));
  if (Number.isFinite(ms) && ms > 0) touchOf(w.rs).vibrations.push(Math.min(ms, 5000));
});


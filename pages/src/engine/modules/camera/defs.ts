// The camera actions: shake, zoom, rotation, moves, following, release and reset. Numeric
// parameters are expressions, read with the first picked instance as "self".
import { Definitions, P, num, picked, type CItem, type Inst, type Json, type Sol, type World } from '../../runtime';
import { segment, type Easing } from './channels';
import { fxOf, TRANSITIONS } from './state';
import { MIN_ZOOM, publish } from './step';

export const defs = new Definitions();
const cat = 'Cámara';
const ic = '🎥';
const bh = 'scroll';

const EASE = P.sel('ease', 'Curva', ['Suave', 'Lineal']);
// "Suave" is stored as 0 (or 'smooth'), "Lineal" as 1 (or 'lin').
const easing = (v: Json): Easing => (v === 1 || v === '1' || v === 'lin' ? 0 : 1);
const flag = (v: Json): boolean => v === true || v === 1 || v === '1' || v === 'true';

const self = (w: World, it: CItem, sol: Sol): Inst | null => (it.target ? picked(w, it, sol)[0] ?? null : null);
const n = (w: World, it: CItem, sol: Sol, k: string, d: number): number => {
  const v = num(w, it, k, sol, self(w, it, sol), d);
  return Number.isFinite(v) ? v : d;
};

defs.action({ id: 'camShake', s: 'obj', bh, l: 'Sacudir cámara (shake)', ic, cat,
  ps: [P.expr('amt', 'Intensidad (px)', '20'), P.expr('sec', 'Duración (s)', '0.5'), P.chk('fade', 'Ir disminuyendo', 1)] }, (w, it, sol) => {
  const fx = fxOf(w.rs);
  fx.shake = { a: Math.abs(n(w, it, sol, 'amt', 20)), t: 0, d: Math.max(0.01, n(w, it, sol, 'sec', 0.5)), fade: flag(it.p.fade ?? 1) };
});

defs.action({ id: 'camShakeStop', s: 'obj', bh, l: 'Detener shake', ic, cat }, (w) => {
  const fx = fxOf(w.rs);
  fx.shake = null;
  fx.sx = fx.sy = 0;
  publish(w.rs, fx);
});

const zoomPs = (pct: string) => [
  P.expr('pct', 'Zoom (%) · 100 = normal', pct), P.expr('sec', 'Segundos en llegar', '0.6'), EASE,
  P.chk('round', 'Zoom redondo (ir, esperar y volver)', 0), P.expr('hold', 'Esperar en el zoom (s)', '1'), P.expr('back', 'Segundos en volver', '0.6'),
];

function zoomTo(w: World, it: CItem, sol: Sol, dflt: number): void {
  const fx = fxOf(w.rs);
  const z = Math.max(MIN_ZOOM, n(w, it, sol, 'pct', dflt) / 100);
  const e = easing(it.p.ease);
  const go = segment(z, n(w, it, sol, 'sec', 0.6), e);
  fx.ch.zoom = flag(it.p.round)
    ? [go, segment(z, n(w, it, sol, 'hold', 1), 0), segment(1, n(w, it, sol, 'back', 0.6), e)]
    : [go];
}

defs.action({ id: 'camZoomIn', s: 'obj', bh, l: 'Zoom in de cámara', ic, cat, ps: zoomPs('150') }, (w, it, sol) => zoomTo(w, it, sol, 150));
defs.action({ id: 'camZoomOut', s: 'obj', bh, l: 'Zoom out de cámara', ic, cat, ps: zoomPs('70') }, (w, it, sol) => zoomTo(w, it, sol, 70));
defs.action({ id: 'camZoomStop', s: 'obj', bh, l: 'Detener zoom', ic, cat }, (w) => {
  fxOf(w.rs).ch.zoom = [];
});

defs.action({ id: 'camRotate', s: 'obj', bh, l: 'Girar cámara (grados)', ic, cat,
  ps: [P.expr('deg', 'Grados', '15'), P.expr('sec', 'Segundos', '1'), P.chk('abs', 'Ángulo absoluto (no sumar)', 0), EASE] }, (w, it, sol) => {
  const fx = fxOf(w.rs);
  const deg = n(w, it, sol, 'deg', 15);
  // Relative turns add to where the last queued turn ends, so two turns in a row add up.
  const queued = fx.ch.rot.length ? fx.ch.rot[fx.ch.rot.length - 1].to : fx.rot;
  fx.ch.rot = [segment(flag(it.p.abs) ? deg : queued + deg, n(w, it, sol, 'sec', 1), easing(it.p.ease))];
});
defs.action({ id: 'camRotStop', s: 'obj', bh, l: 'Detener giro', ic, cat }, (w) => {
  fxOf(w.rs).ch.rot = [];
});

defs.action({ id: 'camPan', s: 'obj', bh, l: 'Mover cámara a posición', ic, cat,
  ps: [P.expr('x', 'X (px)', '960'), P.expr('y', 'Y (px)', '540'), P.expr('sec', 'Segundos', '1'), EASE] }, (w, it, sol) => {
  const fx = fxOf(w.rs);
  const sec = n(w, it, sol, 'sec', 1), e = easing(it.p.ease);
  fx.free = true;
  fx.trans = null;
  fx.ch.cx = [segment(n(w, it, sol, 'x', 960), sec, e)];
  fx.ch.cy = [segment(n(w, it, sol, 'y', 540), sec, e)];
});

defs.action({ id: 'camFollow', s: 'obj', l: 'Cámara sigue a este objeto', ic, cat,
  ps: [P.sel('trans', 'Transición', TRANSITIONS), P.expr('sec', 'Duración (s)', '1')] }, (w, it, sol) => {
  const fx = fxOf(w.rs);
  const list = picked(w, it, sol);
  if (!list.length) return;
  const inst = list[list.length - 1];
  const type = Math.floor(Number(it.p.trans) || 0);
  fx.free = false;
  fx.ch.cx = [];
  fx.ch.cy = [];
  fx.forced = inst;
  fx.pending = { type: type >= 0 && type <= 5 ? type : 0, d: Math.max(0.01, Number(num(w, it, 'sec', sol, inst, 1)) || 0) };
  fx.last = null;
});

defs.action({ id: 'camRelease', s: 'obj', bh, l: 'Volver a seguir (scroll to)', ic, cat, ps: [P.expr('sec', 'Segundos de transición', '0')] }, (w, it, sol) => {
  const fx = fxOf(w.rs);
  const sec = n(w, it, sol, 'sec', 0);
  fx.free = false;
  fx.ch.cx = [];
  fx.ch.cy = [];
  fx.forced = null;
  if (sec > 0) {
    fx.pending = { type: 4, d: sec };
    fx.last = null;
  }
});

defs.action({ id: 'camReset', s: 'obj', bh, l: 'Restablecer cámara', ic, cat, ps: [P.expr('sec', 'Segundos', '0')] }, (w, it, sol) => {
  const fx = fxOf(w.rs);
  const sec = n(w, it, sol, 'sec', 0);
  Object.assign(fx, { shake: null, sx: 0, sy: 0, free: false, forced: null, trans: null, pending: null });
  fx.ch.cx = [];
  fx.ch.cy = [];
  if (sec > 0) {
    fx.ch.zoom = [segment(1, sec, 1)];
    fx.ch.rot = [segment(0, sec, 1)];
  } else {
    fx.zoom = 1;
    fx.rot = 0;
    fx.ch.zoom = [];
    fx.ch.rot = [];
  }
  publish(w.rs, fx);
});

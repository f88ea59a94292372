// Tween actions and conditions: any object can ease its properties, no behaviour needed.
import { Definitions, filter, forEachPicked, ivarName, num, P, text, type CItem, type Inst, type Sol, type World } from '../../runtime';
import { EASE_NAMES } from './ease';
import { makeTween, PAIRS, PROPS, propChannel, REPEATS } from './logic';
import { addTween, finishedLast, stopTweens, tweensOf } from './run';

export const defs = new Definitions();

const cat = 'Comportamiento (behaviors)';
const ic = '〰';
const nameP = P.expr('name', 'Nombre de la interpolación (vacío = todas)', '');
const timing = [
  P.expr('dur', 'Duración (segundos)', '1'),
  P.sel('ease', 'Curva', [...EASE_NAMES], 0),
  P.sel('rep', 'Al terminar', [...REPEATS], 0),
  P.expr('name', 'Nombre (para detenerla o preguntar por ella)', ''),
];

function start(w: World, it: CItem, sol: Sol, inst: Inst, key: string, parts: { ch: ReturnType<typeof propChannel>; to: number }[]): void {
  const ok = parts.filter((p) => p.ch && Number.isFinite(p.to)) as { ch: NonNullable<ReturnType<typeof propChannel>>; to: number }[];
  if (!ok.length) return;
  const tw = makeTween(inst, text(w, it, 'name', sol, inst), key, ok, num(w, it, 'dur', sol, inst, '1'), it.p.ease, it.p.rep);
  addTween(w.rs, inst, tw);
}

defs.action({
  id: 'tweenProp', s: 'obj', l: 'Interpolar propiedad (tween)', ic, cat,
  help: 'Lleva una propiedad del objeto desde su valor actual hasta el valor indicado en esos segundos, con la curva elegida.',
  ps: [P.sel('prop', 'Propiedad', [...PROPS], 0), P.iv('ivar', 'Variable de instancia (si la propiedad lo es)'), P.expr('to', 'Valor final', '0'), ...timing],
}, (w, it, sol) => {
  const prop = Number(it.p.prop) || 0;
  forEachPicked(w, it, sol, (inst) => {
    const iv = prop === 6 ? ivarName(w, it, inst, it.p.ivar) : null;
    const ch = propChannel(prop, iv && iv.type !== 'text' ? iv.name : null);
    start(w, it, sol, inst, `p${prop}:${iv?.name ?? ''}`, [{ ch, to: num(w, it, 'to', sol, inst) }]);
  });
});

defs.action({
  id: 'tweenTwo', s: 'obj', l: 'Interpolar dos valores (tween)', ic, cat,
  help: 'Lleva a la vez la posición o el tamaño del objeto hasta los valores indicados; la escala multiplica el tamaño actual.',
  ps: [P.sel('pair', 'Qué', [...PAIRS], 0), P.expr('a', 'Primer valor (X, ancho o escala X)', '0'), P.expr('b', 'Segundo valor (Y, alto o escala Y)', '0'), ...timing],
}, (w, it, sol) => {
  const pair = Number(it.p.pair) || 0;
  forEachPicked(w, it, sol, (inst) => {
    let a = num(w, it, 'a', sol, inst);
    let b = num(w, it, 'b', sol, inst);
    if (pair === 2) {
      a *= Number(inst.w) || 0;
      b *= Number(inst.h) || 0;
    }
    const [pa, pb] = pair === 0 ? [0, 1] : [2, 3];
    start(w, it, sol, inst, pair === 0 ? 'p0:p1' : 'p2:p3', [{ ch: propChannel(pa, null), to: a }, { ch: propChannel(pb, null), to: b }]);
  });
});

const control = (id: string, l: string, help: string, fn: (w: World, inst: Inst, name: string) => void) =>
  defs.action({ id, s: 'obj', l, ic, cat, help, ps: [nameP] }, (w, it, sol) =>
    forEachPicked(w, it, sol, (inst) => fn(w, inst, text(w, it, 'name', sol, inst))));

control('tweenStop', 'Detener interpolación', 'Detiene las interpolaciones del objeto con ese nombre (vacío = todas); la propiedad se queda donde está.',
  (w, inst, name) => stopTweens(w.rs, inst, name));
control('tweenPause', 'Pausar interpolación', 'Congela las interpolaciones del objeto con ese nombre hasta reanudarlas.',
  (w, inst, name) => tweensOf(w.rs, inst, name).forEach((t) => (t.paused = true)));
control('tweenResume', 'Reanudar interpolación', 'Reanuda las interpolaciones pausadas del objeto con ese nombre.',
  (w, inst, name) => tweensOf(w.rs, inst, name).forEach((t) => (t.paused = false)));

defs.condition({
  id: 'tweenPlaying', s: 'obj', l: 'Interpolación en curso', ic, cat: 'Movimiento', ps: [nameP],
  help: 'Elige los objetos que tienen una interpolación con ese nombre sin terminar (pausada o no).',
}, (w, it, sol) => filter(w, it, sol, (inst) => tweensOf(w.rs, inst, text(w, it, 'name', sol, inst)).length > 0));

defs.condition({
  id: 'tweenDone', s: 'obj', l: 'Al terminar la interpolación', ic, cat: 'Movimiento', ps: [nameP],
  help: 'Se cumple una vez, en el tick siguiente al final de una interpolación con ese nombre.',
}, (w, it, sol) => filter(w, it, sol, (inst) => finishedLast(w.rs, inst, text(w, it, 'name', sol, inst))));

// Signal box actions and conditions, and the step that ages the boxes.
import { Definitions, field, filter, forEachPicked, num, P, slot, slotOf, text, type Json, type RunState } from '../../runtime';
import { ageBoxes, boxValue, named, place, touches, type SignalBox } from './logic';

interface SignalState {
  boxes: SignalBox[];
  current: SignalBox | null; // the box the last successful "Toca una caja señal" handled
}

const signals = slot<SignalState>(() => ({ boxes: [], current: null }));
const stateOf = (rs: RunState): SignalState => slotOf(rs, signals);

export const defs = new Definitions();
const ic = '📡';
const cat = 'Comportamiento (behaviors)';
const nameP = P.expr('name', 'Nombre de la caja (vacío = cualquiera)', '');

const value = (v: Json): number | string => (typeof v === 'number' ? v : String(v ?? ''));

defs.action({
  id: 'sigBox', s: 'obj', l: 'Crear caja señal', ic, cat,
  help: 'Pone una caja invisible junto al objeto durante unos segundos, con tres valores y una dirección que leen quienes la tocan (CajaSenal.V1 …).',
  ps: [
    P.expr('name', 'Nombre', 'golpe'), P.expr('dx', 'Desplazamiento X (se refleja con el objeto)', '60'), P.expr('dy', 'Desplazamiento Y', '0'),
    P.expr('w', 'Ancho', '80'), P.expr('h', 'Alto', '60'), P.expr('sec', 'Segundos', '0.2'),
    P.expr('v1', 'Valor 1', '1'), P.expr('v2', 'Valor 2', '0'), P.expr('v3', 'Valor 3', '0'),
    P.expr('dir', 'Dirección en grados (vacío = hacia donde mira)', ''), P.chk('follow', 'Sigue al objeto', 1),
  ],
}, (w, it, sol) => {
  const st = stateOf(w.rs);
  forEachPicked(w, it, sol, (inst) => {
    const dirRaw = it.p.dir;
    const dir = dirRaw === undefined || dirRaw === null || String(dirRaw).trim() === '' ? (inst.fx ? 180 : 0) : num(w, it, 'dir', sol, inst);
    const b: SignalBox = {
      name: text(w, it, 'name', sol, inst, 'golpe'), owner: inst,
      dx: num(w, it, 'dx', sol, inst, '60'), dy: num(w, it, 'dy', sol, inst, '0'),
      w: Math.max(0, num(w, it, 'w', sol, inst, '80')), h: Math.max(0, num(w, it, 'h', sol, inst, '60')),
      left: num(w, it, 'sec', sol, inst, '0.2'), follow: true, x: 0, y: 0,
      v: [value(field(w, it, 'v1', sol, inst, '1')), value(field(w, it, 'v2', sol, inst, '0')), value(field(w, it, 'v3', sol, inst, '0'))],
      dir,
    };
    place(b);
    b.follow = it.p.follow === undefined ? true : !!Number(it.p.follow);
    if (b.left > 0) st.boxes.push(b);
  });
});

defs.action({ id: 'sigClear', s: 'obj', l: 'Quitar cajas señal', ic, cat, help: 'Quita las cajas señal que han puesto los objetos elegidos (con ese nombre, o todas).', ps: [nameP] },
  (w, it, sol) => {
    const st = stateOf(w.rs);
    forEachPicked(w, it, sol, (inst) => {
      const name = text(w, it, 'name', sol, inst);
      st.boxes = st.boxes.filter((b) => b.owner !== inst || !named(b, name));
    });
  });

defs.condition({
  id: 'sigTouch', s: 'obj', l: 'Toca una caja señal', ic, cat: 'Interacción',
  help: 'Elige los objetos que tocan una caja señal de otro objeto; CajaSenal.V1 … da los valores de la caja tocada. Con «una vez», cada caja cuenta una sola vez por objeto.',
  ps: [nameP, P.chk('once', 'Una vez por caja', 1)],
}, (w, it, sol) => {
  const st = stateOf(w.rs);
  const once = it.p.once === undefined ? true : !!Number(it.p.once);
  const seen: WeakMap<SignalBox, WeakSet<object>> = (it.st.seen ??= new WeakMap());
  return filter(w, it, sol, (inst) => {
    const name = text(w, it, 'name', sol, inst);
    for (const b of st.boxes) {
      if (b.owner === inst || !named(b, name) || !touches(b, inst)) continue;
      let hit = seen.get(b);
      if (once && hit?.has(inst)) continue;
      if (once) {
        if (!hit) seen.set(b, (hit = new WeakSet()));
        hit.add(inst);
      }
      st.current = b;
      return true;
    }
    return false;
  });
});

defs.condition({ id: 'sigAlive', s: 'obj', l: 'Tiene caja señal activa', ic, cat: 'Interacción', help: 'Elige los objetos que tienen puesta una caja señal (con ese nombre, o cualquiera).', ps: [nameP] },
  (w, it, sol) => {
    const st = stateOf(w.rs);
    return filter(w, it, sol, (inst) => {
      const name = text(w, it, 'name', sol, inst);
      return st.boxes.some((b) => b.owner === inst && named(b, name));
    });
  });

export function signalsStep(rs: RunState, dt: number): void {
  const st = stateOf(rs);
  if (st.boxes.length) st.boxes = ageBoxes(st.boxes, dt);
}

export const signalValue = (rs: RunState, key: string): number => boxValue(stateOf(rs).current, key);

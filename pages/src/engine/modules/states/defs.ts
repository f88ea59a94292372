// The state-machine action and conditions.
import { Definitions, field, filter, forEachPicked, numOf, type CItem, type Inst, type Json, type ParamDef, type Sol, type World } from '../../runtime';
import { allows, changeState, findState, loggedSince, type Ability } from './logic';
import { animPort, machineOf } from './run';

export const defs = new Definitions();

const NOTE = 'Necesita que el sprite tenga una máquina de estados (clic derecho sobre el sprite → Crear máquina de estados).';
const stateParam: ParamDef = { k: 'state', t: 'state', l: 'Estado', of: 'o' };
const ABILITIES: Ability[] = ['mv', 'jp', 'at'];

defs.action({
  id: 'smGoto', s: 'obj', l: 'Cambiar al estado', ic: '◈', cat: 'Comportamiento (behaviors)', needs: 'sm', note: NOTE,
  help: 'Pasa el objeto a otro estado de su máquina: sale del actual, entra en el nuevo y, si el estado tiene animación, la pone.',
  ps: [
    stateParam,
    { k: 'dur', t: 'text', l: 'Duración en segundos (vacío = la del estado)', d: '' },
    { k: 'force', t: 'sel', l: 'Si ya está en ese estado', o: ['No hacer nada', 'Reiniciarlo (sale y entra otra vez)'], d: 0 },
  ],
}, (w: World, it: CItem, sol: Sol) => {
  const forced = Number(it.p.force) === 1;
  const empty = it.p.dur === undefined || it.p.dur === null || String(it.p.dur).trim() === '';
  forEachPicked(w, it, sol, (inst: Inst) => {
    const sm = machineOf(w.rs, inst);
    if (!sm) return;
    const s = findState(sm.mc, it.p.state);
    if (!s) return;
    const d = empty ? 0 : Number(field(w, it, 'dur', sol, inst));
    changeState(sm.run, sm.mc, s.id, Number.isFinite(d) ? d : 0, forced, w.rs.clock.tick, animPort(inst));
  });
});

const cond = (d: { id: string; l: string; ic: string; help: string; ps: ParamDef[] }, run: (w: World, it: CItem, sol: Sol) => boolean) =>
  defs.condition({ ...d, s: 'obj', cat: 'Movimiento', needs: 'sm', note: NOTE }, run);

cond({ id: 'smIn', l: 'Está en el estado', ic: '◈', ps: [stateParam], help: 'Elige los objetos cuyo estado actual es el indicado.' },
  (w, it, sol) => filter(w, it, sol, (inst) => {
    const sm = machineOf(w.rs, inst);
    const s = sm && findState(sm.mc, it.p.state);
    return !!s && sm!.run.cur === s.id;
  }));

const once = (kind: 'enter' | 'exit') => (w: World, it: CItem, sol: Sol): boolean => {
  const seen: WeakMap<Inst, number> = (it.st.seen ??= new WeakMap<Inst, number>());
  return filter(w, it, sol, (inst) => {
    const sm = machineOf(w.rs, inst);
    const s = sm && findState(sm.mc, it.p.state);
    if (!sm || !s) return false;
    const hit = loggedSince(sm.run, kind, s.id, seen.get(inst) ?? 0, w.rs.clock.tick);
    seen.set(inst, sm.run.seq);
    return hit;
  });
};
cond({ id: 'smEnter', l: 'Entra al estado (una vez)', ic: '◈', ps: [stateParam], help: 'Se cumple una sola vez cada vez que el objeto entra en el estado.' }, once('enter'));
cond({ id: 'smExit', l: 'Sale del estado (una vez)', ic: '◈', ps: [stateParam], help: 'Se cumple una sola vez cada vez que el objeto sale del estado.' }, once('exit'));

cond({ id: 'smTime', l: 'Lleva en su estado más de…', ic: '⏱', ps: [{ k: 'sec', t: 'text', l: 'Segundos', d: '1' }], help: 'Elige los objetos que llevan en su estado actual al menos esos segundos.' },
  (w, it, sol) => {
    const sec = numOf(w, it, 'sec', sol, '1');
    return filter(w, it, sol, (inst) => {
      const sm = machineOf(w.rs, inst);
      const s = sec(inst);
      return !!sm && Number.isFinite(s) && sm.run.t >= s;
    });
  });

cond({
  id: 'smAllows', l: 'Su estado permite…', ic: '✓', help: 'Elige los objetos cuyo estado actual no bloquea esa acción (los que no tienen máquina, siempre).',
  ps: [{ k: 'what', t: 'sel', l: 'Permite', o: ['Moverse', 'Saltar', 'Atacar'], d: 2 }],
}, (w, it, sol) => {
  const v: Json = it.p.what;
  const what = (ABILITIES as string[]).includes(v) ? (v as Ability) : ABILITIES[Number(v)] ?? 'at';
  return filter(w, it, sol, (inst) => {
    const sm = machineOf(w.rs, inst);
    return allows(sm?.run ?? null, sm?.mc ?? null, what);
  });
});

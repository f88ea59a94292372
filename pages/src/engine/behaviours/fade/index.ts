// Fundido: the object fades in, stays, fades out and (optionally) is destroyed; events hear the
// end of each part on the tick after it.
import { Definitions, markDead, num, P, type EngineModule } from '../../runtime';
import { eachRec, fired, raise, recTest, setParam, type ExtraKind } from '../extras';
import type { BehaviourType } from '../params';
import { fadeState, fadeStep, startFade, type FadeState } from './logic';

export const FADE: BehaviourType = {
  key: 'fade',
  label: 'Fundido',
  icon: '◐',
  params: [
    { k: 'fin', l: 'Aparecer en (s)', d: 0, min: 0 },
    { k: 'wait', l: 'Esperar (s)', d: 1, min: 0 },
    { k: 'fout', l: 'Desvanecer en (s)', d: 1, min: 0 },
    { k: 'destroy', l: 'Destruir al terminar', d: 1, t: 'b' },
    { k: 'auto', l: 'Empezar al crearse', d: 1, t: 'b' },
  ],
};

export const fadeKind: ExtraKind<FadeState> = {
  type: FADE,
  state: (inst) => fadeState(inst.op === undefined ? 100 : Number(inst.op) || 0),
  step(ctx, rec, dt) {
    const { st, p, inst } = rec;
    if (st.phase === 'done') {
      // Destroyed one tick after the end, so "Al terminar de desvanecerse" still sees it.
      if (p.destroy === 1 && fired(ctx.rs, rec, 'out')) markDead(ctx.rs, inst);
      return;
    }
    if (st.phase === 'idle') {
      if (st.started || p.auto !== 1) return;
      startFade(st);
    }
    for (const ended of fadeStep(st, p as unknown as { fin: number; wait: number; fout: number }, dt, (op) => void (inst.op = op))) {
      raise(ctx.rs, rec, ended);
    }
  },
};

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
defs.action({ id: 'fadeStart', bh: 'fade', s: 'obj', l: 'Iniciar fundido', ic: '◐', cat: BHV }, eachRec(fadeKind, (_w, _it, _sol, rec) => startFade(rec.st)));
defs.action({ id: 'fadeStop', bh: 'fade', s: 'obj', l: 'Detener fundido', ic: '◑', cat: BHV }, eachRec(fadeKind, (_w, _it, _sol, rec) => {
  rec.st.phase = 'idle';
  rec.st.started = true;
}));
defs.action({ id: 'fadeTimes', bh: 'fade', s: 'obj', l: 'Cambiar tiempos del fundido', ic: '◐', ps: [P.expr('fin', 'Aparecer en (s)', '0'), P.expr('wait', 'Esperar (s)', '1'), P.expr('fout', 'Desvanecer en (s)', '1')], cat: BHV },
  eachRec(fadeKind, (w, it, sol, rec) => {
    for (const k of ['fin', 'wait', 'fout']) {
      const v = num(w, it, k, sol, rec.inst);
      if (Number.isFinite(v)) setParam(rec, k, Math.max(0, v));
    }
  }));
const ended = (id: string, l: string, phase: string) =>
  defs.condition({ id, bh: 'fade', s: 'obj', l, ic: '◐', cat: 'Visibilidad' }, recTest(fadeKind, (rec, w) => fired(w.rs, rec, phase)));
ended('fadeInEnd', 'Al terminar de aparecer (Fundido)', 'in');
ended('fadeWaitEnd', 'Al terminar la espera (Fundido)', 'wait');
ended('fadeOutEnd', 'Al terminar de desvanecerse (Fundido)', 'out');

export const fadeModule: EngineModule = { id: 'fade', actions: defs.actions, conditions: defs.conditions };

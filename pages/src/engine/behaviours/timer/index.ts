// Temporizador: named timers on an instance, once or repeating; "Al terminar el temporizador"
// is true on the tick after one runs out.
import { Definitions, num, P, text, type EngineModule } from '../../runtime';
import { eachRec, filterRec, fired, raise, type ExtraKind } from '../extras';
import type { BehaviourType } from '../params';

export const TIMER: BehaviourType = { key: 'timer', label: 'Temporizador', icon: '⏲', params: [] };

interface Running {
  left: number;
  every: number;
  repeat: boolean;
}

export const timerKind: ExtraKind<Map<string, Running>> = {
  type: TIMER,
  state: () => new Map(),
  step(ctx, rec, dt) {
    for (const [name, t] of rec.st) {
      t.left -= dt;
      if (t.left > 1e-9) continue;
      raise(ctx.rs, rec, 'on:' + name);
      if (t.repeat) t.left = Math.max(t.left + t.every, Math.min(t.every, 1e-9));
      else rec.st.delete(name);
    }
  },
};

const nameOf = (v: string): string => v.trim().toLowerCase();

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const NAME = P.expr('name', 'Nombre', '"t"');
defs.action({ id: 'btStart', bh: 'timer', s: 'obj', l: 'Iniciar temporizador', ic: '⏲', ps: [NAME, P.expr('sec', 'Duración (s)', '1'), P.chk('rep', 'Repetir', 0)], cat: BHV },
  eachRec(timerKind, (w, it, sol, rec) => {
    const sec = num(w, it, 'sec', sol, rec.inst);
    if (!Number.isFinite(sec)) throw new Error('la duración del temporizador no es un número');
    const every = Math.max(0.001, sec);
    rec.st.set(nameOf(text(w, it, 'name', sol, rec.inst)), { left: every, every, repeat: Number(num(w, it, 'rep', sol, rec.inst)) !== 0 });
  }));
defs.action({ id: 'btStop', bh: 'timer', s: 'obj', l: 'Detener temporizador', ic: '⏹', ps: [NAME], cat: BHV },
  eachRec(timerKind, (w, it, sol, rec) => void rec.st.delete(nameOf(text(w, it, 'name', sol, rec.inst)))));
defs.condition({ id: 'btOn', bh: 'timer', s: 'obj', l: 'Al terminar el temporizador', ic: '⏲', ps: [NAME], cat: 'Tiempo y azar' },
  filterRec(timerKind, (w, it, sol) => (rec) => fired(w.rs, rec, 'on:' + nameOf(text(w, it, 'name', sol, rec.inst)))));
defs.condition({ id: 'btRunning', bh: 'timer', s: 'obj', l: 'El temporizador está en marcha', ic: '⏲', ps: [NAME], cat: 'Tiempo y azar' },
  filterRec(timerKind, (w, it, sol) => (rec) => rec.st.has(nameOf(text(w, it, 'name', sol, rec.inst)))));

export const timerModule: EngineModule = { id: 'timer', actions: defs.actions, conditions: defs.conditions };

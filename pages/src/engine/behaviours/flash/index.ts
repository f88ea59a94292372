// Parpadeo: the object blinks (shown for a while, hidden for a while) for some seconds and is
// left visible at the end.
import { Definitions, num, P, type EngineModule } from '../../runtime';
import { eachRec, fired, raise, recTest, type ExtraKind, type Rec } from '../extras';
import type { BehaviourType } from '../params';

export const FLASH: BehaviourType = { key: 'flash', label: 'Parpadeo', icon: '✷', params: [] };

interface FlashState {
  on: boolean;
  t: number;
  shown: number; // seconds visible per blink
  hidden: number; // seconds hidden per blink
  dur: number; // total, 0 = until stopped
}

export const flashKind: ExtraKind<FlashState> = {
  type: FLASH,
  state: () => ({ on: false, t: 0, shown: 0.1, hidden: 0.1, dur: 1 }),
  step(ctx, rec, dt) {
    const st = rec.st;
    if (!st.on) return;
    st.t += dt;
    if (st.dur > 0 && st.t >= st.dur - 1e-9) {
      stop(rec);
      raise(ctx.rs, rec, 'end');
      return;
    }
    const cycle = st.shown + st.hidden;
    rec.inst.hid = cycle > 0 && (st.t + 1e-9) % cycle >= st.shown;
  },
};

function stop(rec: Rec<FlashState>): void {
  rec.st.on = false;
  rec.inst.hid = false;
}

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
defs.action({ id: 'flash', bh: 'flash', s: 'obj', l: 'Parpadear', ic: '✷', ps: [P.expr('on', 'Visible (s)', '0.1'), P.expr('off', 'Oculto (s)', '0.1'), P.expr('dur', 'Duración (s, 0 = sin fin)', '1')], cat: BHV },
  eachRec(flashKind, (w, it, sol, rec) => {
    const shown = num(w, it, 'on', sol, rec.inst), hidden = num(w, it, 'off', sol, rec.inst), dur = num(w, it, 'dur', sol, rec.inst);
    if (![shown, hidden, dur].every(Number.isFinite)) throw new Error('los tiempos del parpadeo no son números');
    Object.assign(rec.st, { on: true, t: 0, shown: Math.max(0, shown), hidden: Math.max(0, hidden), dur: Math.max(0, dur) });
    rec.inst.hid = false;
  }));
defs.action({ id: 'flashStop', bh: 'flash', s: 'obj', l: 'Dejar de parpadear', ic: '✷', cat: BHV }, eachRec(flashKind, (_w, _it, _sol, rec) => {
  if (rec.st.on) stop(rec);
}));
defs.condition({ id: 'isFlashing', bh: 'flash', s: 'obj', l: 'Está parpadeando', ic: '✷', cat: 'Visibilidad' }, recTest(flashKind, (rec) => rec.st.on));
defs.condition({ id: 'flashEnd', bh: 'flash', s: 'obj', l: 'Al terminar el parpadeo', ic: '✷', cat: 'Visibilidad' }, recTest(flashKind, (rec, w) => fired(w.rs, rec, 'end')));

export const flashModule: EngineModule = { id: 'flash', actions: defs.actions, conditions: defs.conditions };

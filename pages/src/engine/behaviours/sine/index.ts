// Sinusoidal: oscillates a property (position, angle, opacity, size) by magnitude, period and
// phase, with a choice of wave shapes.
import { Definitions, num, P, type EngineModule, type Inst } from '../../runtime';
import { eachRec, setParam, type ExtraKind, type Rec } from '../extras';
import type { BehaviourType } from '../params';
import { addTo, sineOffset, SINE_PROPS, SINE_WAVES, type Shape } from './logic';

export const SINE: BehaviourType = {
  key: 'sine',
  label: 'Sinusoidal',
  icon: '∿',
  params: [
    { k: 'prop', l: 'Propiedad', d: 0, t: 's', o: SINE_PROPS },
    { k: 'wave', l: 'Onda', d: 0, t: 's', o: SINE_WAVES },
    { k: 'period', l: 'Periodo (s)', d: 4, min: 0.001 },
    { k: 'mag', l: 'Magnitud (px, grados o %)', d: 50 },
    { k: 'phase', l: 'Fase (fracción del periodo)', d: 0 },
  ],
};

interface SineState {
  t: number;
  off: number; // offset laid on the property now
  ratio: number; // height / width at the start, for "Tamaño"
}

const shape = (i: Inst): Shape => i as unknown as Shape;

export const sineKind: ExtraKind<SineState> = {
  type: SINE,
  state: (inst) => ({ t: 0, off: 0, ratio: Math.abs(Number(inst.h)) / Math.max(1e-9, Math.abs(Number(inst.w))) || 1 }),
  step(_ctx, rec, dt) {
    const { st, p } = rec;
    st.t += dt;
    const off = sineOffset(p.wave, st.t, p.period, p.mag, p.phase);
    addTo(shape(rec.inst), p.prop, off - st.off, st.ratio);
    st.off = off;
  },
};

// A new property: the old one gets its own value back first.
function changeProp(rec: Rec<SineState>, prop: number): void {
  addTo(shape(rec.inst), rec.p.prop, -rec.st.off, rec.st.ratio);
  rec.st.off = 0;
  setParam(rec, 'prop', prop);
}

const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';
const setter = (key: string, min = -Infinity) => eachRec(sineKind, (w, it, sol, rec) => {
  const v = num(w, it, key, sol, rec.inst);
  if (Number.isFinite(v)) setParam(rec, key, Math.max(min, v));
});
defs.action({ id: 'sineMag', bh: 'sine', s: 'obj', l: 'Cambiar magnitud (Sinusoidal)', ic: '∿', ps: [P.expr('mag', 'Magnitud', '50')], cat: BHV }, setter('mag'));
defs.action({ id: 'sinePeriod', bh: 'sine', s: 'obj', l: 'Cambiar periodo (Sinusoidal)', ic: '∿', ps: [P.expr('period', 'Periodo (s)', '4')], cat: BHV }, setter('period', 0.001));
defs.action({ id: 'sinePhase', bh: 'sine', s: 'obj', l: 'Cambiar fase (Sinusoidal)', ic: '∿', ps: [P.expr('phase', 'Fase (fracción del periodo)', '0')], cat: BHV }, setter('phase'));
defs.action({ id: 'sineWave', bh: 'sine', s: 'obj', l: 'Cambiar onda (Sinusoidal)', ic: '∿', ps: [P.sel('wave', 'Onda', SINE_WAVES, 0)], cat: BHV },
  eachRec(sineKind, (w, it, sol, rec) => {
    const v = Math.round(num(w, it, 'wave', sol, rec.inst));
    if (v >= 0 && v < SINE_WAVES.length) setParam(rec, 'wave', v);
  }));
defs.action({ id: 'sineMov', bh: 'sine', s: 'obj', l: 'Cambiar propiedad (Sinusoidal)', ic: '∿', ps: [P.sel('prop', 'Propiedad', SINE_PROPS, 0)], cat: BHV },
  eachRec(sineKind, (w, it, sol, rec) => {
    const v = Math.round(num(w, it, 'prop', sol, rec.inst));
    if (v >= 0 && v < SINE_PROPS.length && v !== rec.p.prop) changeProp(rec, v);
  }));

export const sineModule: EngineModule = { id: 'sine', actions: defs.actions };

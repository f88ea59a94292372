// Signal boxes: short-lived rectangles objects put out (attacks, triggers) and others touch.
import type { EngineModule } from '../../runtime';
import { defs, signalsStep, signalValue } from './defs';

export const signalsModule: EngineModule = {
  id: 'signals',
  actions: defs.actions,
  conditions: defs.conditions,
  systems: [{ phase: 'afterEvents', run: signalsStep }],
  values: { CajaSenal: signalValue },
};

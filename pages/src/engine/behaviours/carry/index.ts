// CarryPlayer: moving platforms that carry what stands on them, after the camera every tick.
import { Definitions, filter, type EngineModule } from '../../runtime';
import { carrierRec, carryStep } from './kind';

const defs = new Definitions();
defs.condition({ id: 'carHas', bh: 'carry', s: 'obj', l: 'Lleva a alguien encima', ic: '⛴', cat: 'Movimiento' },
  (w, it, sol) => filter(w, it, sol, (inst) => !!carrierRec(w.rs, inst)?.has));
defs.condition({ id: 'carOn', bh: 'carry', s: 'obj', l: 'Alguien se sube ahora', ic: '⛴', cat: 'Movimiento' },
  (w, it, sol) => filter(w, it, sol, (inst) => !!carrierRec(w.rs, inst)?.on));

export const carryModule: EngineModule = {
  id: 'carry',
  conditions: defs.conditions,
  systems: [{ phase: 'frameEnd', run: carryStep }],
};

export { CARRY } from './type';
export { carry, type Rider } from './logic';

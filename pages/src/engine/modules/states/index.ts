// State machines of sprites: named states with animations, timed successions and blocked
// abilities, advanced after the events and before the movement behaviours.
import type { EngineModule } from '../../runtime';
import { defs } from './defs';
import { stateAllows, stateName, statesStep } from './run';

export const statesModule: EngineModule = {
  id: 'states',
  actions: defs.actions,
  conditions: defs.conditions,
  systems: [{ phase: 'afterEvents', run: statesStep }],
  inspect: (rs, inst) => {
    const name = stateName(rs, inst);
    return name === null ? {} : { state: name };
  },
};

export { stateAllows };
export type { Ability } from './logic';

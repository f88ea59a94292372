// Hit-stop and slow motion: they own the frame's time step (see `frameTime` in the module type).
import type { EngineModule } from '../../runtime';
import { defs, timeOf } from './defs';
import { bend } from './logic';

export const hitstopModule: EngineModule = {
  id: 'hitstop',
  actions: defs.actions,
  conditions: defs.conditions,
  frameTime: (rs, dtR) => bend(timeOf(rs), dtR, rs.clock.tick, rs.paused),
};

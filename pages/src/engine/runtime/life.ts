// Destroying an instance: it is marked dead now and leaves the scene at the end of the frame.
// Always mark through here, so the cached lists of live instances know they must be remade.
import type { Inst, RunState } from './types';

export function markDead(rs: RunState, inst: Inst): void {
  if (inst.dead) return;
  inst.dead = true;
  rs.deaths++;
}

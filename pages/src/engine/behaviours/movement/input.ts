// Reading the keyboard for the movement behaviours, with the blocks of the instance's state.
import type { Inst, RunState } from '../../runtime';
import { stateAllows } from '../../modules/states';
import { noKeys, type Keys } from '../platform/logic';

export function keyboard(rs: RunState): Keys {
  const h = rs.input.held;
  return {
    left: h.has('ArrowLeft') || h.has('KeyA'),
    right: h.has('ArrowRight') || h.has('KeyD'),
    up: h.has('ArrowUp') || h.has('KeyW'),
    down: h.has('ArrowDown') || h.has('KeyS'),
    jump: h.has('Space'),
  };
}

// The platform's keys: the keyboard (with default controls) plus the simulated keys, then the
// state's blocks (moving releases left and right, jumping releases up, W and Space).
export function platformKeys(rs: RunState, inst: Inst, kbd: Keys, kbOn: boolean, sim: Keys): Keys {
  const k = kbOn ? { ...kbd } : noKeys();
  k.left ||= sim.left;
  k.right ||= sim.right;
  k.up ||= sim.up;
  k.down ||= sim.down;
  k.jump ||= sim.jump;
  if (!stateAllows(rs, inst, 'mv')) k.left = k.right = false;
  if (!stateAllows(rs, inst, 'jp')) k.up = k.jump = false;
  return k;
}

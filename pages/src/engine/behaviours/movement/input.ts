// Reading the keyboard for the movement behaviours.
import type { RunState } from '../../runtime';
import type { Keys } from '../keys';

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

// Touch state lasts the whole game (a finger held across a layout change stays down); the
// controls' layout is read from the project once.
import { slot, slotOf, type RunState } from '../../runtime';
import { emptyTouch, readLayout, type TouchState } from './controls';

const TOUCH = slot<TouchState>(emptyTouch, 'game');

export function touchOf(rs: RunState): TouchState {
  const st = slotOf(rs, TOUCH);
  if (!st.layout) st.layout = readLayout((rs.game.project as { touch?: unknown }).touch);
  return st;
}

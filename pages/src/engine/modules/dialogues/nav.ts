// The player's keys on an open dialogue (unless the configuration turns them off): Enter, Space
// or Z advance (finishing the typing first), the arrows move between options, a left click
// advances too, and so do a pad's A (advance) and D-pad or stick flicks (options). Runs before
// the events, also while paused. An open menu has the keys: a pause menu over a conversation
// does not advance it.
import type { RunState } from '../../runtime';
import { menuHasFocus } from '../menus';
import { padNavigation } from '../pads';
import { config } from './model';
import { dialogueOf, dlgState, movePick, next, turnTick } from './state';

const ADVANCE = ['Enter', 'NumpadEnter', 'Space', 'KeyZ'];

export function dialoguesStep(rs: RunState, dt: number): void {
  turnTick(rs, dt > 0 ? dt : 1 / 60);
  const st = dlgState(rs);
  if (!st.run || !config(dialogueOf(rs)).keys || menuHasFocus(rs)) return;
  const { pressed, mPressed } = rs.input;
  const pad = padNavigation(rs);
  if (pressed.has('ArrowDown') || pressed.has('KeyS') || pad.down) movePick(rs, 1);
  if (pressed.has('ArrowUp') || pressed.has('KeyW') || pad.up) movePick(rs, -1);
  if (ADVANCE.some((k) => pressed.has(k)) || pad.confirm || (mPressed.has(0) && !rs.input.overUi)) next(rs, st.now);
}

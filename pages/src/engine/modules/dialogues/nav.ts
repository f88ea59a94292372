// The player's keys on an open dialogue (unless the configuration turns them off): Enter, Space
// or Z advance (finishing the typing first), the arrows move between options, a left click
// advances too. Runs before the events, also while paused.
import type { RunState } from '../../runtime';
import { config } from './model';
import { dialogueOf, dlgState, movePick, next, turnTick } from './state';

const ADVANCE = ['Enter', 'NumpadEnter', 'Space', 'KeyZ'];

export function dialoguesStep(rs: RunState, dt: number): void {
  turnTick(rs, dt > 0 ? dt : 1 / 60);
  const st = dlgState(rs);
  if (!st.run || !config(dialogueOf(rs)).keys) return;
  const { pressed, mPressed } = rs.input;
  if (pressed.has('ArrowDown') || pressed.has('KeyS')) movePick(rs, 1);
  if (pressed.has('ArrowUp') || pressed.has('KeyW')) movePick(rs, -1);
  if (ADVANCE.some((k) => pressed.has(k)) || (mPressed.has(0) && !rs.input.overUi)) next(rs, st.now);
}

// The pads' state lasts the whole game: a pad stays connected across layouts.
import { slot, slotOf, type RunState } from '../../runtime';
import { emptyPads, type PadsState } from './devices';

const PADS = slot<PadsState>(emptyPads, 'game');

export const padsOf = (rs: RunState): PadsState => slotOf(rs, PADS);

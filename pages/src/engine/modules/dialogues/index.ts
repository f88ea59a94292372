// Dialogues: conversations of the project's dialogue editor played in a box over the game, with
// a typewriter, options, signals for the events and the player's keys.
import type { EngineModule } from '../../runtime';
import { defs } from './defs';
import { drawDialogue } from './draw';
import { dialoguesStep } from './nav';

export const dialoguesModule: EngineModule = {
  id: 'dialogues',
  actions: defs.actions,
  conditions: defs.conditions,
  systems: [{ phase: 'beforeEvents', run: dialoguesStep, whilePaused: true }],
  overlay: drawDialogue,
};

// Tweens: any instance eases its position, size, angle, opacity or a number variable to a target
// over a duration with one of the usual easing curves. Stepped after the events when not paused.
import type { EngineModule } from '../../runtime';
import { defs } from './defs';
import { tweensStep } from './run';

export const tweensModule: EngineModule = {
  id: 'tweens',
  actions: defs.actions,
  conditions: defs.conditions,
  systems: [{ phase: 'afterEvents', run: tweensStep }],
};

export { EASES, EASE_NAMES, easeOf } from './ease';

// Proyectil: straight lines, or with acceleration, gravity and bounces on solids.
import type { EngineModule } from '../../runtime';
import { defs } from './defs';

export const bulletModule: EngineModule = { id: 'bullet', actions: defs.actions, conditions: defs.conditions };

export { bulletKind } from './kind';
export { BULLET } from './type';
export { bulletStep, bulletState, type BulletState } from './logic';

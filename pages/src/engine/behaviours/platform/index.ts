// Plataforma: platformer movement with jumps, ladders, slopes, walls and drop-through.
import type { EngineModule } from '../../runtime';
import { defs } from './defs';

export const platformModule: EngineModule = { id: 'platform', actions: defs.actions, conditions: defs.conditions };

export { platformKind } from './kind';
export { PLATFORM } from './type';
export { platformStep, platformState, updateDrops, type PlatformState, type PlatformEnv } from './logic';

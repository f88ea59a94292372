// 8 direcciones: top-down movement with optional acceleration and restricted directions.
import type { EngineModule } from '../../runtime';
import { defs } from './defs';

export const eightModule: EngineModule = { id: 'eight', actions: defs.actions };

export { eightKind } from './kind';
export { EIGHT } from './type';
export { eightSimple, eightExtended, restrictAxes } from './logic';

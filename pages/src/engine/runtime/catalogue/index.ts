// The core modules: the conditions and actions every game has. Listed, with the other modules,
// in engine/modules.ts.
import type { EngineModule } from '../module';
import { collisionModule } from './collision';
import { dataModule } from './data';
import { flowModule } from './flow';
import { inputModule } from './input';
import { layersModule } from './layers';
import { objectsModule } from './objects';
import { pickingModule } from './picking';
import { variablesModule } from './variables';

// In the order the definitions were always listed (the editor's pickers keep it).
export const CORE_MODULES: readonly EngineModule[] = [
  inputModule, variablesModule, objectsModule, pickingModule, collisionModule, flowModule, layersModule, dataModule,
];

export { OPERATORS, operator, compare, truthyParam, globalName, ivarName, P } from './common';
export { refPoint } from './objects';

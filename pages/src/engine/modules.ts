// The one list of the Engine's modules. The catalogue built from it is what games are created
// with and layouts are compiled against; a module that is not listed here does not exist for a
// game, whatever else imports its files. Order matters: it is the order of the editor's pickers,
// of the normalisation steps and of the systems within each frame-loop stage.
import { BEHAVIOUR_MODULES } from './behaviours';
import { cameraModule } from './modules/camera';
import { lightingModule } from './modules/lighting';
import { particlesModule } from './modules/particles';
import { savesModule } from './modules/saves';
import { statesModule } from './modules/states';
import { buildCatalogue, CORE_MODULES, type Catalogue, type EngineModule } from './runtime';

// State machines come before the movement: their blocks are noted before the behaviours move.
export const MODULES: readonly EngineModule[] = [...CORE_MODULES, particlesModule, statesModule, ...BEHAVIOUR_MODULES, cameraModule, lightingModule, savesModule];

export const catalogue: Catalogue = buildCatalogue(MODULES);

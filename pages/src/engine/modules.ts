// The one list of the Engine's modules. The catalogue built from it is what games are created
// with and layouts are compiled against; a module that is not listed here does not exist for a
// game, whatever else imports its files. Order matters: it is the order of the editor's pickers,
// of the normalisation steps and of the systems within each frame-loop stage.
import { particlesModule } from './modules/particles';
import { buildCatalogue, CORE_MODULES, type Catalogue, type EngineModule } from './runtime';

export const MODULES: readonly EngineModule[] = [...CORE_MODULES, particlesModule];

export const catalogue: Catalogue = buildCatalogue(MODULES);

// The one list of the Engine's modules. The catalogue built from it is what games are created
// with and layouts are compiled against; a module that is not listed here does not exist for a
// game, whatever else imports its files. Order matters: it is the order of the editor's pickers,
// of the normalisation steps and of the systems within each frame-loop stage.
import { BEHAVIOUR_MODULES } from './behaviours';
import { audioModule } from './modules/audio';
import { cameraModule } from './modules/camera';
import { dialoguesModule } from './modules/dialogues';
import { hitstopModule } from './modules/hitstop';
import { lightingModule } from './modules/lighting';
import { menusModule } from './modules/menus';
import { padsModule } from './modules/pads';
import { particlesModule } from './modules/particles';
import { savesModule } from './modules/saves';
import { statesModule } from './modules/states';
import { tilemapsModule } from './modules/tilemaps';
import { touchModule } from './modules/touch';
import { tweensModule } from './modules/tweens';
import { buildCatalogue, CORE_MODULES, type Catalogue, type EngineModule } from './runtime';

// State machines come before the movement: their blocks are noted before the behaviours move;
// tweens run after the movement, so a tween has the last word on what it moves.
export const MODULES: readonly EngineModule[] = [
  ...CORE_MODULES,
  particlesModule,
  tilemapsModule,
  statesModule,
  ...BEHAVIOUR_MODULES,
  tweensModule,
  hitstopModule,
  cameraModule,
  lightingModule,
  savesModule,
  padsModule,
  touchModule,
  audioModule,
  menusModule,
  dialoguesModule,
];

export const catalogue: Catalogue = buildCatalogue(MODULES);

// The one list of the Engine's modules. The catalogue built from it is what games are created
// with and layouts are compiled against; a module that is not listed here does not exist for a
// game, whatever else imports its files. Order matters: it is the order of the editor's pickers,
// of the normalisation steps and of the systems within each frame-loop stage.
import { BEHAVIOUR_MODULES } from './behaviours';
import { audioModule } from './modules/audio';
import { cameraModule } from './modules/camera';
import { dialoguesModule } from './modules/dialogues';
import { hitstopModule } from './modules/hitstop';
import { interfaceModule } from './modules/interface';
import { markersModule } from './modules/markers';
import { lightingModule } from './modules/lighting';
import { menusModule } from './modules/menus';
import { padsModule } from './modules/pads';
import { particlesModule } from './modules/particles';
import { savesModule } from './modules/saves';
import { signalsModule } from './modules/signals';
import { statesModule } from './modules/states';
import { tilemapsModule } from './modules/tilemaps';
import { touchModule } from './modules/touch';
import { transitionsModule } from './modules/transitions';
import { tweensModule } from './modules/tweens';
import { buildCatalogue, CORE_MODULES, type Catalogue, type EngineModule } from './runtime';

// After the events: signal boxes, state machines and frame markers come before the movement
// (a state machine's blocks are noted before the behaviours move); tweens run after the
// movement, so a tween has the last word on what it moves. Screen layers are drawn in this
// order, so a layout transition covers menus and dialogues.
export const MODULES: readonly EngineModule[] = [
  ...CORE_MODULES,
  particlesModule,
  tilemapsModule,
  signalsModule,
  statesModule,
  markersModule,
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
  interfaceModule,
  transitionsModule,
];

export const catalogue: Catalogue = buildCatalogue(MODULES);

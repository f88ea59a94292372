// Camera effects: shake, zoom, rotation, camera moves and following with transitions. The module
// owns the camera step (it replaces the plain "Scroll to" step) and keeps its state in a slot.
import type { EngineModule } from '../../runtime';
import { defs } from './defs';
import { cameraStep } from './step';

export const cameraModule: EngineModule = {
  id: 'camera',
  actions: defs.actions,
  camera: cameraStep,
};

export { fxOf, type CameraFx } from './state';
export { stepChannel, segment, ease, type Channel, type Segment } from './channels';

// Particle emitters (`particles` objects): continuous emission and bursts, advanced before the
// events when the game is not paused, drawn by the scene.
import type { EngineModule } from '../../runtime';
import { defs } from './actions';
import { drawParticles } from './draw';
import { advanceParticles } from './emit';

export const particlesModule: EngineModule = {
  id: 'particles',
  actions: defs.actions,
  systems: [{ phase: 'advance', run: advanceParticles }],
  draw: { particles: drawParticles },
};

export { particlesOf, type Particle } from './emit';

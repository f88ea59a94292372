// A world with nothing in it: no instances, no variables, clock at zero. The command line's `eval`
// and the tests evaluate against it; the event runtime supplies its own world.

import type { Sol, VynInstance, VynWorld } from './context';

export function createEmptyWorld(overrides: Partial<VynWorld> = {}): VynWorld {
  const world: VynWorld = {
    globals: new Map(),
    data: new Map(),
    typesByName: new Map(),
    typesByKey: new Map(),
    instances: [],
    liveInstances(key: string): VynInstance[] {
      return world.instances.filter((i) => i.tid === key && !i.dead && !i.gone);
    },
    picked(sol: Sol | null, key: string): VynInstance[] {
      const entry = sol?.get(key);
      return entry ? entry.filter((i) => !i.dead && !i.gone) : world.liveInstances(key);
    },
    layerOf: () => undefined,
    frame: null,
    loopIndex: 0,
    random: Math.random,
    dt: 0,
    time: 0,
    tickCount: 0,
    timeScale: 1,
    layoutName: '',
    layoutWidth: 1920,
    layoutHeight: 1080,
    cameraX: 960,
    cameraY: 540,
    projectName: '',
    objectCount: () => world.instances.filter((i) => !i.dead && !i.gone).length,
    systemValue: () => 0,
    ...overrides,
  };
  return world;
}

// Movement behaviours: the behaviour type registry and the modules that give objects ready-made
// movement (listed in engine/modules.ts).
import type { EngineModule } from '../runtime';
import { BULLET, bulletKind, bulletModule } from './bullet';
import { CAR, carKind, carModule } from './car';
import { CARRY, carryModule } from './carry';
import { CHASE, chaseKind, chaseModule } from './chase';
import { DRAG, dragKind, dragModule } from './drag';
import { EIGHT, eightKind, eightModule } from './eight';
import { anyKind, extrasModule, type ExtraKind } from './extras';
import { FADE, fadeKind, fadeModule } from './fade';
import { FLASH, flashKind, flashModule } from './flash';
import { FOLLOW, followKind, followModule } from './follow';
import { JUMPTHRU } from './jumpthru';
import { LADDER } from './ladder';
import { LOS, losKind, losModule } from './los';
import { movementModule } from './movement';
import { MOVETO, movetoKind, movetoModule } from './moveto';
import { ORBIT, orbitKind, orbitModule } from './orbit';
import type { BehaviourType } from './params';
import { PATHFIND, pathfindKind, pathfindModule } from './pathfind';
import { PHYSICS, physicsKind, physicsModule } from './physics';
import { PIN, pinKind, pinModule } from './pin';
import { PLATFORM, platformKind, platformModule } from './platform';
import { ROTATE, rotateKind, rotateModule } from './rotate';
import { SINE, sineKind, sineModule } from './sine';
import { SLOPE } from './slope';
import { SOLID } from './solid';
import { TILE, tileKind, tileModule } from './tile';
import { TIMER, timerKind, timerModule } from './timer';
import { TURRET, turretKind, turretModule } from './turret';

// Every behaviour type with its label, icon and parameters, in the order the editor offers them.
export const BEHAVIOUR_TYPES: readonly BehaviourType[] = [
  SOLID, EIGHT, PLATFORM, JUMPTHRU, PHYSICS, BULLET, LADDER, SLOPE, CARRY,
  CAR, TILE, MOVETO, PATHFIND, CHASE, FOLLOW, ORBIT, PIN, DRAG, TURRET, LOS,
  SINE, ROTATE, FADE, FLASH, TIMER,
];

const byKey = new Map(BEHAVIOUR_TYPES.map((t) => [t.key, t]));
export const behaviourType = (key: string): BehaviourType | undefined => byKey.get(key);

// The behaviours stepped after the movement ones (in each instance's own order). Drag and drop
// and pins have passes of their own after this one, so a pin sits on its host's place of this
// tick.
const EXTRA_KINDS: readonly ExtraKind<unknown>[] = [
  anyKind(carKind), anyKind(tileKind), anyKind(movetoKind), anyKind(pathfindKind), anyKind(chaseKind), anyKind(followKind),
  anyKind(orbitKind), anyKind(turretKind), anyKind(losKind), anyKind(sineKind), anyKind(rotateKind), anyKind(fadeKind),
  anyKind(flashKind), anyKind(timerKind),
];

// The step first, then each behaviour's own conditions and actions.
export const BEHAVIOUR_MODULES: readonly EngineModule[] = [
  movementModule([platformKind, eightKind, physicsKind, bulletKind]),
  platformModule, eightModule, physicsModule, bulletModule, carryModule,
  extrasModule(EXTRA_KINDS),
  dragModule, carModule, tileModule, movetoModule, pathfindModule, chaseModule, followModule, orbitModule, pinModule,
  turretModule, losModule, sineModule, rotateModule, fadeModule, flashModule, timerModule,
];

export { defaultParams, readParams, type BehaviourParam, type BehaviourType, type Params } from './params';

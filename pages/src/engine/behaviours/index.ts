// Movement behaviours: the behaviour type registry and the modules that give objects ready-made
// movement (listed in engine/modules.ts).
import type { EngineModule } from '../runtime';
import { BULLET, bulletKind, bulletModule } from './bullet';
import { CARRY, carryModule } from './carry';
import { EIGHT, eightKind, eightModule } from './eight';
import { anyKind, extrasModule, type ExtraKind } from './extras';
import { FADE, fadeKind, fadeModule } from './fade';
import { FLASH, flashKind, flashModule } from './flash';
import { JUMPTHRU } from './jumpthru';
import { LADDER } from './ladder';
import { movementModule } from './movement';
import type { BehaviourType } from './params';
import { PHYSICS, physicsKind, physicsModule } from './physics';
import { PLATFORM, platformKind, platformModule } from './platform';
import { ROTATE, rotateKind, rotateModule } from './rotate';
import { SINE, sineKind, sineModule } from './sine';
import { SLOPE } from './slope';
import { SOLID } from './solid';
import { TIMER, timerKind, timerModule } from './timer';

// Every behaviour type with its label, icon and parameters, in the order the editor offers them.
export const BEHAVIOUR_TYPES: readonly BehaviourType[] = [
  SOLID, EIGHT, PLATFORM, JUMPTHRU, PHYSICS, BULLET, LADDER, SLOPE, CARRY,
  SINE, ROTATE, TIMER, FADE, FLASH,
];

// The behaviours stepped after the movement ones, each in its own folder.
const EXTRA_KINDS: readonly ExtraKind<unknown>[] = [
  anyKind(sineKind), anyKind(rotateKind), anyKind(timerKind), anyKind(fadeKind), anyKind(flashKind),
];

const byKey = new Map(BEHAVIOUR_TYPES.map((t) => [t.key, t]));
export const behaviourType = (key: string): BehaviourType | undefined => byKey.get(key);

// The step first, then each behaviour's own conditions and actions.
export const BEHAVIOUR_MODULES: readonly EngineModule[] = [
  movementModule([platformKind, eightKind, physicsKind, bulletKind]),
  platformModule, eightModule, physicsModule, bulletModule, carryModule,
  extrasModule(EXTRA_KINDS),
  sineModule, rotateModule, timerModule, fadeModule, flashModule,
];

export { defaultParams, readParams, type BehaviourParam, type BehaviourType, type Params } from './params';

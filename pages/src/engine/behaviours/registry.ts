// The behaviour type registry: every type key with its label, icon and parameters, in the order
// the editor offers them.
import { BULLET } from './bullet/type';
import { CARRY } from './carry/type';
import { EIGHT } from './eight/type';
import { JUMPTHRU } from './jumpthru/type';
import { LADDER } from './ladder/type';
import type { BehaviourType } from './params';
import { PHYSICS } from './physics/type';
import { PLATFORM } from './platform/type';
import { SLOPE } from './slope/type';
import { SOLID } from './solid/type';

export const BEHAVIOUR_TYPES: readonly BehaviourType[] = [SOLID, EIGHT, PLATFORM, JUMPTHRU, PHYSICS, BULLET, LADDER, SLOPE, CARRY];

const byKey = new Map(BEHAVIOUR_TYPES.map((t) => [t.key, t]));

export const behaviourType = (key: string): BehaviourType | undefined => byKey.get(key);

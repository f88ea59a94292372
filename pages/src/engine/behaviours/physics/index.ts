// Física: simple rigid bodies with bounces, forces, spin, joints and body collisions.
import type { EngineModule } from '../../runtime';
import { defs } from './defs';

export const physicsModule: EngineModule = { id: 'physics', actions: defs.actions, conditions: defs.conditions };

export { physicsKind } from './kind';
export { PHYSICS } from './type';
export { physicsMove, physicsExtend, applyJoint, collideBodies, collideAll, physicsState, ROD, ROPE, SPRING, type Joint, type Body, type End, type PhysicsState } from './logic';

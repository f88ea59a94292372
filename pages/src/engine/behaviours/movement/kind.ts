// How a moving behaviour plugs into the shared step: its type (parameters) and its step.
import type { RunState } from '../../runtime';
import type { BadParam, BehaviourType } from '../params';
import type { BoxIndex, Proxy, Surfaces } from '../resolver';
import type { Keys } from '../keys';
import type { Motion } from './motion';

export interface StepContext {
  rs: RunState;
  S: Surfaces; // solids, jump-thrus, slopes
  obstacles: BoxIndex<Proxy>; // what physics bodies move against
  ladders: BoxIndex<Proxy>;
  keys: Keys; // the keyboard this tick
  bad: (b: BadParam) => void; // reports a replaced parameter value once
}

export interface MovementKind {
  type: BehaviourType;
  // Freed from solid rectangles before it moves (against the obstacles when `obstacles`).
  unstick: 'solids' | 'obstacles' | null;
  // An obstacle for physics bodies (physics bodies outside body collisions).
  obstacle?: (mo: Motion) => boolean;
  step(ctx: StepContext, mo: Motion, dt: number): void;
  // After every instance moved, with the records this kind stepped.
  after?(ctx: StepContext, stepped: Motion[], dt: number): void;
  // Velocity set by an action ("Establecer velocidad").
  setVelocity?(rs: RunState, mo: Motion, vx: number, vy: number): void;
}

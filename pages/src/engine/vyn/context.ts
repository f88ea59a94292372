// What the expression evaluator needs from the running game.
//
// The evaluator never reaches into the runtime's own structures: everything it reads goes through
// `VynWorld`, which the event runtime implements (and which `createEmptyWorld` in empty_world.ts
// implements for the command line and for tests). Keeping this seam narrow lets the runtime change
// how it stores instances, clocks or pads without touching the language.
//
// Values: expressions produce numbers or texts; booleans are 1 and 0.

import type { BehaviourInstance, DocObject } from '../doc';

/** The result of every expression. */
export type VynValue = number | string;

/**
 * A running instance as the evaluator sees it: the placed object's fields plus the run-time ones.
 * The runtime's own instance type may carry much more; it only has to provide these.
 */
export interface VynInstance extends DocObject {
  /** Type key: `t` + the representative id. */
  tid: string;
  /** Unique id: the object's id for objects present at start, 1,000,001… for created ones. */
  uid: number;
  /** Instance-variable values by name. */
  iv: Record<string, unknown>;
  /** Destroyed this tick. */
  dead?: boolean;
  /** Removed from the scene. */
  gone?: boolean;
}

/** One entry of the type table (object types and families). */
export interface VynType {
  /** `t` + representative id, or `t` + family id. */
  key: string;
  /** The type's (or family's) name. */
  name: string;
  /** True for families. */
  family?: boolean;
}

/** SOL: type key → picked instances. A type without entry has all its live instances picked. */
export type Sol = Map<string, VynInstance[]>;

/** A parameter of the user function that is running. */
export type VynFrameParam =
  | { name: string; kind: 'value'; value: VynValue }
  /** Object or family parameter: its instances live in the SOL under `key` (`t` + parameter id). */
  | { name: string; kind: 'obj'; key: string };

/** Call frame of a running user function. */
export interface VynCallFrame {
  /** Function name, as written. */
  name: string;
  params: VynFrameParam[];
}

/**
 * Array data structure at run time. `d` holds `w` × `h` cells row by row; `cur` is the cell index
 * of the running "for each element" loop, or -1 outside one.
 */
export interface VynArray {
  kind: 'array';
  name: string;
  w: number;
  h: number;
  d: VynValue[];
  cur: number;
}

/**
 * Dictionary at run time: ordered key → value (keys compared as text). `cur` is the key of the
 * running "for each element" loop, or null outside one.
 */
export interface VynDict {
  kind: 'dict';
  name: string;
  map: Map<string, VynValue>;
  cur: string | null;
}

export type VynData = VynArray | VynDict;

/** Movement state of a behaviour copy, read by `VelX`/`VelY` and `Object.Behaviour.Key`. */
export interface VynMotion {
  vx: number;
  vy: number;
  onFloor?: boolean;
}

/** The system objects that expressions can name (`Mouse.X`, `Pad2.LX`, `CajaSenal.V1`, …). */
export type SystemObjectName =
  | 'Mouse'
  | 'Touch'
  | 'Camera'
  | 'Pad'
  | 'Pad2'
  | 'Pad3'
  | 'Pad4'
  | 'CajaSenal';

/** The world of the running layout as the evaluator reads it. */
export interface VynWorld {
  // ---- variables and data -----------------------------------------------------------------
  /** Global variable values by exact name. Bool variables may hold true/false. */
  globals: Map<string, unknown>;
  /** Arrays and dictionaries by lower-case name. */
  data: Map<string, VynData>;

  // ---- types and instances ----------------------------------------------------------------
  /** Type table by exact name (object types and families). */
  typesByName: Map<string, VynType>;
  /** Type table by key. */
  typesByKey: Map<string, VynType>;
  /** Every instance of the scene in scene order (dead and template ones included or not: the
   * evaluator filters with `dead`/`gone`). Used by text interpolation's `Object.var` fallback. */
  instances: VynInstance[];
  /** Live instances of a type or family (not dead, not on a disabled layer), in scene order. */
  liveInstances(key: string): VynInstance[];
  /** Picked instances: the SOL entry (minus the dead) or, without one, all live instances. */
  picked(sol: Sol | null, key: string): VynInstance[];
  /** Name and 0-based index of the layer an instance is on. */
  layerOf(inst: VynInstance): { name: string; index: number } | undefined;
  /** Current velocity of a behaviour copy; without `bhv`, the instance's moving behaviour.
   * Undefined = no velocity (read as 0). */
  motion?(inst: VynInstance, bhv?: BehaviourInstance): VynMotion | undefined;

  // ---- user functions and loops -----------------------------------------------------------
  /** The running user function's frame, or null outside a function. */
  frame: VynCallFrame | null;
  /**
   * Calls a user function of the running project by lower-case name with evaluated arguments.
   * Returns undefined when no such function exists (the evaluator then reports it); the runtime
   * enforces its own nesting limit and may throw a VynError-like error with its own message.
   */
  callFunction?(lowerName: string, args: VynValue[], ctx: VynContext): VynValue | undefined;
  /** Index in the innermost running for-each loop, 0 outside. */
  loopIndex: number;

  // ---- clock, random source and view --------------------------------------------------------
  /** Seeded generator: 0 ≤ r < 1. */
  random(): number;
  /** This tick's time step in seconds (already scaled; 0 while paused). */
  dt: number;
  /** Game clock in seconds. */
  time: number;
  tickCount: number;
  /** Default 1. */
  timeScale: number;
  layoutName: string;
  layoutWidth: number;
  layoutHeight: number;
  /** Camera centre in layout coordinates. */
  cameraX: number;
  cameraY: number;
  projectName: string;
  /** Live instances in the layout. */
  objectCount(): number;
  /**
   * Value of a system object's key. `key` is the canonical spelling from the language's list
   * (`X`, `ScreenX`, `Wheel`, `StickX`, `LX`, `LMag`, `Connected`, `Players`, `V1`, `DuenoX` …);
   * the evaluator has already checked it. Unknown state reads as 0.
   */
  systemValue(obj: SystemObjectName, key: string): number;
}

/** Everything one evaluation needs. */
export interface VynContext {
  W: VynWorld;
  /** Current selection; null = nothing picked yet (every type has all its live instances). */
  sol: Sol | null;
  /** The instance a per-instance field is being evaluated for, or null. */
  self: VynInstance | null;
}

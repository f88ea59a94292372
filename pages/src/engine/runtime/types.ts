// Shapes shared by the event runtime: running instances, compiled events, the run state and
// the world. Plain data, no DOM. Only type imports from the language and the document, so every
// runtime file can depend on this one without forming a cycle.

import type { BehaviourInstance, Layout, Project } from '../doc';
import type { SystemObjectName, VynCallFrame, VynContext, VynData, VynInstance, VynMotion, VynValue, VynWorld } from '../vyn';
import type { Rng } from './random';

export type Value = number | string;
// Any JSON node of the project document; the runtime reads it defensively.
export type Json = any; // eslint-disable-line @typescript-eslint/no-explicit-any

// One placed object while a layout runs: the document's fields plus run-time bookkeeping
// (`bt` tick of creation, −1 for objects present at start; caches named with a leading `_`).
export type Inst = VynInstance & {
  bt: number;
  vars: Record<string, unknown>;
  [field: string]: Json;
};

// The selected object lists: type key -> picked instances. Lists are never mutated in place,
// so copying the map is enough to isolate siblings.
export type Sol = Map<string, Inst[]>;

export interface CItem {
  def: string; // 'v0.' + id
  id: string;
  target: string | null;
  p: Record<string, Json>;
  neg: boolean;
  or: CItem[] | null;
  label: string;
  // Per compiled condition and run: timers, "once" sets …
  st: Record<string, Json>;
  // The implementation found in the catalogue when the layout was compiled (null: none).
  run: ItemRun | null;
  // Field readers by parameter key (the language's field rule compiled for the stored text),
  // made on first use, and the evaluation context used last: contexts are never changed once
  // made, so an equal one is reused.
  fx?: Map<string, ItemReader>;
  cx?: VynContext;
}

export interface CEvent {
  id: string;
  grp: boolean;
  gid: number | null;
  fn: boolean;
  fid: number | null;
  fname: string;
  params: Json[];
  ret: string;
  act: boolean;
  forEach: string | null;
  forEachD: number | null;
  else: boolean;
  enabled: boolean;
  conds: CItem[];
  acts: CItem[];
  subs: CEvent[];
  pauseAware: boolean;
}

export interface TypeEntry {
  key: string;
  name: string;
  ivars: Json[]; // instance-variable definitions of the representative
  family: boolean;
  famId?: number;
  param?: boolean; // an object/family parameter of a user function
}

export interface UserFunction {
  ev: CEvent;
  name: string;
}

// A running user function: the evaluator reads `name` and `params`.
export interface CallFrame extends VynCallFrame {
  fn: UserFunction;
  ret: Value;
  returned: boolean;
}

export interface Wait {
  time: number;
  run: () => void;
}

export interface HudMessage {
  text: string;
  at: number; // ms (frame clock)
}

export interface InputState {
  held: Set<string>;
  pressed: Set<string>;
  released: Set<string>;
  any: boolean;
  typed: { ch: string; t: number }[];
  typedNow: boolean;
  typedMatched: boolean;
  mHeld: Set<number>;
  mPressed: Set<number>;
  mReleased: Set<number>;
  wheel: number;
  dbl: boolean;
  clicked: { l: Inst[]; r: Inst[]; d: Inst[] };
  px: number; // pointer on the 1920 × 1080 view, -1 when unknown
  py: number;
  lx: number; // pointer in layout coordinates
  ly: number;
  overUi: boolean;
}

export interface TraceEntry {
  id: string;
  ok: boolean;
  why: string;
  error: boolean;
  // Per condition evaluated: instances picked for its target afterwards (1 / 0 without one).
  counts: number[];
}

export interface LayerState {
  id: number;
  name: string;
  vis: boolean;
  enabled: boolean;
  op: number; // 0..1
  hiddenAtStart: boolean; // disabled only because it started invisible
  fade?: LayerFade | null; // opacity moving towards a target over some seconds
  px: number;
  py: number;
}

export interface LayerFade {
  from: number;
  to: number;
  t: number; // seconds elapsed
  dur: number; // seconds
}

export interface ItemReader {
  raw: Json; // the field text the reader was made for
  read: (ctx: VynContext) => Json;
}

// What a condition (boolean) or an action (ignored result) does when it runs.
export type ItemRun = (w: World, item: CItem, sol: Sol) => unknown;

// ---- the game and its run state --------------------------------------------------------------

export type GValue = Value | boolean;

// A module's piece of run state, declared once with `slot(init)` (module.ts) and read through
// `slotOf`. Layout slots are made afresh for every layout start; game slots live as long as the
// game (they survive layout changes).
export interface Slot<T> {
  readonly scope: 'layout' | 'game';
  readonly init: () => T;
}
export type SlotStore = Map<Slot<unknown>, unknown>;

// Places where the page plugs in without the runtime knowing about it.
export interface RuntimeHooks {
  onStart?: (rs: RunState) => void;
  beforeStep?: (rs: RunState) => void;
  afterStep?: (rs: RunState) => void;
}

export interface Game {
  project: Project;
  catalogue: CatalogueView;
  editor: boolean; // editor window (Esc stops, seed shown) vs game page
  warnings: string[]; // the project warning list shown by the console after stopping
  hud: HudMessage[];
  nowMs: number; // frame clock in ms, used for HUD ages and log throttling
  rs: RunState;
  fixedSeed: number | null;
  validation: string[]; // findings of the layout check, shown as a count at start
  hooks: RuntimeHooks;
  particleFactor: number; // light mode's share of particle bursts (1 = all)
  slots: SlotStore; // game-scoped module state
}

export interface Camera {
  x: number;
  y: number;
  bx: number; // starting centre: the base of parallax
  by: number;
  scale: number; // of the 1920 × 1080 view on the canvas
  placed: boolean; // "Scroll to" has placed the camera once (later moves are smoothed)
  // Camera effects, set by the camera-effects module: offset in view pixels, degrees, factor.
  shakeX: number;
  shakeY: number;
  rot: number;
  zoom: number;
  // Laid over the drawn view during a camera transition: a black cover (opacity 0..1) and the
  // view from an old camera point fading out.
  cover?: number;
  ghost?: { x: number; y: number; alpha: number } | null;
}

export interface PauseAudio {
  mode: 'keep' | 'duck' | 'mute';
  duck: number; // % of the volume while ducked
  fade: number; // seconds
  except: number | null; // track left playing as it is
}

export interface RunState {
  game: Game;
  layout: Layout; // deep copy of the layout being played
  templates: Map<string, Json>; // 't' + object id -> the object as it was at start
  instances: Inst[];
  layers: LayerState[];
  input: InputState;
  // `frozen`: this tick runs inside a global hit-stop (the step is 0 and nothing moves).
  clock: { time: number; tick: number; first: boolean; scale: number; frameMs: number; frozen: boolean };
  camera: Camera;
  globals: Map<string, GValue>;
  globalTypes: Map<string, string>;
  checkpoints: Map<string, Map<string, GValue>>;
  data: Map<string, VynData>; // arrays and dictionaries by name
  world: World | null;
  waits: { time: number; seq: number; run: () => void }[];
  waitSeq: number;
  pendingLayout: { id: number; keep: boolean } | null;
  removedLast: Inst[];
  reported: Set<string>;
  seed: number;
  rng: Rng;
  paused: boolean;
  pauseReq: boolean | null;
  pauseChanged: '' | 'pause' | 'resume';
  pauseAudio: PauseAudio | null; // how the last pause request wants the audio treated
  nextUid: number;
  limitWarned: boolean;
  logTimes: Map<string, number>;
  version: number; // bumped whenever the instance array changes shape
  deaths: number; // bumped whenever an instance is marked dead (markDead)
  slots: SlotStore; // layout-scoped module state
}

// What the running game needs from the catalogue (built from the module list in modules.ts).
export interface CatalogueView {
  condition(id: string): ItemRun | undefined;
  action(id: string): ItemRun | undefined;
  definition(id: string): DefinitionShape | undefined;
  // Expression functions added by modules, by lower-case name.
  functions: ReadonlyMap<string, (args: VynValue[], ctx: VynContext) => VynValue>;
  systems: Readonly<Record<Phase, readonly System[]>>;
  // The modules' additions to dumped instances, in module order.
  inspectors?: readonly ((rs: RunState, inst: Inst) => Record<string, Json>)[];
  // The modules' additions to the top level of headless dumps, in module order.
  reporters?: readonly ((game: Game) => Record<string, Json>)[];
  // A module's camera step, in place of "Scroll to".
  camera?: (rs: RunState, dt: number) => void;
  // Collision shapes of object types that have several (tilemaps), by object type; null from the
  // function means the instance's own hitbox counts.
  shapes?: ReadonlyMap<string, (inst: Inst, which: number) => CollisionShape[] | null>;
  // Slow motion and global hit-stop: bends the real step; `frozen` stops the clock.
  frameTime?: (rs: RunState, dtR: number) => { dtR: number; frozen: boolean };
  // System objects whose values a module supplies (`Touch`, `Pad`…`Pad4`, `CajaSenal`).
  values?: ReadonlyMap<SystemObjectName, (rs: RunState, key: string) => number>;
  // The modules' readers of scripted input steps (headless runs).
  inputs?: readonly ((rs: RunState, step: InputStep) => void)[];
}

// One scripted input step of a headless run, applied at its tick.
export interface InputStep {
  tick: number;
  down?: string[];
  up?: string[];
  mouse?: { x: number; y: number };
  mdown?: number[];
  mup?: number[];
  dbl?: boolean;
  wheel?: number;
  // Devices that modules read (game pads, touches); each module documents its own step shape.
  pad?: Json;
  touch?: Json;
}

// A polygon in layout coordinates with its bounds (the collision test's shape).
export interface CollisionShape {
  poly: number[];
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

// The parts of a definition the compiler and the layout check read.
export interface DefinitionShape {
  id: string;
  s: 'obj' | 'sys';
  l: string;
  ps: { k: string; t: string; l: string; zero?: boolean }[];
}

// The frame loop's stages a module can run work in, in order:
//   layoutStart   once when a layout starts (its run state is new)
//   advance       before the events, when not paused (animation clocks, particles)
//   beforeEvents  after the world is built, right before waits and events
//   afterEvents   right after the events
//   frameEnd      after the camera, before end-of-frame removal (layer fades)
export type Phase = 'layoutStart' | 'advance' | 'beforeEvents' | 'afterEvents' | 'frameEnd';
export const PHASES: readonly Phase[] = ['layoutStart', 'advance', 'beforeEvents', 'afterEvents', 'frameEnd'];

export interface System {
  phase: Phase;
  run: (rs: RunState, dt: number) => void;
  // Also runs while the game is paused (only frameEnd and layoutStart honour it; advance,
  // beforeEvents and afterEvents never run while paused unless this is set).
  whilePaused?: boolean;
}

// ---- the world conditions and actions see ------------------------------------------------------

// The compiled world of a running layout (world.ts builds it): type table, instance index, user
// functions, groups, and the view the expression evaluator reads.
export interface World extends VynWorld {
  readonly rs: RunState;
  readonly typesByName: Map<string, TypeEntry>;
  readonly typesByKey: Map<string, TypeEntry>;
  readonly famKeys: Set<string>;
  readonly data: Map<string, VynData>;
  readonly fns: Map<string, UserFunction>;
  readonly fnsById: Map<number, UserFunction>;
  readonly groups: Map<number, boolean>;
  events: CEvent[];
  trace: TraceEntry[];
  frame: CallFrame | null;
  depth: number;
  loopIndex: number;
  dt: number;
  callUser: ((fn: UserFunction, args: VynValue[], ctx: VynContext) => VynValue) | null;
  readonly globals: Map<string, unknown>;
  readonly instances: Inst[];
  appendInstance(inst: Inst): void;
  layerEnabled(layerId: number): boolean;
  liveInstances(key: string): Inst[];
  picked(sol: Sol | null, key: string): Inst[];
  layerOf(inst: Inst): { name: string; index: number } | undefined;
  motion(inst: Inst, bhv?: BehaviourInstance): VynMotion | undefined;
  objectCount(): number;
  systemValue(obj: SystemObjectName, key: string): number;
  callFunction(lowerName: string, args: VynValue[], ctx: VynContext): VynValue | undefined;
  random(): number;
}

// The one way to extend the Engine: an `EngineModule` value. Modules are listed explicitly in
// `engine/modules.ts`; the catalogue built from that list (catalogue_build.ts) is handed to game
// creation and layout compilation. Declaring a module registers nothing anywhere: a file that is
// imported but not listed adds nothing to a game.
import type { NormaliseStep } from '../doc';
import type { SystemObjectName, VynContext, VynValue } from '../vyn';
import type { InputStep } from './headless';
import type { CItem, CollisionShape, Game, Inst, Json, Phase, RunState, Slot, SlotStore, Sol, System, World } from './types';

export interface ParamDef {
  k: string; // key in the item's `p`
  t: string; // kind: text, number, chk, sel, op, obj, var, ivar, layout, lay, anim, grp, fn, data, varn …
  l: string; // Spanish label
  d?: Json; // default
  o?: string[]; // options of a `sel`
  of?: string; // object parameter an ivar/anim/hbo/ipt parameter belongs to
  zero?: boolean; // 0 is allowed and means "none"
}

export interface Definition {
  id: string;
  s: 'obj' | 'sys';
  c?: 1;
  l: string;
  ic: string;
  ps: ParamDef[];
  cat: string;
  help?: string; // what it does, shown by the editor
  note?: string; // what it needs before it can work
  needs?: string; // an object field the target type must have (`sm`: a state machine)
  bh?: string; // the behaviour type an object needs for the editor to offer it
}

export type ConditionRun = (w: World, item: CItem, sol: Sol) => boolean;
export type ActionRun = (w: World, item: CItem, sol: Sol) => void;

export interface ConditionEntry {
  def: Definition;
  run: ConditionRun;
}
export interface ActionEntry {
  def: Definition;
  run: ActionRun;
}

export type ModuleFunction = (args: VynValue[], ctx: VynContext) => VynValue;

// What the scene drawing hands a module's drawer: the part of a 2D canvas context drawers may
// use. Declared here (not as the DOM's type) so modules stay free of browser types; the render
// layer passes its real context.
export interface DrawSurface {
  globalAlpha: number;
  fillStyle: unknown;
  strokeStyle: unknown;
  lineWidth: number;
  save(): void;
  restore(): void;
  translate(x: number, y: number): void;
  rotate(angle: number): void;
  scale(x: number, y: number): void;
  beginPath(): void;
  closePath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  arc(x: number, y: number, r: number, start: number, end: number): void;
  rect(x: number, y: number, w: number, h: number): void;
  fill(): void;
  stroke(): void;
  fillRect(x: number, y: number, w: number, h: number): void;
  strokeRect(x: number, y: number, w: number, h: number): void;
  font: string;
  textAlign: string;
  textBaseline: string;
  fillText(text: string, x: number, y: number, maxWidth?: number): void;
}

// How the frame's real time step is bent before it is scaled: slow motion returns a smaller
// step; `frozen` (global hit-stop) keeps the game clock and every timed system still.
export type FrameTime = (rs: RunState, dtR: number) => { dtR: number; frozen: boolean };

// The part of the layout the camera shows around the layer's camera point (half sizes).
export interface VisibleArea {
  x: number;
  y: number;
  hw: number;
  hh: number;
}

// Draws one instance of an object type the module owns, in layer coordinates; the opacity of the
// object and its layer is already applied to `globalAlpha` and passed as `alpha`.
export type ObjectDrawer = (ctx: DrawSurface, inst: Inst, alpha: number, view: VisibleArea, rs: RunState) => void;

// Drawing over the whole game, after the scene and the camera effects, in view coordinates
// (0–1920 × 0–1080, camera-independent): on-screen controls, menu screens, dialogue boxes.
export type ScreenDrawer = (ctx: DrawSurface, rs: RunState) => void;

export interface EngineModule {
  id: string;
  conditions?: readonly ConditionEntry[];
  actions?: readonly ActionEntry[];
  // Expression functions by name (case-insensitive), read like built-ins.
  functions?: Readonly<Record<string, ModuleFunction>>;
  // Document repairs run after the core normalisation, in module order.
  normalise?: readonly NormaliseStep[];
  // Work in the frame loop's stages (see Phase in types.ts).
  systems?: readonly System[];
  // Drawing of the object types the module owns, by object `type`.
  draw?: Readonly<Record<string, ObjectDrawer>>;
  // Collision shapes of the object types the module owns that have several (null: the
  // instance's own hitbox counts), by object `type`.
  shapes?: Readonly<Record<string, (inst: Inst, which: number) => CollisionShape[] | null>>;
  // Fields the module adds to an instance in headless dumps (`run --dump`): velocity, state …
  inspect?: InstanceInspector;
  // Fields the module adds to the top level of headless dumps (`run`): the audio tracks …
  report?: GameReporter;
  // Replaces the "Scroll to" camera step (run after the events when not paused). At most one
  // module may own the camera.
  camera?: (rs: RunState, dt: number) => void;
  // Bends the frame's time step (slow motion, hit-stop, layout transitions); chained in module order.
  frameTime?: FrameTime;
  // Values of the system objects the module owns (`Touch.StickX`, `Pad2.LX`, `CajaSenal.V1` …),
  // by object; the key is the written property name as the language matched it.
  values?: Partial<Record<SystemObjectName, SystemValue>>;
  // Screen layers drawn over the game, in module order.
  overlay?: ScreenDrawer;
  // Scripted input for headless runs (`run --input`): the module takes the fields it owns.
  input?: (rs: RunState, step: InputStep) => void;
}

export type SystemValue = (rs: RunState, key: string) => number;

export type InstanceInspector = (rs: RunState, inst: Inst) => Record<string, Json>;
export type GameReporter = (game: Game) => Record<string, Json>;

// ---- definitions ------------------------------------------------------------------------------

export const CONDITION_CATEGORIES = [
  'Entrada', 'Interacción', 'Movimiento', 'Visibilidad', 'Ciclo de vida', 'Variables', 'Audio',
  'Tiempo y azar', 'Pausa', 'Layers', 'Tilemap', 'Luces y sombras', 'General', 'Selección de instancias',
];
export const ACTION_CATEGORIES = [
  'Animación', 'Variables', 'Movimiento', 'Tamaño y rotación', 'Visibilidad',
  'Comportamiento (behaviors)', 'Audio', 'Tiempo y azar', 'Pausa', 'Layers', 'Cámara', 'Tilemap', 'Luces y sombras', 'General',
];

export type DefInput = Omit<Definition, 'c' | 'ic' | 'ps'> & { ic?: string; ps?: ParamDef[] };

function complete(d: DefInput, cond: boolean): Definition {
  const known = cond ? CONDITION_CATEGORIES : ACTION_CATEGORIES;
  return {
    id: d.id, s: d.s, l: d.l, ic: d.ic ?? '•', ps: d.ps ?? [],
    cat: known.includes(d.cat) ? d.cat : 'General',
    ...(cond ? { c: 1 as const } : {}),
    ...(d.help ? { help: d.help } : {}),
    ...(d.note ? { note: d.note } : {}),
    ...(d.needs ? { needs: d.needs } : {}),
    ...(d.bh ? { bh: d.bh } : {}),
  };
}

// Collects a module's conditions and actions in the order they are written; the lists go into the
// module value (`{ conditions: defs.conditions, actions: defs.actions }`).
export class Definitions {
  readonly conditions: ConditionEntry[] = [];
  readonly actions: ActionEntry[] = [];

  condition(d: DefInput, run: ConditionRun): void {
    this.conditions.push({ def: complete(d, true), run });
  }

  action(d: DefInput, run: ActionRun): void {
    this.actions.push({ def: complete(d, false), run });
  }
}

// ---- run-state slots --------------------------------------------------------------------------

// Declares a module's piece of run state. `layout` slots start afresh with every layout (the old
// run state is dropped on a layout change); `game` slots last for the whole game.
export function slot<T>(init: () => T, scope: 'layout' | 'game' = 'layout'): Slot<T> {
  return { init, scope };
}

function storeFor(rs: RunState, s: Slot<unknown>): SlotStore {
  return s.scope === 'game' ? rs.game.slots : rs.slots;
}

// The slot's value for this run, made with its `init` on first use.
export function slotOf<T>(rs: RunState, s: Slot<T>): T {
  const store = storeFor(rs, s as Slot<unknown>);
  if (store.has(s as Slot<unknown>)) return store.get(s as Slot<unknown>) as T;
  const v = s.init();
  store.set(s as Slot<unknown>, v);
  return v;
}

export type { Phase, System, Slot };

// Starting a game and each of its layouts: the run state of one playing layout, and the game
// session that survives layout changes (warnings, HUD, the project, game-scoped module slots).
import type { Layout, Project } from '../doc';
import { convert, dataFromEntry, type VynData } from '../vyn';
import { VIEW_H, VIEW_W } from './limits';
import { mulberry32, randomSeed } from './random';
import type { CatalogueView, Game, GValue, InputState, Inst, Json, LayerState, RunState, RuntimeHooks, Value } from './types';

export { VIEW_H, VIEW_W, MAX_INSTANCES, HUD_KEEP, WARNINGS_KEEP } from './limits';
export { hudMessage, warn } from './messages';
export type { Camera, Game, GValue, PauseAudio, RunState, RuntimeHooks } from './types';

export function emptyInput(held?: Set<string>): InputState {
  return {
    held: new Set(held ?? []), pressed: new Set(), released: new Set(), any: false,
    typed: [], typedNow: false, typedMatched: false,
    mHeld: new Set(), mPressed: new Set(), mReleased: new Set(), wheel: 0, dbl: false,
    clicked: { l: [], r: [], d: [] },
    px: -1, py: -1, lx: 0, ly: 0, overUi: false,
  };
}

const clone = <T>(v: T): T => (v === undefined ? v : JSON.parse(JSON.stringify(v)));

function stripCels(layout: Json): void {
  for (const o of Array.isArray(layout.objects) ? layout.objects : []) {
    for (const a of Array.isArray(o?.anims) ? o.anims : []) for (const f of Array.isArray(a?.frames) ? a.frames : []) if (f) delete f.cels;
  }
}

// Converts a value with a variable's type: number (non-numeric → 0), text, bool.
export function convertTyped(type: string, v: Json): GValue {
  return convert(type === 'text' || type === 'bool' ? type : 'number', v);
}

export function layoutById(project: Project, id: number): Layout | null {
  const ls: Layout[] = project.layouts ?? [];
  return ls.find((l) => l && l.id === id) ?? null;
}

export interface Carry {
  held: Set<string>;
  globals: Map<string, GValue> | null;
  data: Map<string, VynData> | null;
  checkpoints: Map<string, Map<string, GValue>>;
}

function initInstance(o: Json, ivarDefs: Json[]): Inst {
  const inst = o as Inst;
  inst.tid = 't' + (o.tp ?? o.id);
  inst.uid = o.id;
  inst.bt = -1;
  inst.x = Number(o.x) || 0;
  inst.y = Number(o.y) || 0;
  inst.w = Number(o.w) || 0;
  inst.h = Number(o.h) || 0;
  inst.iv = {};
  for (const v of ivarDefs) if (v && v.name) inst.iv[v.name] = convertTyped(v.type, v.v) as Value;
  inst.vars = inst.iv;
  inst._at = 0;
  return inst;
}

// Instance variables live on the type's representative; instances share its definitions.
export function ivarDefsOf(objects: Json[], o: Json): Json[] {
  const repId = o.tp ?? o.id;
  const rep = objects.find((x) => x && x.id === repId) ?? o;
  return Array.isArray(rep.ivars) ? rep.ivars : Array.isArray(o.ivars) ? o.ivars : [];
}

// Starting a layout: copy it, keep templates, place the camera, set up variables and data.
export function startLayout(game: Game, layoutId: number, carry: Carry | null): RunState {
  const project = game.project;
  const src = layoutById(project, layoutId) ?? project.layouts[0];
  const layout = clone(src);
  stripCels(layout);
  const objects: Json[] = (Array.isArray(layout.objects) ? layout.objects : []).filter((o: Json) => o && typeof o === 'object');
  layout.objects = objects;
  const templates = new Map<string, Json>();
  for (const o of objects) templates.set('t' + o.id, clone(o));
  const instances = objects
    .filter((o) => !o.ptpl && !o.dz && !o.orph)
    .map((o) => initInstance(o, ivarDefsOf(objects, o)));
  const layers: LayerState[] = (Array.isArray(layout.layers) ? layout.layers : []).filter((l: Json) => l && typeof l === 'object').map((l: Json) => ({
    id: l.id, name: String(l.name ?? ''), vis: l.vis !== false, enabled: l.vis !== false, op: 1, hiddenAtStart: l.vis === false,
    px: Number.isFinite(l.px) ? l.px : 100, py: Number.isFinite(l.py) ? l.py : 100,
  }));
  const w = Number(layout.w) || VIEW_W, h = Number(layout.h) || VIEW_H;
  const bx = w < VIEW_W ? w / 2 : VIEW_W / 2;
  const by = h < VIEW_H ? h / 2 : VIEW_H / 2;
  const seed = game.fixedSeed ?? randomSeed();
  const globals = new Map<string, GValue>();
  const globalTypes = new Map<string, string>();
  for (const v of Array.isArray(project.vars) ? project.vars : []) {
    if (!v || !v.name) continue;
    globalTypes.set(v.name, v.type);
    const prev = carry?.globals?.get(v.name);
    globals.set(v.name, prev !== undefined ? prev : convertTyped(v.type, v.v));
  }
  const data = new Map<string, VynData>();
  for (const d of Array.isArray(project.data) ? project.data : []) {
    if (!d || !d.name) continue;
    const prev = carry?.data?.get(d.name);
    data.set(d.name, prev && prev.kind === (d.kind === 'dict' ? 'dict' : 'array') ? prev : dataFromEntry(d));
  }
  const input = emptyInput(carry?.held);
  input.lx = bx;
  input.ly = by;
  const rs: RunState = {
    game, layout, templates, instances, layers, input,
    clock: { time: 0, tick: 0, first: true, scale: 1, frameMs: 0, frozen: false },
    camera: { x: bx, y: by, bx, by, scale: 1, placed: false, shakeX: 0, shakeY: 0, rot: 0, zoom: 1 },
    globals, globalTypes, checkpoints: carry?.checkpoints ?? new Map(), data,
    world: null, waits: [], waitSeq: 0, pendingLayout: null, removedLast: [], reported: new Set(),
    seed, rng: mulberry32(seed), paused: false, pauseReq: null, pauseChanged: '',
    pauseAudio: null, nextUid: 1000001, limitWarned: false, logTimes: new Map(), version: 0, deaths: 0, slots: new Map(),
  };
  game.rs = rs;
  for (const s of game.catalogue.systems.layoutStart) s.run(rs, 0);
  game.hooks.onStart?.(rs);
  return rs;
}

export interface GameOptions {
  seed?: number | null;
  editor?: boolean;
  layoutId?: number;
  hooks?: RuntimeHooks;
  particleFactor?: number;
}

// A game on its first layout (the given one when it exists). The catalogue decides which
// conditions, actions and systems exist for it.
export function createGame(project: Project, catalogue: CatalogueView, opts: GameOptions = {}): Game {
  const seed = opts.seed ?? (Number.isFinite(project.seed) ? Number(project.seed) >>> 0 : null);
  const game = {
    project, catalogue, editor: !!opts.editor, warnings: [], hud: [], nowMs: 0, fixedSeed: seed,
    validation: [], hooks: opts.hooks ?? {},
    particleFactor: Number.isFinite(opts.particleFactor) ? Math.min(1, Math.max(0, Number(opts.particleFactor))) : 1,
    slots: new Map(),
  } as unknown as Game;
  const first = project.layouts?.[0]?.id;
  const id = opts.layoutId != null && layoutById(project, opts.layoutId) ? opts.layoutId : first;
  startLayout(game, id, null);
  return game;
}

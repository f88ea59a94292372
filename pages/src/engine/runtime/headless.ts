// Running a project without a canvas at a fixed step: the command line's `run`, the tests and
// the benchmarks all go through here.
import type { Project } from '../doc';
import { doubleClick, keyDown, keyUp, mouseDown, mouseUp, pointerMove, wheel } from './input';
import { startGame } from './start';
import { layoutById } from './state';
import { tick } from './step';
import type { CatalogueView, Game, InputStep, Inst, Json } from './types';

// The step shape lives with the runtime's shared types (module.ts and types.ts read it too).
export type { InputStep } from './types';

export interface HeadlessOptions {
  catalogue: CatalogueView;
  layout?: number | string;
  ticks?: number;
  seed?: number;
  dt?: number;
  input?: InputStep[];
  // Object names whose instances are listed in the result (`instances`).
  dump?: string[];
}

export interface HeadlessResult {
  tick: number;
  time: number;
  layout: string;
  vars: Record<string, unknown>;
  counts: Record<string, number>;
  hud: string[];
  warnings: string[];
  // Centre of the camera, zoom factor and rotation in degrees.
  camera: { x: number; y: number; zoom: number; rotation: number };
  instances?: Record<string, Record<string, Json>[]>;
  // What modules add (`audio`: the master gain and the tracks in use).
  [extra: string]: unknown;
}

export function resolveLayout(project: Project, ref: number | string | undefined): number | undefined {
  if (ref === undefined || ref === '') return undefined;
  const n = Number(ref);
  if (Number.isFinite(n) && layoutById(project, n)) return n;
  const byName = (project.layouts ?? []).find((l: Json) => l && l.name === String(ref));
  return byName ? byName.id : undefined;
}

// A game ready to tick: the layout check's findings are recorded for the start-up notice.
export function startHeadless(project: Project, opts: HeadlessOptions): Game {
  return startGame(project, { catalogue: opts.catalogue, seed: opts.seed ?? null, layoutId: resolveLayout(project, opts.layout) });
}

export function applyInput(game: Game, step: InputStep): void {
  const rs = game.rs;
  if (step.mouse) pointerMove(rs, Number(step.mouse.x), Number(step.mouse.y));
  for (const c of step.down ?? []) keyDown(rs, String(c));
  for (const c of step.up ?? []) keyUp(rs, String(c));
  for (const b of step.mdown ?? []) mouseDown(rs, Number(b));
  for (const b of step.mup ?? []) mouseUp(rs, Number(b));
  if (step.dbl) doubleClick(rs);
  if (step.wheel) wheel(rs, Number(step.wheel));
  for (const feed of game.catalogue.inputs ?? []) feed(rs, step);
}

const round = (v: unknown): number => Math.round((Number(v) || 0) * 1000) / 1000;

function animName(inst: Inst): string {
  const anims: Json[] = Array.isArray(inst.anims) ? inst.anims : [];
  const a = anims.find((x) => x && x.id === inst.cur) ?? anims[0];
  return a ? String(a.name ?? '') : '';
}

// The listed objects' live instances: position, size, animation and what the modules add.
function dumpInstances(game: Game, names: Map<string, string>, wanted: string[]): Record<string, Record<string, Json>[]> {
  const rs = game.rs;
  const out: Record<string, Record<string, Json>[]> = {};
  for (const n of wanted) out[n] = [];
  for (const i of rs.instances) {
    if (i.dead || i.gone) continue;
    const list = out[names.get(i.tid) ?? i.name];
    if (!list) continue;
    const entry: Record<string, Json> = { x: round(i.x), y: round(i.y), w: round(i.w), h: round(i.h), anim: animName(i) };
    for (const inspect of game.catalogue.inspectors ?? []) Object.assign(entry, inspect(rs, i));
    list.push(entry);
  }
  return out;
}

export function summarise(game: Game, dump?: string[]): HeadlessResult {
  const rs = game.rs;
  const counts: Record<string, number> = {};
  const names = new Map<string, string>();
  for (const o of rs.layout.objects ?? []) if (o) names.set('t' + o.id, o.name);
  for (const i of rs.instances) {
    if (i.dead || i.gone) continue;
    const name = names.get(i.tid) ?? i.name;
    counts[name] = (counts[name] ?? 0) + 1;
  }
  return {
    tick: rs.clock.tick,
    time: Math.round(rs.clock.time * 1e6) / 1e6,
    layout: String(rs.layout.name ?? ''),
    vars: Object.fromEntries(rs.globals),
    counts,
    hud: game.hud.map((m) => m.text),
    warnings: game.warnings.slice(),
    camera: { x: round(rs.camera.x), y: round(rs.camera.y), zoom: round(rs.camera.zoom), rotation: round(rs.camera.rot) },
    ...(dump && dump.length ? { instances: dumpInstances(game, names, dump) } : {}),
    ...Object.assign({}, ...(game.catalogue.reporters ?? []).map((r) => r(game))),
  };
}

// Runs `ticks` ticks of `dt` seconds; input steps are applied before their tick (1-based). Steps
// at tick 0 are input that is already there when the game starts: they are applied before the
// first tick, ahead of that tick's own steps.
export function runHeadless(project: Project, opts: HeadlessOptions): HeadlessResult {
  const game = startHeadless(project, opts);
  const dt = opts.dt ?? 1 / 60;
  const ticks = opts.ticks ?? 60;
  const steps = opts.input ?? [];
  for (let t = 1; t <= ticks; t++) {
    if (t === 1) for (const s of steps) if (s.tick === 0) applyInput(game, s);
    for (const s of steps) if (s.tick === t) applyInput(game, s);
    tick(game, dt, t * dt * 1000);
  }
  return summarise(game, opts.dump);
}

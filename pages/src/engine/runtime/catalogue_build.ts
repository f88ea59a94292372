// Builds the catalogue from an explicit module list: every condition, action, expression
// function, normalisation step, frame-loop system and object drawer, each with its owning module.
// Two modules claiming the same id is a programming error and fails the build at once.
import type { NormaliseStep } from '../doc';
import {
  ACTION_CATEGORIES, CONDITION_CATEGORIES,
  type ActionRun, type ConditionRun, type Definition, type EngineModule, type FrameTime, type GameReporter, type InstanceInspector, type ModuleFunction, type ObjectDrawer,
  type ScreenDrawer, type SystemValue,
} from './module';
import type { SystemObjectName } from '../vyn';
import type { InputStep } from './headless';
import { PHASES, type CatalogueView, type CollisionShape, type Inst, type ItemRun, type Phase, type RunState, type System } from './types';

export interface Catalogue extends CatalogueView {
  readonly modules: readonly EngineModule[];
  // Every definition by id (conditions and actions share one id space).
  readonly definitions: ReadonlyMap<string, Definition>;
  // Owning module id by definition id.
  readonly owners: ReadonlyMap<string, string>;
  readonly normaliseSteps: readonly NormaliseStep[];
  readonly drawers: ReadonlyMap<string, ObjectDrawer>;
  readonly overlays: readonly ScreenDrawer[];
}

export function buildCatalogue(modules: readonly EngineModule[]): Catalogue {
  const definitions = new Map<string, Definition>();
  const owners = new Map<string, string>();
  const conditions = new Map<string, ConditionRun>();
  const actions = new Map<string, ActionRun>();
  const functions = new Map<string, ModuleFunction>();
  const drawers = new Map<string, ObjectDrawer>();
  const shapes = new Map<string, (inst: Inst, which: number) => CollisionShape[] | null>();
  const normaliseSteps: NormaliseStep[] = [];
  const systems = Object.fromEntries(PHASES.map((p) => [p, [] as System[]])) as Record<Phase, System[]>;
  const moduleIds = new Set<string>();
  const inspectors: InstanceInspector[] = [];
  const reporters: GameReporter[] = [];
  const overlays: ScreenDrawer[] = [];
  const inputs: ((rs: RunState, step: InputStep) => void)[] = [];
  const values = new Map<SystemObjectName, SystemValue>();
  let camera: ((rs: RunState, dt: number) => void) | undefined;
  const frameTimes: FrameTime[] = [];
  const claim = (table: Map<string, unknown>, key: string, what: string, owner: string) => {
    if (table.has(key)) throw new Error(`módulo «${owner}»: ${what} «${key}» ya está definido`);
  };

  for (const m of modules) {
    if (moduleIds.has(m.id)) throw new Error(`módulo «${m.id}» repetido en la lista de módulos`);
    moduleIds.add(m.id);
    for (const { def, run } of m.conditions ?? []) {
      claim(definitions, def.id, 'la condición', m.id);
      definitions.set(def.id, def);
      owners.set(def.id, m.id);
      conditions.set(def.id, run);
    }
    for (const { def, run } of m.actions ?? []) {
      claim(definitions, def.id, 'la acción', m.id);
      definitions.set(def.id, def);
      owners.set(def.id, m.id);
      actions.set(def.id, run);
    }
    for (const [name, fn] of Object.entries(m.functions ?? {})) {
      claim(functions, name.toLowerCase(), 'la función', m.id);
      functions.set(name.toLowerCase(), fn);
    }
    for (const [type, draw] of Object.entries(m.draw ?? {})) {
      claim(drawers, type, 'el dibujo del tipo', m.id);
      drawers.set(type, draw);
    }
    for (const [type, f] of Object.entries(m.shapes ?? {})) {
      claim(shapes, type, 'la forma de colisión del tipo', m.id);
      shapes.set(type, f);
    }
    for (const [obj, read] of Object.entries(m.values ?? {}) as [SystemObjectName, SystemValue][]) {
      claim(values, obj, 'el objeto de sistema', m.id);
      values.set(obj, read);
    }
    normaliseSteps.push(...(m.normalise ?? []));
    for (const s of m.systems ?? []) systems[s.phase].push(s);
    if (m.inspect) inspectors.push(m.inspect);
    if (m.report) reporters.push(m.report);
    if (m.overlay) overlays.push(m.overlay);
    if (m.input) inputs.push(m.input);
    if (m.camera) {
      if (camera) throw new Error(`módulo «${m.id}»: la cámara ya la lleva otro módulo`);
      camera = m.camera;
    }
    if (m.frameTime) frameTimes.push(m.frameTime);
  }

  return {
    modules, definitions, owners, normaliseSteps, drawers, overlays, functions, systems, inspectors, reporters, values, inputs, shapes,
    ...(camera ? { camera } : {}),
    ...(frameTimes.length ? { frameTime: chainFrameTimes(frameTimes) } : {}),
    condition: (id) => conditions.get(id) as ItemRun | undefined,
    action: (id) => actions.get(id) as ItemRun | undefined,
    definition: (id) => definitions.get(id),
  };
}

// Several modules may bend the frame time: each takes the step the one before left, in module
// order, and any of them can hold the game still.
function chainFrameTimes(list: FrameTime[]): FrameTime {
  if (list.length === 1) return list[0];
  return (rs, dtR) => {
    let step = dtR;
    let frozen = false;
    for (const f of list) {
      const r = f(rs, step);
      step = r.dtR;
      frozen ||= r.frozen;
    }
    return { dtR: step, frozen };
  };
}

// Entries grouped for the editor's pickers, in the category order.
export function byCategory(catalogue: Catalogue, conditions: boolean): Map<string, Definition[]> {
  const out = new Map<string, Definition[]>();
  for (const c of conditions ? CONDITION_CATEGORIES : ACTION_CATEGORIES) out.set(c, []);
  for (const d of catalogue.definitions.values()) if (!!d.c === conditions) out.get(d.cat)!.push(d);
  return out;
}

// One entry of the catalogue listing (`voran-engine catalogue`).
export interface CatalogueListing {
  id: string;
  kind: 'condition' | 'action';
  label: string;
  category: string;
  params: { key: string; kind: string; label: string; default: unknown; options?: string[] }[];
  module: string;
}

export function listCatalogue(catalogue: Catalogue): CatalogueListing[] {
  return [...catalogue.definitions.values()].map((d) => ({
    id: d.id,
    kind: d.c ? 'condition' : 'action',
    label: d.l,
    category: d.cat,
    params: d.ps.map((p) => ({ key: p.k, kind: p.t, label: p.l, default: p.d ?? null, ...(p.o ? { options: p.o } : {}) })),
    module: catalogue.owners.get(d.id) ?? '',
  }));
}

// The compiled world of a running layout: type table, per-type instance index, user functions,
// groups and the view the expression evaluator reads (VynWorld).
import type { BehaviourInstance } from '../doc';
import type { SystemObjectName, VynContext, VynData, VynMotion, VynValue } from '../vyn';
import { compileLayout } from './compile';
import { VIEW_H, VIEW_W } from './limits';
import { warn } from './messages';
import type { CallFrame, CEvent, Inst, Json, RunState, Sol, TraceEntry, TypeEntry, UserFunction, World } from './types';

export class RunWorld implements World {
  readonly rs: RunState;
  readonly typesByName = new Map<string, TypeEntry>();
  readonly typesByKey = new Map<string, TypeEntry>();
  readonly famKeys = new Set<string>();
  readonly data = new Map<string, VynData>();
  readonly fns = new Map<string, UserFunction>();
  readonly fnsById = new Map<number, UserFunction>();
  readonly groups = new Map<number, boolean>();
  events: CEvent[] = [];
  trace: TraceEntry[] = [];
  frame: CallFrame | null = null;
  depth = 0;
  loopIndex = 0;
  dt = 0;
  // Instance index by type key, rebuilt when the scene array changes shape.
  private index = new Map<string, Inst[]>();
  private indexLen = -1;
  private indexVersion = -1;
  private indexArray: Inst[] | null = null;
  // Hook for expression calls of user functions; set by the event runner.
  callUser: ((fn: UserFunction, args: VynValue[], ctx: VynContext) => VynValue) | null = null;

  constructor(rs: RunState) {
    this.rs = rs;
  }

  get globals(): Map<string, unknown> {
    return this.rs.globals;
  }
  get instances(): Inst[] {
    return this.rs.instances;
  }
  get time(): number {
    return this.rs.clock.time;
  }
  get tickCount(): number {
    return this.rs.clock.tick;
  }
  get timeScale(): number {
    return this.rs.clock.scale;
  }
  get layoutName(): string {
    return String(this.rs.layout.name ?? '');
  }
  get layoutWidth(): number {
    return Number(this.rs.layout.w) || VIEW_W;
  }
  get layoutHeight(): number {
    return Number(this.rs.layout.h) || VIEW_H;
  }
  get cameraX(): number {
    return this.rs.camera.x;
  }
  get cameraY(): number {
    return this.rs.camera.y;
  }
  get projectName(): string {
    return String(this.rs.game.project.name ?? '');
  }
  random(): number {
    return this.rs.rng();
  }

  // ---- instance index and picking ----------------------------------------------------------
  // Live lists by type key, valid while every layer is enabled (then liveness only depends on
  // the index and the `dead`/`gone` flags, which are checked again on each use).
  private live = new Map<string, { list: Inst[]; deaths: number }>();

  private ensureIndex(): void {
    const arr = this.rs.instances;
    if (arr === this.indexArray && arr.length === this.indexLen && this.rs.version === this.indexVersion) return;
    this.index.clear();
    this.live.clear();
    for (const inst of arr) this.addToIndex(inst);
    this.indexArray = arr;
    this.indexLen = arr.length;
    this.indexVersion = this.rs.version;
  }

  private addToIndex(inst: Inst): void {
    const push = (k: string) => {
      const l = this.index.get(k);
      if (l) l.push(inst);
      else this.index.set(k, [inst]);
    };
    push(inst.tid);
    if (inst.fam != null) push('t' + inst.fam);
  }

  // Creation appends to the scene and to the index in place.
  appendInstance(inst: Inst): void {
    this.ensureIndex();
    this.rs.instances.push(inst);
    this.addToIndex(inst);
    this.live.delete(inst.tid);
    if (inst.fam != null) this.live.delete('t' + inst.fam);
    this.indexLen = this.rs.instances.length;
  }

  layerEnabled(layerId: number): boolean {
    const l = this.rs.layers.find((x) => x.id === layerId);
    return l ? l.enabled : true;
  }

  // Live: of that type (or family), not dead, not on a disabled layer, in scene order.
  // The list returned is shared: callers never change it in place.
  liveInstances(key: string): Inst[] {
    this.ensureIndex();
    const all = this.index.get(key);
    if (!all) return [];
    const layers = this.rs.layers;
    for (let k = 0; k < layers.length; k++) {
      if (!layers[k].enabled) return all.filter((i) => !i.dead && !i.gone && this.layerEnabled(i.layer));
    }
    // Valid until an instance dies (markDead) or the scene changes shape (ensureIndex).
    const cached = this.live.get(key);
    if (cached && cached.deaths === this.rs.deaths) return cached.list;
    const list = all.some(isOut) ? all.filter((i) => !isOut(i)) : all.slice();
    this.live.set(key, { list, deaths: this.rs.deaths });
    return list;
  }

  // A picked list never holds destroyed instances, except those removed at the end of the last
  // tick that "Al ser destruido" picked: actions can still read them and create from them for
  // this one tick (they are no longer in the scene, so nothing else picks, draws or counts them).
  picked(sol: Sol | null, key: string): Inst[] {
    const entry = sol?.get(key);
    if (!entry) return this.liveInstances(key);
    return entry.some(isOut) ? entry.filter((i) => !isOut(i) || this.justRemoved(i)) : entry;
  }

  private removedFor: Inst[] | null = null;
  private removedSet = new Set<Inst>();

  private justRemoved(inst: Inst): boolean {
    const list = this.rs.removedLast;
    if (list !== this.removedFor) {
      this.removedFor = list;
      this.removedSet = new Set(list);
    }
    return this.removedSet.has(inst);
  }

  layerOf(inst: Inst): { name: string; index: number } | undefined {
    const i = this.rs.layers.findIndex((l) => l.id === inst.layer);
    return i < 0 ? undefined : { name: this.rs.layers[i].name, index: i };
  }

  motion(inst: Inst, bhv?: BehaviourInstance): VynMotion | undefined {
    const b: Json = bhv ?? (Array.isArray(inst.bhv) ? inst.bhv.find((x: Json) => x && x._vx !== undefined) : undefined);
    if (!b || b._vx === undefined) return undefined;
    return { vx: Number(b._vx) || 0, vy: Number(b._vy) || 0, onFloor: !!b._floor };
  }

  objectCount(): number {
    let n = 0;
    for (const i of this.rs.instances) if (!i.dead && !i.gone) n++;
    return n;
  }

  systemValue(obj: SystemObjectName, key: string): number {
    const inp = this.rs.input;
    if (obj === 'Mouse') {
      switch (key) {
        case 'X': return inp.lx;
        case 'Y': return inp.ly;
        case 'Wheel': return inp.wheel;
        case 'ScreenX': return inp.px < 0 ? 0 : inp.px;
        case 'ScreenY': return inp.py < 0 ? 0 : inp.py;
      }
    }
    if (obj === 'Camera') return key === 'X' ? this.rs.camera.x : key === 'Y' ? this.rs.camera.y : 0;
    const read = this.rs.game.catalogue.values?.get(obj);
    return read ? read(this.rs, key) : 0;
  }

  // Module functions read like built-ins; then the project's own functions.
  callFunction(lowerName: string, args: VynValue[], ctx: VynContext): VynValue | undefined {
    const moduleFn = this.rs.game.catalogue.functions.get(lowerName);
    if (moduleFn) return moduleFn(args, ctx);
    const fn = this.fns.get(lowerName);
    if (!fn || !this.callUser) return undefined;
    return this.callUser(fn, args, ctx);
  }
}

const isOut = (i: Inst): boolean => !!(i.dead || i.gone);

function addType(w: RunWorld, e: TypeEntry): void {
  if (!w.typesByKey.has(e.key)) w.typesByKey.set(e.key, e);
  if (e.name && !w.typesByName.has(e.name)) w.typesByName.set(e.name, e);
}

function collectFunctions(events: CEvent[], out: CEvent[]): void {
  for (const e of events) {
    if (e.fn) out.push(e);
    collectFunctions(e.subs, out);
  }
}

function collectGroups(events: CEvent[], w: RunWorld): void {
  for (const e of events) {
    if (e.grp && e.gid != null && !w.groups.has(e.gid)) w.groups.set(e.gid, e.act);
    collectGroups(e.subs, w);
  }
}

// Building the world on the first tick: type table, compiled sheet, groups, functions.
export function buildWorld(rs: RunState): RunWorld {
  const w = new RunWorld(rs);
  const project = rs.game.project;
  const docObjects: Json[] = (rs.layout.objects ?? []).filter((o: Json) => o && typeof o === 'object');
  const repOf = (o: Json) => docObjects.find((x) => x.id === (o.tp ?? o.id)) ?? o;
  for (const inst of rs.instances) {
    const rep = repOf(inst);
    addType(w, { key: inst.tid, name: String(rep.name ?? inst.name), ivars: rep.ivars ?? [], family: false });
  }
  for (const [key, t] of rs.templates) {
    if (t.tp != null && t.tp !== t.id) continue;
    addType(w, { key, name: String(t.name), ivars: t.ivars ?? [], family: false });
  }
  for (const f of Array.isArray(project.fams) ? project.fams : []) {
    if (!f || f.id == null) continue;
    const key = 't' + f.id;
    w.famKeys.add(key);
    addType(w, { key, name: String(f.name ?? ''), ivars: [], family: true, famId: f.id });
  }
  for (const [name, d] of rs.data) w.data.set(name.toLowerCase(), d);
  const typeExists = (key: string) => w.typesByKey.has(key);
  // Function parameters are types too; register them before compiling so targets resolve.
  const paramKeys = new Set<string>();
  const scan = (evs: Json[]) => {
    for (const e of evs ?? []) {
      if (!e || typeof e !== 'object') continue;
      if (e.fn) for (const p of e.params ?? []) if (p && (p.type === 'obj' || p.type === 'fam')) paramKeys.add('t' + p.id);
      if (Array.isArray(e.subs)) scan(e.subs);
    }
  };
  for (const s of project.sheets ?? []) if (s) scan(s.events);
  for (const key of paramKeys) addType(w, { key, name: '', ivars: [], family: false, param: true });
  w.events = compileLayout({
    project, layout: rs.layout, catalogue: rs.game.catalogue, typeExists,
    report: (m) => warn(rs.game, m),
  });
  collectGroups(w.events, w);
  const fnEvents: CEvent[] = [];
  collectFunctions(w.events, fnEvents);
  for (const ev of fnEvents) {
    if (!ev.enabled) continue;
    const fn: UserFunction = { ev, name: ev.fname };
    const lower = ev.fname.toLowerCase();
    if (!w.fns.has(lower)) w.fns.set(lower, fn);
    if (ev.fid != null && !w.fnsById.has(ev.fid)) w.fnsById.set(ev.fid, fn);
  }
  return w;
}

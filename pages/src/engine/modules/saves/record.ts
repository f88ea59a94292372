// The saved-state record: capturing a running layout and applying a record to it.
import { mulberry32, type GValue, type Inst, type Json, type LayerState, type RunState } from '../../runtime';
import { fxOf } from '../camera';
import { captureInstances, hasBehaviour, rebuildInstances, storable, type StoredInstance } from './instances';
import { exportMemory, importMemory } from './persist';

export interface SavedState {
  v: 1;
  per: Json;
  pid: string;
  layout: number;
  lname: string;
  t: number;
  vars: Record<string, GValue>;
  data: Record<string, Json>;
  grp: [number, boolean][];
  cx: number;
  cy: number;
  fx: Json;
  ly: Json[];
  layers: { id: number; vis: boolean; lock: boolean }[];
  clk: number;
  tk: number;
  uidn: number;
  rng: number;
  objs: StoredInstance[];
}

// Groups switched on or off before the world exists (a record applied as a layout starts) are
// set when the world is built.
export const pendingGroups = new WeakMap<RunState, [number, boolean][]>();

function captureData(rs: RunState): Record<string, Json> {
  const out: Record<string, Json> = {};
  for (const [name, d] of rs.data) {
    out[name] = d.kind === 'array' ? { kind: 'arr', w: d.w, h: d.h, d: d.d.slice() } : { kind: 'dict', e: [...d.map] };
  }
  return out;
}

// The generator's state cannot be read back from the running closure: saving reseeds it from its
// own next value, so the game that saved and any game that loads continue with the same sequence.
function reseed(rs: RunState): number {
  const s = Math.floor(rs.rng() * 4294967296) >>> 0;
  rs.rng = mulberry32(s);
  return s;
}

function cameraFx(rs: RunState): Json {
  const fx = fxOf(rs);
  return { zoom: fx.zoom, rot: fx.rot, free: fx.free, ch: fx.ch };
}

export function captureState(rs: RunState): SavedState {
  const list = rs.instances.filter((i) => storable(rs, i) && !hasBehaviour(i, 'nosave'));
  const groups = rs.world ? [...rs.world.groups] : pendingGroups.get(rs) ?? [];
  return {
    v: 1,
    per: exportMemory(rs.game),
    pid: String(rs.game.project.pid ?? ''),
    layout: rs.layout.id,
    lname: String(rs.layout.name ?? ''),
    t: Date.now(),
    vars: Object.fromEntries(rs.globals),
    data: captureData(rs),
    grp: groups,
    cx: rs.camera.x,
    cy: rs.camera.y,
    fx: cameraFx(rs),
    ly: rs.layers.map((l) => ({ ...l })),
    layers: (Array.isArray(rs.layout.layers) ? rs.layout.layers : []).filter(Boolean).map((l: Json) => ({ id: l.id, vis: l.vis !== false, lock: !!l.lock })),
    clk: rs.clock.time,
    tk: rs.clock.tick,
    uidn: rs.nextUid,
    rng: reseed(rs),
    objs: captureInstances(rs, list),
  };
}

function restoreData(rs: RunState, saved: Json): void {
  if (!saved || typeof saved !== 'object') return;
  for (const [name, d] of rs.data) {
    const s = saved[name];
    if (!s) continue;
    if (d.kind === 'array' && s.kind === 'arr' && Array.isArray(s.d)) {
      d.w = Number(s.w) || 0;
      d.h = Number(s.h) || 0;
      d.d = s.d.slice();
    } else if (d.kind === 'dict' && s.kind === 'dict' && Array.isArray(s.e)) {
      d.map = new Map(s.e.filter(Array.isArray).map(([k, v]: Json[]) => [String(k), v]));
    }
  }
}

function restoreCamera(rs: RunState, st: Json): void {
  const cam = rs.camera;
  if (Number.isFinite(st.cx)) cam.x = st.cx;
  if (Number.isFinite(st.cy)) cam.y = st.cy;
  cam.placed = true;
  const fx = fxOf(rs);
  const f = st.fx && typeof st.fx === 'object' ? st.fx : {};
  fx.zoom = Number.isFinite(f.zoom) ? f.zoom : 1;
  fx.rot = Number.isFinite(f.rot) ? f.rot : 0;
  fx.free = !!f.free;
  const ch = f.ch && typeof f.ch === 'object' ? f.ch : {};
  for (const k of ['zoom', 'rot', 'cx', 'cy'] as const) fx.ch[k] = Array.isArray(ch[k]) ? ch[k] : [];
  // A running shake is not restored.
  Object.assign(fx, { shake: null, sx: 0, sy: 0, forced: null, trans: null, pending: null, last: null });
  Object.assign(cam, { zoom: fx.zoom, rot: fx.rot, shakeX: 0, shakeY: 0 });
}

function restoreLayers(rs: RunState, st: Json): void {
  const ly: Json[] = Array.isArray(st.ly) ? st.ly : [];
  for (const l of rs.layers) {
    const s = ly.find((x) => x && x.id === l.id);
    if (s) Object.assign(l, s as Partial<LayerState>);
  }
  const doc: Json[] = Array.isArray(rs.layout.layers) ? rs.layout.layers : [];
  for (const s of Array.isArray(st.layers) ? st.layers : []) {
    const l = doc.find((x) => x && s && x.id === s.id);
    if (l) Object.assign(l, { vis: !!s.vis, lock: !!s.lock });
  }
}

// Applies a record to the running layout; returns how many instances were skipped because their
// type no longer exists.
export function applyState(rs: RunState, st: Json): number {
  importMemory(rs.game, st.per);
  const { list, skipped } = rebuildInstances(rs, st.objs);
  const kept = rs.instances.filter((i) => !i.dead && !i.gone && hasBehaviour(i, 'nosave'));
  rs.instances = [...list, ...kept];
  rs.version++;
  rs.globals.clear();
  for (const [k, v] of Object.entries(st.vars && typeof st.vars === 'object' ? st.vars : {})) rs.globals.set(k, v as GValue);
  restoreData(rs, st.data);
  const grp: [number, boolean][] = Array.isArray(st.grp) ? st.grp.filter(Array.isArray) : [];
  if (rs.world) {
    rs.world.groups.clear();
    for (const [id, on] of grp) rs.world.groups.set(id, !!on);
  } else pendingGroups.set(rs, grp);
  restoreCamera(rs, st);
  restoreLayers(rs, st);
  if (Number.isFinite(st.clk)) rs.clock.time = st.clk;
  if (Number.isFinite(st.tk)) rs.clock.tick = st.tk;
  rs.nextUid = Math.max(rs.nextUid, Number(st.uidn) || 0);
  if (Number.isFinite(st.rng)) rs.rng = mulberry32(Number(st.rng) >>> 0);
  rs.waits = [];
  const inp = rs.input;
  inp.pressed.clear();
  inp.released.clear();
  inp.mPressed.clear();
  inp.mReleased.clear();
  inp.clicked = { l: [], r: [], d: [] };
  rs.clock.first = false;
  return skipped;
}

export type { Inst };

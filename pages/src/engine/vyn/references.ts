// Names with dots: `Object.Property`, `Object(i).Property`, `Object.Behaviour.Key`, system objects
// (`Mouse.X`, `Pad2.LX` …) and system values (`dt`, `layoutwidth` …).

import type { SystemObjectName, VynContext, VynInstance, VynValue, VynWorld } from './context';
import { FunctionFailure } from './builtins';
import { toNum, toText, toValue } from './values';

// ---- instance properties --------------------------------------------------------------------------

type InstanceGetter = (inst: VynInstance, W: VynWorld) => VynValue;

const half = (v: number | undefined) => toNum(v) / 2;

const INSTANCE_PROPS: Record<string, InstanceGetter> = {
  iid: (i, W) => W.liveInstances(i.tid).indexOf(i),
  layername: (i, W) => W.layerOf(i)?.name ?? '',
  layerindex: (i, W) => W.layerOf(i)?.index ?? 0,
  text: (i) => (typeof i.text === 'string' ? i.text : ''),
  name: (i) => toText(i.name),
  objectname: (i) => toText(i.name),
  x: (i) => toNum(i.x),
  y: (i) => toNum(i.y),
  uid: (i) => toNum(i.uid),
  width: (i) => toNum(i.w),
  w: (i) => toNum(i.w),
  height: (i) => toNum(i.h),
  h: (i) => toNum(i.h),
  angle: (i) => toNum(i.rot ?? 0),
  rot: (i) => toNum(i.rot ?? 0),
  opacity: (i) => toNum(i.op ?? 100),
  value: (i) => toNum(i.bval ?? 0),
  max: (i) => toNum(i.bmax ?? 100),
  left: (i) => toNum(i.x) - half(i.w),
  bboxleft: (i) => toNum(i.x) - half(i.w),
  right: (i) => toNum(i.x) + half(i.w),
  bboxright: (i) => toNum(i.x) + half(i.w),
  top: (i) => toNum(i.y) - half(i.h),
  bboxtop: (i) => toNum(i.y) - half(i.h),
  bottom: (i) => toNum(i.y) + half(i.h),
  bboxbottom: (i) => toNum(i.y) + half(i.h),
  velx: (i, W) => W.motion?.(i)?.vx ?? 0,
  vx: (i, W) => W.motion?.(i)?.vx ?? 0,
  vely: (i, W) => W.motion?.(i)?.vy ?? 0,
  vy: (i, W) => W.motion?.(i)?.vy ?? 0,
};

function findKey<T>(rec: Record<string, T> | Map<string, T>, name: string): T | undefined {
  if (rec instanceof Map) {
    if (rec.has(name)) return rec.get(name);
    const lower = name.toLowerCase();
    for (const [k, v] of rec) if (k.toLowerCase() === lower) return v;
    return undefined;
  }
  if (Object.prototype.hasOwnProperty.call(rec, name)) return rec[name];
  const lower = name.toLowerCase();
  for (const k of Object.keys(rec)) if (k.toLowerCase() === lower) return rec[k];
  return undefined;
}

/** The built-in instance property of that (lower-case) name, if any. */
export function instanceGetter(lowerProp: string): InstanceGetter | undefined {
  return Object.prototype.hasOwnProperty.call(INSTANCE_PROPS, lowerProp) ? INSTANCE_PROPS[lowerProp] : undefined;
}

/** An instance variable (exact name, then any case); undefined when the instance has none. */
export function instanceVariable(inst: VynInstance, prop: string): VynValue | undefined {
  const iv = inst.iv && typeof inst.iv === 'object' ? findKey(inst.iv, prop) : undefined;
  return iv === undefined ? undefined : toValue(iv);
}

export function instanceProperty(inst: VynInstance, objName: string, prop: string, W: VynWorld): VynValue {
  const getter = instanceGetter(prop.toLowerCase());
  if (getter) return getter(inst, W);
  const iv = instanceVariable(inst, prop);
  if (iv !== undefined) return iv;
  throw new FunctionFailure(`${objName} no tiene la propiedad o variable «${prop}»`);
}

// ---- behaviour values -----------------------------------------------------------------------------

const BEHAVIOUR_ALIASES = new Map([
  ['8direction', 'eight'],
  ['8dir', 'eight'],
  ['eightdirection', 'eight'],
]);

export function behaviourValue(inst: VynInstance, objName: string, bName: string, key: string, W: VynWorld): VynValue {
  const lowerB = bName.toLowerCase();
  const wanted = BEHAVIOUR_ALIASES.get(lowerB) ?? lowerB;
  const bhv = (Array.isArray(inst.bhv) ? inst.bhv : []).find((b) => String(b?.t).toLowerCase() === wanted);
  if (!bhv) throw new FunctionFailure(`${objName} no tiene el comportamiento «${bName}»`);
  const motion = W.motion?.(inst, bhv);
  const params = bhv.p && typeof bhv.p === 'object' ? bhv.p : {};
  switch (key.toLowerCase()) {
    case 'vectorx':
      return motion?.vx ?? 0;
    case 'vectory':
      return motion?.vy ?? 0;
    case 'speed':
      return motion ? Math.hypot(motion.vx, motion.vy) : toNum(params.speed);
    case 'maxspeed':
      return toNum(params.speed);
    case 'jumpstrength':
      return toNum(params.jump);
    case 'enabled':
      return bhv.on === false ? 0 : 1;
    case 'onfloor':
    case 'isonfloor':
      return motion?.onFloor ? 1 : 0;
  }
  const param = findKey(params, key);
  if (param !== undefined) return toNum(param);
  throw new FunctionFailure(`el comportamiento «${bName}» no tiene «${key}»`);
}

// ---- system objects -------------------------------------------------------------------------------

const PAD_KEYS = ['LX', 'LY', 'RX', 'RY', 'LT', 'RT', 'LMag', 'RMag', 'LAngle', 'RAngle', 'LRamp', 'RRamp', 'Connected', 'Players'];

const SYSTEM_OBJECTS: Record<SystemObjectName, string[]> = {
  Mouse: ['X', 'Y', 'Wheel', 'ScreenX', 'ScreenY'],
  Touch: ['StickX', 'StickY'],
  Camera: ['X', 'Y'],
  Pad: PAD_KEYS,
  Pad2: PAD_KEYS,
  Pad3: PAD_KEYS,
  Pad4: PAD_KEYS,
  CajaSenal: ['V1', 'V2', 'V3', 'Dir', 'X', 'Y', 'DuenoX', 'DuenoY'],
};

/** The system object a name stands for (exact, then any case). */
export function systemObject(name: string): SystemObjectName | undefined {
  if (Object.prototype.hasOwnProperty.call(SYSTEM_OBJECTS, name)) return name as SystemObjectName;
  const lower = name.toLowerCase();
  return (Object.keys(SYSTEM_OBJECTS) as SystemObjectName[]).find((k) => k.toLowerCase() === lower);
}

export function systemObjectValue(obj: SystemObjectName, written: string, rest: string[], W: VynWorld): VynValue {
  const key = rest.length === 1 ? SYSTEM_OBJECTS[obj].find((k) => k.toLowerCase() === rest[0].toLowerCase()) : undefined;
  if (!key) throw new FunctionFailure(`${written} no tiene la propiedad o variable «${rest.join('.')}»`);
  if (obj === 'Camera') return key === 'X' ? W.cameraX : W.cameraY;
  return toNum(W.systemValue(obj, key));
}

// ---- system values --------------------------------------------------------------------------------

const SYSTEM_VALUES: Record<string, (W: VynWorld) => VynValue> = {
  dt: (W) => W.dt,
  wallclockdt: (W) => W.dt,
  time: (W) => W.time,
  wallclocktime: (W) => W.time,
  tickcount: (W) => W.tickCount,
  fps: (W) => (W.dt === 0 ? 0 : Math.round(1 / W.dt)),
  timescale: (W) => W.timeScale,
  layoutwidth: (W) => W.layoutWidth,
  layoutheight: (W) => W.layoutHeight,
  layoutname: (W) => W.layoutName,
  scrollx: (W) => W.cameraX,
  scrolly: (W) => W.cameraY,
  viewportwidth: () => 1920,
  originalviewportwidth: () => 1920,
  viewportheight: () => 1080,
  originalviewportheight: () => 1080,
  viewportleft: (W) => W.cameraX - 960,
  viewportright: (W) => W.cameraX + 960,
  viewporttop: (W) => W.cameraY - 540,
  viewportbottom: (W) => W.cameraY + 540,
  viewportmidx: (W) => W.cameraX,
  viewportmidy: (W) => W.cameraY,
  objectcount: (W) => W.objectCount(),
  projectname: (W) => W.projectName,
  loopindex: (W) => W.loopIndex,
  pi: () => Math.PI,
  infinity: () => Infinity,
  newline: () => '\n',
};

export function systemValue(lowerName: string): ((W: VynWorld) => VynValue) | undefined {
  return Object.prototype.hasOwnProperty.call(SYSTEM_VALUES, lowerName) ? SYSTEM_VALUES[lowerName] : undefined;
}

// ---- variables and function parameters ------------------------------------------------------------

/** Case-insensitive index of the globals, rebuilt when the set of names changes size. */
const lowerIndex = new WeakMap<Map<string, unknown>, { size: number; names: Map<string, string> }>();

/** Global variable by exact name, then any case; `undefined` when there is none. */
export function globalByName(W: VynWorld, name: string): unknown {
  const g = W.globals;
  const exact = g.get(name);
  if (exact !== undefined || g.has(name)) return exact;
  let idx = lowerIndex.get(g);
  if (!idx || idx.size !== g.size) {
    const names = new Map<string, string>();
    for (const k of g.keys()) {
      const l = k.toLowerCase();
      if (!names.has(l)) names.set(l, k);
    }
    idx = { size: g.size, names };
    lowerIndex.set(g, idx);
  }
  const real = idx.names.get(name.toLowerCase());
  return real === undefined ? undefined : g.get(real);
}

/** Parameter of the running user function (any case). */
export function frameParam(ctx: VynContext, name: string) {
  const frame = ctx.W.frame;
  if (!frame) return undefined;
  const lower = name.toLowerCase();
  return frame.params.find((p) => p.name.toLowerCase() === lower);
}

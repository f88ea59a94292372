// Creating instances from the templates kept when the layout started.
import { MAX_INSTANCES, convertTyped, warn } from './state';
import type { Inst, Json, Sol } from './types';
import type { World } from './types';

const clone = <T>(v: T): T => JSON.parse(JSON.stringify(v));

function templateFor(w: World, key: string): Json | null {
  const entry = w.typesByKey.get(key);
  if (entry?.family) {
    const reps = [...w.rs.templates.entries()].filter(([, t]) => t.fam === entry.famId && (t.tp == null || t.tp === t.id));
    if (!reps.length) return null;
    return reps[Math.floor(w.random() * reps.length)][1];
  }
  return w.rs.templates.get(key) ?? null;
}

// Spawn (world, type key, x, y, angle, layer) → new instance, or null at the instance cap.
export function spawn(w: World, key: string, x: number, y: number, angle: number | null, layer: number | null, sol?: Sol): Inst | null {
  const rs = w.rs;
  const tpl = templateFor(w, key);
  if (!tpl) throw new Error('el objeto a crear ya no existe');
  if (rs.instances.length >= MAX_INSTANCES) {
    if (!rs.limitWarned) {
      rs.limitWarned = true;
      warn(rs.game, `límite de ${MAX_INSTANCES} instancias alcanzado: no se crean más`);
    }
    return null;
  }
  const o: Json = clone(tpl);
  for (const k of Object.keys(o)) if (k.startsWith('_')) delete o[k];
  delete o.ptpl;
  delete o.dz;
  delete o.orph;
  o.hid = false;
  o._at = 0;
  const inst = o as Inst;
  inst.tid = 't' + (tpl.tp ?? tpl.id);
  inst.uid = rs.nextUid++;
  inst.bt = rs.clock.tick;
  inst.x = x;
  inst.y = y;
  if (layer != null && rs.layers.some((l) => l.id === layer)) inst.layer = layer;
  const defs: Json[] = w.typesByKey.get(inst.tid)?.ivars ?? tpl.ivars ?? [];
  inst.iv = {};
  for (const v of defs) if (v && v.name) inst.iv[v.name] = convertTyped(v.type, v.v);
  inst.vars = inst.iv;
  if (angle != null) for (const b of inst.bhv ?? []) if (b && b.t === 'bullet') (b.p ??= {}).angle = angle;
  w.appendInstance(inst);
  if (sol) {
    sol.set(inst.tid, [inst]);
    if (key !== inst.tid) sol.set(key, [inst]);
  }
  return inst;
}

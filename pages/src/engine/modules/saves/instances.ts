// Instances as stored data and back: the fields that differ from the type's template (plus the
// identity and position, always), with references to other instances, sets and maps turned into
// plain JSON. Used by save games and by the persistence of layouts.
import type { Inst, Json, RunState } from '../../runtime';

export interface StoredInstance {
  o: Record<string, Json>; // stored fields
  del: string[]; // template fields the instance no longer has
}

// Fields never stored: the instance-variable alias (stored as `iv`) and per-frame caches.
const SKIP = new Set(['_px', 'vars', '_ps']);
const ALWAYS = new Set(['uid', 'tid', 'id', 'x', 'y']);
const MAX_DEPTH = 14;

const isInst = (v: unknown, known: Set<unknown>): v is Inst => known.has(v);

function encode(v: Json, known: Set<unknown>, depth: number): Json {
  if (v === null || typeof v !== 'object') return typeof v === 'function' || typeof v === 'symbol' || typeof v === 'bigint' ? undefined : v;
  if (depth > MAX_DEPTH) return null;
  if (isInst(v, known)) return { $ref: (v as Inst).uid };
  if (v instanceof Set) return { $set: [...v].map((x) => encode(x, known, depth + 1)) };
  if (v instanceof Map) return { $map: [...v].map(([k, x]) => [encode(k, known, depth + 1), encode(x, known, depth + 1)]) };
  if (Array.isArray(v)) return v.map((x) => { const e = encode(x, known, depth + 1); return e === undefined ? null : e; });
  const out: Record<string, Json> = {};
  for (const k of Object.keys(v)) {
    const e = encode(v[k], known, depth + 1);
    if (e !== undefined) out[k] = e;
  }
  return out;
}

export function decode(v: Json, byUid: Map<unknown, Inst>): Json {
  if (v === null || typeof v !== 'object') return v;
  if (Array.isArray(v)) return v.map((x) => decode(x, byUid));
  if ('$ref' in v && Object.keys(v).length === 1) return byUid.get(v.$ref) ?? null;
  if ('$set' in v && Array.isArray(v.$set)) return new Set(v.$set.map((x: Json) => decode(x, byUid)));
  if ('$map' in v && Array.isArray(v.$map)) return new Map(v.$map.filter(Array.isArray).map(([k, x]: Json[]) => [decode(k, byUid), decode(x, byUid)]));
  const out: Record<string, Json> = {};
  for (const k of Object.keys(v)) out[k] = decode(v[k], byUid);
  return out;
}

// Template fields as JSON text, made once per template and capture.
type TemplateText = Map<string, string>;

function templateText(cache: Map<string, TemplateText>, rs: RunState, tid: string): TemplateText {
  let t = cache.get(tid);
  if (t) return t;
  t = new Map();
  const tpl = rs.templates.get(tid);
  if (tpl) for (const k of Object.keys(tpl)) t.set(k, JSON.stringify(tpl[k]) ?? '');
  cache.set(tid, t);
  return t;
}

export function captureInstances(rs: RunState, list: Inst[]): StoredInstance[] {
  const known = new Set<unknown>(rs.instances);
  const cache = new Map<string, TemplateText>();
  const out: StoredInstance[] = [];
  for (const inst of list) {
    const tpl = templateText(cache, rs, String(inst.tid));
    const o: Record<string, Json> = {};
    for (const k of Object.keys(inst)) {
      if (SKIP.has(k)) continue;
      const e = encode(inst[k], known, 1);
      if (e === undefined) continue;
      if (!ALWAYS.has(k) && tpl.has(k) && JSON.stringify(e) === tpl.get(k)) continue;
      o[k] = e;
    }
    const del: string[] = [];
    for (const k of tpl.keys()) if (!(k in inst)) del.push(k);
    out.push({ o, del });
  }
  return out;
}

// Instances that can be stored: alive and of a known type.
export const storable = (rs: RunState, i: Inst): boolean => !i.dead && !i.gone && rs.templates.has(String(i.tid));

export const hasBehaviour = (inst: Inst, type: string): boolean =>
  Array.isArray(inst.bhv) && inst.bhv.some((b: Json) => b && b.t === type && b.on !== false);

// Rebuilds stored instances against this run's templates. `others` are instances references may
// also point to (the fresh ones of a layout). Instances whose type has no template any more are
// skipped and counted.
export function rebuildInstances(rs: RunState, stored: StoredInstance[], others: Inst[] = []): { list: Inst[]; skipped: number } {
  const list: Inst[] = [];
  const pairs: [Inst, StoredInstance][] = [];
  const byUid = new Map<unknown, Inst>();
  for (const i of others) byUid.set(i.uid, i);
  let skipped = 0;
  for (const s of Array.isArray(stored) ? stored : []) {
    const tpl = s && s.o ? rs.templates.get(String(s.o.tid)) : undefined;
    if (!tpl) {
      skipped++;
      continue;
    }
    const inst = JSON.parse(JSON.stringify(tpl)) as Inst;
    for (const k of Array.isArray(s.del) ? s.del : []) delete inst[k];
    byUid.set(s.o.uid, inst);
    pairs.push([inst, s]);
    list.push(inst);
  }
  for (const [inst, s] of pairs) {
    for (const k of Object.keys(s.o)) inst[k] = decode(s.o[k], byUid);
    if (!inst.iv || typeof inst.iv !== 'object') inst.iv = {};
    inst.vars = inst.iv;
    inst.dead = false;
    inst.gone = false;
  }
  return { list, skipped };
}

// Live synchronisation of a project between a host and its guests: the sync baseline (what the
// other side is known to have, as fingerprints), the batch of operations that brings the other
// side up to date, and applying the other side's operations. Both the Engine host and the Mobile
// page use it, so what one side sends the other side reads with the same code.

import type { Animation, DocObject, Frame, Layout, Project } from '../../engine/doc/index';
import { fingerprint } from './codec';
import type { Json, JsonObject } from './frames';

export interface AnimPrint {
  meta: string;
  frames: Map<string, string>;
  order: string;
}

export interface Baseline {
  anims: Map<string, AnimPrint>;
  ents: Map<string, string>;
  reqs: string;
  claims: string;
  members: string;
}

export type Op = { t: 'op'; k: string } & JsonObject;

export interface Claim extends JsonObject {
  by: string;
  name: string;
  t: number;
}

type Rec = Record<string, unknown>;
const clone = <T>(v: T): T => (v === undefined ? v : (JSON.parse(JSON.stringify(v)) as T));
const isRep = (o: DocObject) => o.tp === undefined || o.tp === o.id;

// ---- what is synchronised --------------------------------------------------------------

/** The sprite representatives: the first object of each sprite name, instances skipped. */
export function spriteRepresentatives(doc: Project): DocObject[] {
  const seen = new Set<string>();
  const out: DocObject[] = [];
  for (const l of doc.layouts) {
    for (const o of l.objects) {
      if (o.type !== 'sprite' || !isRep(o) || seen.has(o.name)) continue;
      seen.add(o.name);
      out.push(o);
    }
  }
  return out;
}

const animKey = (o: number, a: number) => `${o}:${a}`;

export function animMeta(a: Animation): JsonObject {
  const meta: Rec = { ...a };
  delete meta.frames;
  return clone(meta) as JsonObject;
}

function printAnim(a: Animation): AnimPrint {
  const frames = new Map<string, string>();
  for (const f of a.frames ?? []) frames.set(String(f.id), fingerprint(JSON.stringify(f)));
  return { meta: fingerprint(JSON.stringify(animMeta(a))), frames, order: (a.frames ?? []).map((f) => f.id).join(',') };
}

/** An object as an entity: everything but its animations, `$a` telling that it has some. */
export function objectValue(o: DocObject): JsonObject {
  const v: Rec = { ...o };
  delete v.anims;
  const out = clone(v) as JsonObject;
  if (Array.isArray(o.anims)) out.$a = 1;
  return out;
}

/** Every entity this page synchronises, by key. */
export function entities(doc: Project): Map<string, Json> {
  const out = new Map<string, Json>();
  for (const l of doc.layouts) {
    for (const o of l.objects) out.set(`O:${l.id}:${o.id}`, objectValue(o));
    out.set(`OR:${l.id}`, { ids: l.objects.map((o) => o.id) });
  }
  out.set('K:globals', clone(doc.globals ?? []) as Json);
  for (const m of doc.menus ?? []) out.set(`M:${m.id}`, clone(m) as Json);
  return out;
}

export function entityValue(doc: Project, key: string): Json | undefined {
  const [kind, a, b] = key.split(':');
  if (kind === 'O') {
    const o = layoutOf(doc, a)?.objects.find((x) => String(x.id) === b);
    return o ? objectValue(o) : undefined;
  }
  if (kind === 'OR') {
    const l = layoutOf(doc, a);
    return l ? { ids: l.objects.map((o) => o.id) } : undefined;
  }
  if (kind === 'K') return clone((doc as Rec)[a] ?? (a === 'globals' ? [] : undefined)) as Json | undefined;
  if (kind === 'M') return clone((doc.menus ?? []).find((m) => String(m.id) === a)) as Json | undefined;
  return undefined;
}

const layoutOf = (doc: Project, id: string): Layout | undefined => doc.layouts.find((l) => String(l.id) === id);

function ownClaims(doc: Project, me: string): Claim[] {
  return (Array.isArray(doc.claims) ? (doc.claims as Claim[]) : []).filter((c) => c && c.by === me);
}

// ---- the baseline ------------------------------------------------------------------------

export function buildBaseline(doc: Project, me: string): Baseline {
  const base: Baseline = { anims: new Map(), ents: new Map(), reqs: '', claims: '', members: '' };
  for (const o of spriteRepresentatives(doc)) for (const a of o.anims ?? []) base.anims.set(animKey(o.id, a.id), printAnim(a));
  for (const [k, v] of entities(doc)) base.ents.set(k, fingerprint(JSON.stringify(v)));
  base.reqs = JSON.stringify(doc.requests ?? []);
  base.claims = JSON.stringify(ownClaims(doc, me));
  base.members = JSON.stringify(doc.ws?.members ?? []);
  return base;
}

export function assetEntry(doc: Project, a: Animation): JsonObject | null {
  const asset = (doc.assets ?? []).find((x) => x.id === a.asset);
  if (!asset) return null;
  const out = clone(asset) as JsonObject;
  delete out.hist;
  return out;
}

export interface BatchOptions {
  me: string;
  /** The host also sends the member list when it changed. */
  members?: boolean;
}

/**
 * The operations that bring the other side from the baseline to `doc`, in the order claims,
 * entities, animations, animation deletions, requests; the baseline is moved to what was sent.
 * Only frames whose fingerprint changed travel.
 */
export function buildBatch(doc: Project, base: Baseline, opts: BatchOptions): Op[] {
  const ops: Op[] = [];
  const claims = JSON.stringify(ownClaims(doc, opts.me));
  if (claims !== base.claims) {
    ops.push({ t: 'op', k: 'claims', mine: JSON.parse(claims) as Json });
    base.claims = claims;
  }
  const up: JsonObject[] = [];
  const current = entities(doc);
  for (const [key, v] of current) {
    const fp = fingerprint(JSON.stringify(v));
    if (base.ents.get(key) !== fp) {
      up.push({ key, v });
      base.ents.set(key, fp);
    }
  }
  const del = [...base.ents.keys()].filter((k) => !current.has(k));
  for (const k of del) base.ents.delete(k);
  if (up.length || del.length) ops.push({ t: 'op', k: 'ents', up, del });

  const seen = new Set<string>();
  for (const o of spriteRepresentatives(doc)) {
    for (const a of o.anims ?? []) {
      const key = animKey(o.id, a.id);
      seen.add(key);
      const now = printAnim(a);
      const was = base.anims.get(key);
      const fr = (a.frames ?? []).filter((f) => was?.frames.get(String(f.id)) !== now.frames.get(String(f.id)));
      if (was && was.meta === now.meta && was.order === now.order && !fr.length) continue;
      ops.push({
        t: 'op', k: 'anim', o: o.id, a: a.id, meta: animMeta(a),
        ord: (a.frames ?? []).map((f) => (f.id === undefined ? null : f.id)),
        fr: clone(fr) as Json, am: assetEntry(doc, a),
      });
      base.anims.set(key, now);
    }
  }
  for (const key of [...base.anims.keys()]) {
    if (seen.has(key)) continue;
    const [o, a] = key.split(':').map(Number);
    ops.push({ t: 'op', k: 'del', kind: 'anim', o, a });
    base.anims.delete(key);
  }
  const reqs = JSON.stringify(doc.requests ?? []);
  if (reqs !== base.reqs) {
    ops.push({ t: 'op', k: 'reqs', all: JSON.parse(reqs) as Json });
    base.reqs = reqs;
  }
  if (opts.members) {
    const members = JSON.stringify(doc.ws?.members ?? []);
    if (members !== base.members) {
      ops.push({ t: 'op', k: 'members', list: JSON.parse(members) as Json });
      base.members = members;
    }
  }
  return ops;
}

// ---- applying the other side's operations -----------------------------------------------

export interface Applied {
  /** The workspace should be redrawn. */
  redraw: boolean;
  /** Animations replaced: "{object id}:{animation id}" → animation name. */
  anims: Map<string, string>;
  /** A refusal's message. */
  refused?: string;
}

export function findSprite(doc: Project, id: number): DocObject | undefined {
  const all = doc.layouts.flatMap((l) => l.objects);
  return all.find((o) => o.id === id && isRep(o)) ?? all.find((o) => o.id === id);
}

function copyAnimsToInstances(doc: Project, obj: DocObject): void {
  for (const l of doc.layouts) {
    for (const o of l.objects) {
      if (o === obj || o.name !== obj.name) continue;
      o.anims = clone(obj.anims);
    }
  }
}

function upsertAsset(doc: Project, am: unknown): void {
  if (!am || typeof am !== 'object' || Array.isArray(am)) return;
  const entry = am as Rec;
  if (entry.id === undefined) return;
  doc.assets ??= [];
  const i = doc.assets.findIndex((x) => x.id === entry.id);
  if (i < 0) {
    doc.assets.push(clone(entry) as Project['assets'] extends (infer A)[] | undefined ? A : never);
    return;
  }
  const hist = (doc.assets[i] as Rec).hist;
  doc.assets[i] = { ...(clone(entry) as typeof doc.assets[number]), ...(hist === undefined ? {} : { hist }) };
}

/** Replaces one animation from an "anim" operation; false when its object does not exist. */
export function applyAnim(doc: Project, op: Rec, base: Baseline | null): Animation | null {
  const obj = findSprite(doc, Number(op.o));
  if (!obj) return null;
  obj.anims ??= [];
  let anim = obj.anims.find((a) => a.id === Number(op.a));
  if (!anim) {
    anim = { id: Number(op.a), name: 'Animación', fps: 8, loop: true, frames: [] };
    obj.anims.push(anim);
  }
  const old = new Map((anim.frames ?? []).map((f) => [f.id, f]));
  const sent = new Map(((Array.isArray(op.fr) ? op.fr : []) as Frame[]).filter((f) => f && typeof f === 'object').map((f) => [f.id, f]));
  const meta = (op.meta && typeof op.meta === 'object' ? op.meta : {}) as Rec;
  for (const k of Object.keys(anim)) if (k !== 'frames' && k !== 'id') delete (anim as Rec)[k];
  Object.assign(anim, clone(meta), { id: Number(op.a) });
  const ord = Array.isArray(op.ord) ? op.ord : [];
  anim.frames = ord
    .map((id) => (id === null ? undefined : sent.get(id as number) ?? old.get(id as number)))
    .filter((f): f is Frame => !!f)
    .map((f) => clone(f));
  upsertAsset(doc, op.am);
  copyAnimsToInstances(doc, obj);
  if (base && isRep(obj)) base.anims.set(animKey(obj.id, anim.id), printAnim(anim));
  return anim;
}

function deleteAnim(doc: Project, op: Rec, base: Baseline | null): boolean {
  const obj = findSprite(doc, Number(op.o));
  if (!obj?.anims) return false;
  const before = obj.anims.length;
  obj.anims = obj.anims.filter((a) => a.id !== Number(op.a));
  copyAnimsToInstances(doc, obj);
  base?.anims.delete(animKey(obj.id, Number(op.a)));
  return obj.anims.length !== before;
}

/** Replaces or inserts one entity by key; false when it names something that does not exist. */
export function applyEntity(doc: Project, key: string, v: unknown): boolean {
  const [kind, a, b] = key.split(':');
  if (kind === 'O') {
    const l = layoutOf(doc, a);
    if (!l || !v || typeof v !== 'object') return false;
    const value = clone(v) as Rec;
    const hasAnims = value.$a === 1;
    delete value.$a;
    value.id = Number(b);
    const i = l.objects.findIndex((o) => String(o.id) === b);
    if (i >= 0) {
      const anims = l.objects[i].anims;
      l.objects[i] = { ...(value as unknown as DocObject), ...(anims ? { anims } : {}) };
    } else {
      const obj = value as unknown as DocObject;
      if (hasAnims) {
        const all = doc.layouts.flatMap((x) => x.objects);
        const rep = all.find((o) => o.id === obj.tp && Array.isArray(o.anims)) ?? all.find((o) => o.name === obj.name && Array.isArray(o.anims));
        obj.anims = clone(rep?.anims ?? []);
      }
      l.objects.push(obj);
    }
    return true;
  }
  if (kind === 'OR') {
    const l = layoutOf(doc, a);
    const ids = (v as Rec | null)?.ids;
    if (!l || !Array.isArray(ids)) return false;
    const byId = new Map(l.objects.map((o) => [o.id, o]));
    const ordered = ids.map((id) => byId.get(id as number)).filter((o): o is DocObject => !!o);
    const rest = l.objects.filter((o) => !ordered.includes(o));
    l.objects = [...ordered, ...rest];
    return true;
  }
  if (kind === 'K') {
    (doc as Rec)[a] = clone(v);
    return true;
  }
  if (kind === 'M') {
    if (!v || typeof v !== 'object') return false;
    doc.menus ??= [];
    const i = doc.menus.findIndex((m) => String(m.id) === a);
    const menu = clone(v) as NonNullable<Project['menus']>[number];
    if (i >= 0) doc.menus[i] = menu;
    else doc.menus.push(menu);
    return true;
  }
  return false;
}

export function deleteEntity(doc: Project, key: string): boolean {
  const [kind, a, b] = key.split(':');
  if (kind === 'O') {
    const l = layoutOf(doc, a);
    if (!l) return false;
    const before = l.objects.length;
    l.objects = l.objects.filter((o) => String(o.id) !== b);
    return l.objects.length !== before;
  }
  if (kind === 'M') {
    const before = doc.menus?.length ?? 0;
    doc.menus = (doc.menus ?? []).filter((m) => String(m.id) !== a);
    return doc.menus.length !== before;
  }
  return false;
}

/** The order updates are applied in: objects and other entities, then object orders. */
const entityRank = (key: string) => (key.startsWith('OR:') ? 1 : 0);

export function refreshEntity(base: Baseline | null, doc: Project, key: string): void {
  if (!base) return;
  const v = entityValue(doc, key);
  if (v === undefined) base.ents.delete(key);
  else base.ents.set(key, fingerprint(JSON.stringify(v)));
}

export function applyEntities(doc: Project, up: unknown, del: unknown, base: Baseline | null): void {
  const ups = (Array.isArray(up) ? up : []).filter((e): e is Rec => !!e && typeof e === 'object' && typeof (e as Rec).key === 'string');
  ups.sort((x, y) => entityRank(x.key as string) - entityRank(y.key as string));
  for (const e of ups) if (applyEntity(doc, e.key as string, e.v)) refreshEntity(base, doc, e.key as string);
  for (const k of Array.isArray(del) ? del : []) {
    if (typeof k === 'string' && deleteEntity(doc, k)) refreshEntity(base, doc, k);
  }
  // An object's order follows the objects that came and went.
  if (base) for (const l of doc.layouts) refreshEntity(base, doc, `OR:${l.id}`);
}

/**
 * Applies one operation from the other side to `doc` and moves the baseline with it, so the
 * change is not sent back. `me` keeps the user's own claims when everyone's arrive.
 */
export function applyOperation(doc: Project, op: Rec, base: Baseline | null, me: string): Applied {
  const out: Applied = { redraw: true, anims: new Map() };
  switch (op.k) {
    case 'anim': {
      const anim = applyAnim(doc, op, base);
      if (anim) out.anims.set(animKey(Number(op.o), anim.id), anim.name);
      break;
    }
    case 'del':
      if (op.kind === 'anim') deleteAnim(doc, op, base);
      else if (op.kind === 'snd') doc.sounds = doc.sounds.filter((s) => s.id !== Number(op.s));
      break;
    case 'ents':
      applyEntities(doc, op.up, op.del, base);
      break;
    case 'reqs':
      doc.requests = clone(Array.isArray(op.all) ? op.all : []) as Project['requests'];
      if (base) base.reqs = JSON.stringify(doc.requests);
      break;
    case 'claims': {
      if (Array.isArray(op.all)) {
        const all = op.all as Claim[];
        doc.claims = [...all.filter((c) => c && c.by !== me), ...ownClaims(doc, me)];
      } else if (Array.isArray(op.mine)) {
        // One member's claims (rooms pass them on as sent): they replace that member's.
        const mine = (op.mine as Claim[]).filter((c) => c && typeof c.by === 'string' && c.by !== me);
        const senders = new Set(mine.map((c) => c.by));
        const kept = (Array.isArray(doc.claims) ? (doc.claims as Claim[]) : []).filter((c) => c && !senders.has(c.by));
        doc.claims = [...kept, ...mine];
      }
      break;
    }
    case 'am':
      upsertAsset(doc, op.am);
      break;
    case 'members':
      if (Array.isArray(op.list) && doc.ws) doc.ws.members = clone(op.list) as typeof doc.ws.members;
      if (base) base.members = JSON.stringify(doc.ws?.members ?? []);
      break;
    case 'tracks':
      doc.tracks = clone(Array.isArray(op.list) ? op.list : []) as Project['tracks'];
      out.redraw = false;
      break;
    case 'snd': {
      const s = op.s as Rec | undefined;
      if (s && typeof s === 'object' && s.id !== undefined) {
        const i = doc.sounds.findIndex((x) => x.id === s.id);
        const sound = clone(s) as unknown as Project['sounds'][number];
        if (i >= 0) doc.sounds[i] = sound;
        else doc.sounds.push(sound);
        upsertAsset(doc, op.am);
      }
      break;
    }
    case 'rej':
      out.refused = typeof op.msg === 'string' && op.msg ? op.msg : 'El Host rechazó un cambio';
      out.redraw = false;
      break;
    default:
      out.redraw = false;
  }
  return out;
}

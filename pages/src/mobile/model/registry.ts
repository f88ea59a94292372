// The Asset Registry: one entry per animation of every sprite type and per sound, with its
// status, revision number, a short history and the requests the programmer made for it.

import type { Animation, Project, Sound } from '../../engine/doc/index';
import { addJournalEntry, type Author } from './journal';
import { typesOf } from './objects';

export type AssetStatus = 'placeholder' | 'inwork' | 'review' | 'ready';
export const STATUS_LABELS: Record<AssetStatus, string> = {
  placeholder: 'Placeholder', inwork: 'En trabajo', review: 'En revisión', ready: 'Listo',
};
export type RequestState = 'pending' | 'inwork' | 'done' | 'cancelled';
export const REQUEST_LABELS: Record<RequestState, string> = {
  pending: 'Pendiente', inwork: 'En trabajo', done: 'Entregado', cancelled: 'Cancelado',
};

export type AssetRef = { k: 'anim'; o: number; a: number } | { k: 'snd'; s: number };

export interface HistFrame { id: number; d: string; ms?: number }
export interface Revision { rev: number; t: number; by: string; fps: number; loop: boolean; frames: HistFrame[] }

export interface MobileAsset {
  id: string;
  kind: 'anim' | 'audio';
  name: string;
  folder: string;
  status: AssetStatus;
  rev: number;
  ref: AssetRef;
  created: number;
  updated: number;
  missing?: boolean;
  hist: Revision[];
  [extra: string]: unknown;
}

export interface AssetRequest {
  id: string;
  assetId: string;
  objName: string;
  name: string;
  spec: { w: number; h: number; fps: number };
  note: string;
  by: string;
  to: 'designer';
  state: RequestState;
  created: number;
  updated: number;
  doneBy?: string;
  [extra: string]: unknown;
}

export const HIST_KEEP = 4;
export const HIST_MAX_CHARS = 3_000_000;

const ID_CHARS = '0123456789abcdefghijklmnopqrstuvwxyz';
export function newMobileAssetId(): string {
  let s = 'a_';
  for (let i = 0; i < 12; i++) s += ID_CHARS[Math.floor(Math.random() * 36)];
  return s;
}

export function assetsOf(doc: Project): MobileAsset[] {
  if (!Array.isArray(doc.assets)) doc.assets = [];
  return doc.assets as unknown as MobileAsset[];
}

export function requestsOf(doc: Project): AssetRequest[] {
  if (!Array.isArray(doc.requests)) doc.requests = [];
  return doc.requests as unknown as AssetRequest[];
}

/** Whether an entry describes this holder. The Engine's own form (kind "sound", `ref` = the
 * holder's id) counts too and is rewritten into the registry's form. */
function matches(a: MobileAsset, ref: AssetRef): boolean {
  const r = a.ref as unknown;
  if (ref.k === 'anim') {
    if (a.kind !== 'anim') return false;
    if (typeof r === 'number') return r === ref.a;
    const o = r as { k?: unknown; o?: unknown; a?: unknown } | null;
    return !!o && o.k === 'anim' && o.o === ref.o && o.a === ref.a;
  }
  if (a.kind !== 'audio' && (a.kind as string) !== 'sound') return false;
  if (typeof r === 'number') return r === ref.s;
  const o = r as { k?: unknown; s?: unknown } | null;
  return !!o && o.k === 'snd' && o.s === ref.s;
}

function completeEntry(a: MobileAsset, now: number): void {
  if (!(a.status in STATUS_LABELS)) a.status = 'ready';
  if (typeof a.rev !== 'number' || a.rev < 1) a.rev = 1;
  if (typeof a.created !== 'number') a.created = now;
  if (typeof a.updated !== 'number') a.updated = a.created;
  if (!Array.isArray(a.hist)) a.hist = [];
  if (typeof a.folder !== 'string') a.folder = '';
}

/**
 * Every animation of every sprite type and every sound gets its entry; names follow renames;
 * entries whose holder is gone are marked missing. Answers the entries touched this time.
 */
export function upkeepRegistry(doc: Project, now = Date.now()): MobileAsset[] {
  const assets = assetsOf(doc);
  const byId = new Map(assets.map((a) => [a.id, a]));
  const live = new Set<MobileAsset>();
  const hold = (holder: { asset?: string }, ref: AssetRef, name: string, folder: string, kind: 'anim' | 'audio') => {
    let a = holder.asset ? byId.get(holder.asset) : undefined;
    if (!a || !matches(a, ref) || live.has(a)) {
      a = { id: newMobileAssetId(), kind, name, folder, status: 'ready', rev: 1, ref, created: now, updated: now, hist: [] };
      assets.push(a);
      byId.set(a.id, a);
      holder.asset = a.id;
    }
    a.kind = kind;
    a.ref = ref;
    a.name = name;
    completeEntry(a, now);
    delete a.missing;
    live.add(a);
  };
  for (const obj of typesOf(doc, 'sprite')) {
    const anims = Array.isArray(obj.anims) ? obj.anims : [];
    for (const anim of anims) {
      hold(anim, { k: 'anim', o: obj.id, a: anim.id }, `${obj.name} / ${anim.name}`, `Objetos/${obj.name}`, 'anim');
    }
  }
  for (const s of doc.sounds as Sound[]) hold(s, { k: 'snd', s: s.id }, s.name, 'Audio', 'audio');
  for (const a of assets) if (!live.has(a)) a.missing = true;
  return [...live];
}

// --- revisions --------------------------------------------------------------------------------

export interface Snapshot { name: string; fps: number; loop: boolean; frames: HistFrame[] }

export function snapshotOf(anim: Animation): Snapshot {
  return {
    name: anim.name,
    fps: anim.fps,
    loop: anim.loop,
    frames: (anim.frames ?? []).map((f) => (f.ms === undefined ? { id: f.id, d: f.d } : { id: f.id, d: f.d, ms: f.ms })),
  };
}

const snapText = (s: Snapshot) => JSON.stringify(s);
const frameChars = (frames: HistFrame[]) => frames.reduce((n, f) => n + (typeof f.d === 'string' ? f.d.length : 0), 0);

/** A finished asset: open statuses become ready and its open requests are delivered. */
export function deliver(doc: Project, asset: MobileAsset, who: Author, now: number): void {
  if (asset.status !== 'ready') asset.status = 'ready';
  for (const r of requestsOf(doc)) {
    if (r.assetId !== asset.id || (r.state !== 'pending' && r.state !== 'inwork')) continue;
    r.state = 'done';
    r.doneBy = who.name;
    r.updated = now;
  }
}

/** The first picture of an animation asset, or '' (sounds and empty animations). */
export function assetPicture(doc: Project, asset: MobileAsset): string {
  const d = animOf(doc, asset.ref)?.frames?.[0]?.d;
  return typeof d === 'string' ? d : '';
}

function animOf(doc: Project, ref: AssetRef): Animation | undefined {
  if (ref.k !== 'anim') return undefined;
  for (const l of doc.layouts) {
    const o = l.objects.find((x) => x.id === ref.o);
    const a = o?.anims?.find((x) => x.id === ref.a);
    if (a) return a;
  }
  return undefined;
}

/**
 * Keeps the last known snapshot of every animation asset. After an edit, each asset whose
 * snapshot changed gets a new revision: the old snapshot goes to the front of `hist`, `rev`
 * counts up, the asset is delivered and the journal says so.
 */
export class RevisionKeeper {
  private known = new Map<string, { text: string; snap: Snapshot }>();

  prime(doc: Project, now = Date.now()): void {
    this.known.clear();
    for (const a of upkeepRegistry(doc, now)) {
      const anim = animOf(doc, a.ref);
      if (anim) this.known.set(a.id, { text: snapText(snapshotOf(anim)), snap: snapshotOf(anim) });
    }
  }

  /** Answers the assets that got a new revision. */
  afterEdit(doc: Project, who: Author, now = Date.now()): MobileAsset[] {
    const changed: MobileAsset[] = [];
    for (const a of upkeepRegistry(doc, now)) {
      const anim = animOf(doc, a.ref);
      if (!anim) continue;
      const snap = snapshotOf(anim);
      const text = snapText(snap);
      const before = this.known.get(a.id);
      this.known.set(a.id, { text, snap });
      if (!before || before.text === text) continue;
      if (frameChars(before.snap.frames) <= HIST_MAX_CHARS) {
        a.hist.unshift({ rev: a.rev, t: a.updated, by: who.name, fps: before.snap.fps, loop: before.snap.loop, frames: before.snap.frames });
        a.hist.length = Math.min(a.hist.length, HIST_KEEP);
      }
      a.rev += 1;
      a.updated = now;
      deliver(doc, a, who, now);
      addJournalEntry(doc, who, { asset: a.id, text: `modificó «${a.name}» (rev ${a.rev})` }, now);
      changed.push(a);
    }
    return changed;
  }
}

/** Puts an older revision back as the animation's frames, flattened into one layer. The caller
 * then runs `afterEdit`, which records it as a new revision. */
export function restoreRevision(doc: Project, asset: MobileAsset, rev: Revision, layerId: number): boolean {
  const anim = animOf(doc, asset.ref);
  if (!anim) return false;
  anim.fps = rev.fps;
  anim.loop = rev.loop;
  anim.layers = [{ id: layerId, name: 'Capa 1', vis: true, lock: false, op: 100, bl: 'normal' }];
  anim.frames = rev.frames.map((f) => {
    const frame: Animation['frames'][number] = { id: f.id, d: f.d, cels: { [layerId]: f.d } as unknown as unknown[] };
    if (f.ms !== undefined) frame.ms = f.ms;
    return frame;
  });
  return true;
}

export const REPLACE_MAX_SIDE = 512;

/**
 * Replaces an animation asset's frames by pictures (an image, or a GIF's frames), flattened into
 * one layer; the canvas takes the pictures' size. Answers a refusal sentence or null. The caller
 * then runs `afterEdit`, which records it as a new revision.
 */
export function replaceWithPictures(doc: Project, asset: MobileAsset, pictures: Array<{ w: number; h: number; d: string }>, alloc: () => number): string | null {
  const anim = animOf(doc, asset.ref);
  if (!anim) return 'Ese recurso ya no existe.';
  if (!pictures.length) return 'La imagen no tiene cuadros.';
  if (pictures.some((p) => p.w > REPLACE_MAX_SIDE || p.h > REPLACE_MAX_SIDE)) return `La imagen es demasiado grande: el máximo es ${REPLACE_MAX_SIDE} px por lado.`;
  const layerId = alloc();
  anim.cw = pictures[0].w;
  anim.ch = pictures[0].h;
  anim.layers = [{ id: layerId, name: 'Capa 1', vis: true, lock: false, op: 100, bl: 'normal' }];
  anim.frames = pictures.map((p) => ({ id: alloc(), d: p.d, cels: { [layerId]: p.d } as unknown as unknown[] }));
  return null;
}

export function setStatus(asset: MobileAsset, status: AssetStatus, now = Date.now()): void {
  asset.status = status;
  asset.updated = now;
}

export function setRequestState(r: AssetRequest, state: RequestState, who: Author, now = Date.now()): void {
  r.state = state;
  r.updated = now;
  if (state === 'done') r.doneBy = who.name;
}

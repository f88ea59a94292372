// Normalisation steps of the document's own records. They run after the core repair, in order,
// each on the result of the previous one: object types and hitboxes, families, collaboration
// records, event ids. Engine modules bring their steps through the catalogue (`normalise`'s
// second argument) instead of adding to this list.

import { ensureId, newAssetId, newEventId, newMemberId } from './ids';
import { toIdentifier } from './names';
import type { Project } from './types';

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);
const recordsOf = (v: unknown): Rec[] => (Array.isArray(v) ? v.filter(isRec) : []);
const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export type NormaliseStep = (doc: Project) => void;

function allObjects(doc: Project): Rec[] {
  return doc.layouts.flatMap((l) => l.objects as Rec[]);
}

/** Missing or legacy `shape` types read as sprites; hitboxes stored as boxes become polygons. */
export function normaliseTypes(doc: Project): void {
  for (const obj of allObjects(doc)) {
    if (typeof obj.type !== 'string' || !obj.type || obj.type === 'shape') obj.type = 'sprite';
    if (!Array.isArray(obj.hb)) continue;
    for (const hb of obj.hb) {
      if (!isRec(hb) || Array.isArray(hb.pts)) continue;
      const x = isNum(hb.x) ? hb.x : -0.5;
      const y = isNum(hb.y) ? hb.y : -0.5;
      const w = isNum(hb.w) ? hb.w : 1;
      const h = isNum(hb.h) ? hb.h : 1;
      hb.pts = [
        { x, y },
        { x: x + w, y },
        { x: x + w, y: y + h },
        { x, y: y + h },
      ];
      delete hb.x;
      delete hb.y;
      delete hb.w;
      delete hb.h;
    }
  }
}

/** Families keep `id`, `name` and `open` only; links to families that no longer exist go. */
export function normaliseFamilies(doc: Project): void {
  const fams = recordsOf(doc.fams).map((f) => {
    const fam: Rec = { id: f.id, name: '', open: f.open === true };
    ensureId(doc, fam);
    fam.name = toIdentifier(f.name, 'Familia');
    return fam;
  });
  doc.fams = fams as unknown as Project['fams'];
  const ids = new Set(fams.map((f) => f.id));
  for (const obj of allObjects(doc)) if ('fam' in obj && !ids.has(obj.fam)) delete obj.fam;
}

function normaliseWorkspace(doc: Project): void {
  const ws: Rec = isRec(doc.ws) ? doc.ws : {};
  ws.v = 1;
  const members = recordsOf(ws.members).filter((m) => typeof m.id === 'string' && m.id);
  if (!members.some((m) => m.role === 'owner')) {
    members.unshift({ id: newMemberId(), name: 'Propietario', role: 'owner' });
  }
  ws.members = members;
  const owner = members.find((m) => m.id === ws.owner && m.role === 'owner');
  if (!owner) ws.owner = members.find((m) => m.role === 'owner')!.id;
  doc.ws = ws as Project['ws'];

  const journal: Rec = isRec(doc.journal) ? doc.journal : {};
  journal.seq = isNum(journal.seq) ? journal.seq : 0;
  journal.synced = isNum(journal.synced) ? journal.synced : 0;
  journal.entries = Array.isArray(journal.entries) ? journal.entries : [];
  doc.journal = journal as Project['journal'];
}

/** One asset entry per animation of a type representative and per sound. */
function normaliseAssets(doc: Project): void {
  const hasId = (r: Rec) => (typeof r.id === 'string' && r.id !== '') || isNum(r.id);
  const assets = recordsOf(doc.assets).filter(hasId);
  doc.requests = recordsOf(doc.requests).filter(hasId);
  const byId = new Map(assets.map((a) => [a.id, a]));
  const used = new Set<unknown>();
  const register = (owner: Rec, kind: string) => {
    let asset = byId.get(owner.asset);
    if (!asset || used.has(asset.id)) {
      asset = { id: newAssetId() };
      assets.push(asset);
      byId.set(asset.id, asset);
      owner.asset = asset.id;
    }
    asset.kind = kind;
    asset.ref = owner.id;
    asset.name = typeof owner.name === 'string' ? owner.name : '';
    delete asset.missing;
    used.add(asset.id);
  };
  for (const obj of allObjects(doc)) {
    if (obj.tp !== undefined) continue;
    for (const anim of recordsOf(obj.anims)) register(anim, 'anim');
  }
  for (const sound of doc.sounds as Rec[]) register(sound, 'sound');
  for (const a of assets) if (!used.has(a.id)) a.missing = true;
  doc.assets = assets as unknown as Project['assets'];
}

export function normaliseCollaboration(doc: Project): void {
  normaliseWorkspace(doc);
  normaliseAssets(doc);
}

/** Every top-level event of every sheet gets a unique string id. */
export function normaliseEventIds(doc: Project): void {
  const seen = new Set<string>();
  for (const sheet of doc.sheets) {
    for (const ev of sheet.events) {
      while (typeof ev.id !== 'string' || !ev.id || seen.has(ev.id)) ev.id = newEventId();
      seen.add(ev.id);
    }
  }
}

const steps: readonly NormaliseStep[] = [normaliseTypes, normaliseFamilies, normaliseCollaboration, normaliseEventIds];

export function runModuleSteps(doc: Project): void {
  for (const step of steps) step(doc);
}

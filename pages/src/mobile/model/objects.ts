// Sprite and emitter types as the designer sees them: one entry per name (the type), the
// objects created on the device, renames, deletion, groups and library folders.

import { allocId, type Animation, type DocObject, type Layout, type Project } from '../../engine/doc/index';
import { repairIdentifier } from './identifiers';

export type Kind = 'sprite' | 'particles';
export const SPRITE_SIZES = [16, 24, 32, 48, 64, 128] as const;
export const DEFAULT_SPRITE_SIZE = 32;

export const EMITTER_DEFAULTS = {
  rate: 40, life: 1.5, speed: 160, angle: -90, spread: 50, size: 8, gravity: 80, max: 300,
  color: '#ffb347', color2: '#ff3b3b',
};

export function allObjects(doc: Project): DocObject[] {
  return doc.layouts.flatMap((l) => l.objects);
}

const isRepresentative = (o: DocObject) => o.tp === undefined || o.tp === o.id;

/** The representative of every type of the kind, one per name, in document order. */
export function typesOf(doc: Project, kind: Kind): DocObject[] {
  const seen = new Set<string>();
  const out: DocObject[] = [];
  for (const o of allObjects(doc)) {
    const k = o.type === 'particles' ? 'particles' : o.type === 'sprite' ? 'sprite' : null;
    if (k !== kind || seen.has(o.name) || !isRepresentative(o)) continue;
    seen.add(o.name);
    out.push(o);
  }
  return out;
}

export function instancesOf(doc: Project, name: string): DocObject[] {
  return allObjects(doc).filter((o) => o.name === name);
}

export function findObject(doc: Project, id: number): DocObject | undefined {
  return allObjects(doc).find((o) => o.id === id);
}

/** Objects made on the device (`dz`, no `tp`) may be renamed or deleted here; others belong to the programmer. */
export function editableHere(o: DocObject): boolean {
  return o.dz === true && o.tp === undefined;
}

function takenNames(doc: Project, except?: string): Set<string> {
  return new Set(allObjects(doc).map((o) => o.name).filter((n) => n !== except));
}

export function newAnimation(doc: Project, name: string, size: number): Animation {
  return { id: allocId(doc), name, fps: 8, loop: true, cw: size, ch: size, layers: [], frames: [] };
}

export function createObject(doc: Project, kind: Kind, rawName: string, size = DEFAULT_SPRITE_SIZE): DocObject {
  const layout: Layout = doc.layouts[0];
  const name = repairIdentifier(rawName, kind === 'sprite' ? 'Objeto' : 'Emisor', takenNames(doc));
  const side = (SPRITE_SIZES as readonly number[]).includes(size) ? size : DEFAULT_SPRITE_SIZE;
  const base = {
    id: allocId(doc), name, type: kind, layer: layout.active, x: 80, y: 80,
    ptpl: true, dz: true, glob: true,
  };
  let obj: DocObject;
  if (kind === 'sprite') {
    const anim = newAnimation(doc, 'Idle', side);
    obj = { ...base, w: side * 2, h: side * 2, color: '#8a8d96', anims: [anim], cur: anim.id };
  } else {
    obj = { ...base, w: 60, h: 60, ...EMITTER_DEFAULTS };
  }
  layout.objects.push(obj);
  layout.gs = [...(Array.isArray(layout.gs) ? layout.gs : []), obj.id];
  doc.globals = [...(Array.isArray(doc.globals) ? doc.globals : []), obj.id];
  return obj;
}

/** Renames the type (every instance); answers the name actually given. */
export function renameType(doc: Project, obj: DocObject, raw: string): string {
  const old = obj.name;
  const name = repairIdentifier(raw, obj.type === 'particles' ? 'Emisor' : 'Objeto', takenNames(doc, old));
  for (const o of instancesOf(doc, old)) o.name = name;
  return name;
}

/** Deletes every instance of the type and its traces in groups and id lists. */
export function deleteType(doc: Project, obj: DocObject): void {
  const ids = new Set(instancesOf(doc, obj.name).map((o) => o.id));
  for (const l of doc.layouts) {
    l.objects = l.objects.filter((o) => !ids.has(o.id));
    if (Array.isArray(l.gs)) l.gs = l.gs.filter((id) => !ids.has(id));
  }
  if (Array.isArray(doc.globals)) doc.globals = doc.globals.filter((id) => !ids.has(id));
  for (const g of groupsOf(doc)) g.objs = g.objs.filter((id) => !ids.has(id));
}

/** Copies the edited members of the representative to every instance of the same name. */
export function copyToInstances(doc: Project, obj: DocObject, members: string[]): void {
  for (const o of instancesOf(doc, obj.name)) {
    if (o === obj) continue;
    for (const m of members) o[m] = obj[m] === undefined ? undefined : structuredClone(obj[m]);
  }
}

// --- the device's own views: groups and folders -------------------------------------------

export interface Group {
  id: string;
  name: string;
  objs: number[];
}

interface MobileViews {
  groups: Group[];
  folders: string[];
  me?: { id: string; name: string };
}

export function mobileViews(doc: Project): MobileViews {
  const dv = (doc.dviews && typeof doc.dviews === 'object' ? doc.dviews : {}) as Record<string, unknown>;
  const m = (dv.mobile && typeof dv.mobile === 'object' ? dv.mobile : {}) as Record<string, unknown>;
  if (!Array.isArray(m.groups)) m.groups = [];
  m.groups = (m.groups as unknown[]).filter(
    (g): g is Group => !!g && typeof g === 'object' && typeof (g as Group).id === 'string' && Array.isArray((g as Group).objs),
  );
  if (!Array.isArray(m.folders)) m.folders = [];
  m.folders = (m.folders as unknown[]).filter((f): f is string => typeof f === 'string');
  dv.mobile = m;
  doc.dviews = dv;
  return m as unknown as MobileViews;
}

export function groupsOf(doc: Project): Group[] {
  return mobileViews(doc).groups;
}

export function addGroup(doc: Project, name: string, objs: number[] = [], now = Date.now()): Group {
  const groups = groupsOf(doc);
  let id = 'g' + now.toString(36);
  while (groups.some((g) => g.id === id)) id = 'g' + (++now).toString(36);
  const g: Group = { id, name: name.trim() || 'Grupo', objs };
  groups.push(g);
  return g;
}

export function toggleInGroup(doc: Project, groupId: string, objId: number): void {
  const g = groupsOf(doc).find((x) => x.id === groupId);
  if (!g) return;
  g.objs = g.objs.includes(objId) ? g.objs.filter((x) => x !== objId) : [...g.objs, objId];
}

export function removeGroup(doc: Project, groupId: string): void {
  const m = mobileViews(doc);
  m.groups = m.groups.filter((g) => g.id !== groupId);
}

/** "/"-separated folder path without empty parts; null when nothing is left. */
export function cleanFolderPath(raw: string): string | null {
  const parts = raw.split('/').map((p) => p.trim()).filter(Boolean);
  return parts.length ? parts.join('/') : null;
}

export function addFolder(doc: Project, raw: string): string | null {
  const path = cleanFolderPath(raw);
  if (!path) return null;
  const m = mobileViews(doc);
  if (!m.folders.includes(path)) m.folders.push(path);
  return path;
}

/** Counts of distinct sprite and emitter names: "{n} objeto(s) · {m} emisor(es)". */
export function countsLine(doc: { layouts?: unknown }): string {
  const sprites = new Set<string>();
  const emitters = new Set<string>();
  const layouts = Array.isArray(doc.layouts) ? doc.layouts : [];
  for (const l of layouts) {
    const objs = l && typeof l === 'object' && Array.isArray(l.objects) ? l.objects : [];
    for (const o of objs) {
      if (!o || typeof o !== 'object' || typeof o.name !== 'string') continue;
      if (o.type === 'particles') emitters.add(o.name);
      else if (o.type === 'sprite' || o.type === undefined || o.type === 'shape') sprites.add(o.name);
    }
  }
  const n = sprites.size, m = emitters.size;
  return `${n} ${n === 1 ? 'objeto' : 'objetos'} · ${m} ${m === 1 ? 'emisor' : 'emisores'}`;
}

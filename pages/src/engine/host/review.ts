// What the host accepts of a guest's operation: each change is checked against the member's
// permissions and the other members' reservations before anything touches the project. A refusal
// carries the message the guest sees and, where one exists, a correction that puts the host's
// state back on the guest.

import type { Member, Project } from '../doc';
import type { Json, JsonObject } from '../../common/workspace/frames';
import { animMeta, assetEntry, entityValue, findSprite, objectValue, type Claim, type Op } from '../../common/workspace/sync';
import { permissionsOf } from './permissions';

export const RESERVATION_MS = 12 * 3600_000;

const APPEARANCE = new Set(['anims', 'hb', 'ips', 'gs', 'gx', 'glob', 'active', 'asset', 'cam']);
const PARTICLE_APPEARANCE = new Set(['rate', 'life', 'speed', 'angle', 'spread', 'size', 'gravity', 'max', 'color', 'color2', 'pshape']);
const LOGIC_FIELDS = new Set(['sheets', 'vars', 'fams', 'data', 'globals']);
const UI_FIELDS = new Set(['menus', 'dialogue']);
const AUDIO_FIELDS = new Set(['sounds', 'tracks']);
const NEVER_SYNCED = new Set(['pid', 'next', 'created', 'version', 'updated', 'assets', 'journal', 'requests', 'layouts', 'ws', 'showFps', 'dviews', 'claims']);

export interface Review {
  /** The accepted part, applied and passed on; null when nothing was accepted. */
  accept: JsonObject | null;
  /** Messages back to the sender: refusals and corrections. */
  replies: Op[];
  /** Domains touched by the accepted part (for the journal). */
  domains: string[];
}

export interface ReviewContext {
  doc: Project;
  member: Member;
  now: number;
}

const rej = (msg: string): Op => ({ t: 'op', k: 'rej', msg });
type Rec = Record<string, unknown>;

/** Another member's valid reservation that matches, or undefined. */
export function reservedBy(doc: Project, memberId: string, now: number, match: (c: Rec) => boolean): Claim | undefined {
  const claims = Array.isArray(doc.claims) ? (doc.claims as Claim[]) : [];
  return claims.find((c) => c && c.by !== memberId && now - Number(c.t) < RESERVATION_MS && match(c as Rec));
}

/** The host's animation as an "anim" operation, or its deletion when the host has none. */
export function animCorrection(doc: Project, o: number, a: number): Op {
  const obj = findSprite(doc, o);
  const anim = obj?.anims?.find((x) => x.id === a);
  if (!obj || !anim) return { t: 'op', k: 'del', kind: 'anim', o, a };
  return { t: 'op', k: 'anim', o, a, meta: animMeta(anim), ord: anim.frames.map((f) => f.id), fr: JSON.parse(JSON.stringify(anim.frames)) as Json, am: assetEntry(doc, anim) };
}

function reviewAnim(ctx: ReviewContext, op: JsonObject, perms: Set<string>): Review {
  const o = Number(op.o), a = Number(op.a);
  const obj = findSprite(ctx.doc, o);
  const none: Review = { accept: null, replies: [], domains: [] };
  if (!obj) return { ...none, replies: [rej('Ese objeto ya no existe en el proyecto del Host')] };
  const isNew = !obj.anims?.some((x) => x.id === a);
  const placeholder = isNew && perms.has('requests:create') && !!(op.meta as Rec | null)?.ph;
  if (!perms.has('edit:graphics') && !placeholder) return { ...none, replies: [rej('Tu perfil no puede editar gráficos'), animCorrection(ctx.doc, o, a)] };
  const held = reservedBy(ctx.doc, ctx.member.id, ctx.now, (c) => Number(c.o) === o && Number(c.a) === a);
  if (held) return { ...none, replies: [rej(`Esa animación está reservada por ${held.name}: tu cambio no se aplicó`), animCorrection(ctx.doc, o, a)] };
  return { accept: op, replies: [], domains: ['graphics'] };
}

function reviewSound(ctx: ReviewContext, op: JsonObject, perms: Set<string>): Review {
  if (perms.has('edit:audio')) return { accept: op, replies: [], domains: ['audio'] };
  const s = op.s as Rec | undefined;
  const host = s ? ctx.doc.sounds.find((x) => x.id === s.id) : undefined;
  const correction: Op = op.k === 'tracks' || !s
    ? { t: 'op', k: 'tracks', list: JSON.parse(JSON.stringify(ctx.doc.tracks ?? [])) as Json }
    : host ? { t: 'op', k: 'snd', s: JSON.parse(JSON.stringify(host)) as Json } : { t: 'op', k: 'del', kind: 'snd', s: s.id as Json };
  return { accept: null, replies: [rej('Tu perfil no puede editar audio'), correction], domains: [] };
}

function reviewDelete(ctx: ReviewContext, op: JsonObject, perms: Set<string>): Review {
  const need = op.kind === 'anim' ? 'edit:graphics' : op.kind === 'snd' ? 'edit:audio' : '';
  if (need && perms.has(need)) return { accept: op, replies: [], domains: [op.kind === 'anim' ? 'graphics' : 'audio'] };
  const replies = [rej('Tu perfil no puede borrar este recurso')];
  if (op.kind === 'anim') replies.push(animCorrection(ctx.doc, Number(op.o), Number(op.a)));
  return { accept: null, replies, domains: [] };
}

/** The journal domain of an entity key. */
export function entityDomain(key: string): string {
  const [kind, field] = key.split(':');
  if (['O', 'OR', 'L', 'Y', 'YO', 'ORD'].includes(kind)) return 'scenes';
  if (kind === 'M' || kind.startsWith('D')) return 'ui';
  if (kind === 'K') return field === 'globals' || LOGIC_FIELDS.has(field) ? 'logic' : UI_FIELDS.has(field) ? 'ui' : AUDIO_FIELDS.has(field) ? 'audio' : 'config';
  return 'logic';
}

function objectRule(ctx: ReviewContext, key: string, v: unknown, perms: Set<string>): string | null {
  const [, lid, oid] = key.split(':');
  const layout = ctx.doc.layouts.find((l) => String(l.id) === lid);
  const existing = layout?.objects.find((o) => String(o.id) === oid);
  const sc = perms.has('edit:scenes'), gr = perms.has('edit:graphics');
  const template = ((existing ?? (v as Rec | undefined)) as Rec | undefined)?.ptpl === true;
  if (v === undefined) return sc || (gr && template) ? null : 'Tu perfil no puede borrar objetos';
  if (!existing) return sc || (gr && template) ? null : 'Tu perfil no puede crear objetos';
  if (sc) return null;
  if (!gr) return 'Tu perfil no puede mover ni editar objetos';
  const was = objectValue(existing) as Rec;
  const now = (v && typeof v === 'object' ? v : {}) as Rec;
  const particles = existing.type === 'particles';
  for (const k of new Set([...Object.keys(was), ...Object.keys(now)])) {
    if (k === '$a' || JSON.stringify(was[k]) === JSON.stringify(now[k])) continue;
    if (!APPEARANCE.has(k) && !(particles && PARTICLE_APPEARANCE.has(k))) return 'Tu perfil solo puede cambiar el aspecto de los objetos, no su posición ni propiedades';
  }
  return null;
}

/** The message that refuses one entity change, or null when the member may make it. */
export function entityRule(ctx: ReviewContext, key: string, v: unknown, perms: Set<string>): string | null {
  const [kind, a, b] = key.split(':');
  const has = (p: string) => perms.has(p);
  const sc = has('edit:scenes'), gr = has('edit:graphics'), lg = has('edit:logic'), ui = has('edit:ui');
  switch (kind) {
    case 'L': case 'Y': case 'YO':
      return sc ? null : 'Tu perfil no puede editar escenas ni capas';
    case 'OR':
      return sc || gr ? null : 'Tu perfil no puede reordenar objetos';
    case 'ORD':
      return sc || lg || ui ? null : 'Tu perfil no puede reordenar';
    case 'M': {
      if (!ui) return 'Tu perfil no puede editar la interfaz';
      const held = reservedBy(ctx.doc, ctx.member.id, ctx.now, (c) => c.mn !== undefined && String(c.mn) === a);
      return held ? `Ese menú está reservado por ${held.name}` : null;
    }
    case 'S': case 'EO':
      return lg ? null : 'Tu perfil no puede editar la lógica';
    case 'E': {
      if (!lg) return 'Tu perfil no puede editar la lógica';
      const held = reservedBy(ctx.doc, ctx.member.id, ctx.now, (c) => String(c.sh) === a && String(c.ev) === b);
      return held ? `Ese evento lo está editando ${held.name}: tu cambio no se aplicó` : null;
    }
    case 'K': {
      if (a === 'globals') return lg || gr ? null : 'Tu perfil no puede cambiar eso';
      if (!a || NEVER_SYNCED.has(a)) return 'Cambio no permitido';
      const need = LOGIC_FIELDS.has(a) ? lg : UI_FIELDS.has(a) ? ui : AUDIO_FIELDS.has(a) ? has('edit:audio') : has('edit:config');
      return need ? null : `Tu perfil no puede cambiar «${a}»`;
    }
    case 'O':
      return objectRule(ctx, key, v, perms);
    default:
      if (kind.startsWith('D')) return ui ? null : 'Tu perfil no puede editar los diálogos';
      return 'Cambio no permitido';
  }
}

function reviewEntities(ctx: ReviewContext, op: JsonObject, perms: Set<string>, recent: (key: string) => boolean): Review {
  const up = (Array.isArray(op.up) ? op.up : []).filter((e): e is JsonObject => !!e && typeof e === 'object' && typeof (e as Rec).key === 'string');
  const del = (Array.isArray(op.del) ? op.del : []).filter((k): k is string => typeof k === 'string');
  const okUp: JsonObject[] = [], okDel: string[] = [];
  const refused: string[] = [];
  let message = '';
  const conflicts: string[] = [];
  for (const e of up) {
    const key = e.key as string;
    const msg = entityRule(ctx, key, e.v, perms);
    if (msg) {
      message ||= msg;
      refused.push(key);
    } else if (recent(key)) conflicts.push(key);
    else okUp.push(e);
  }
  for (const key of del) {
    const msg = entityRule(ctx, key, undefined, perms);
    if (msg) {
      message ||= msg;
      refused.push(key);
    } else if (recent(key)) conflicts.push(key);
    else okDel.push(key);
  }
  const replies: Op[] = [];
  if (message) replies.push(rej(message));
  const back = [...refused, ...conflicts];
  if (back.length) {
    const cUp: JsonObject[] = [], cDel: string[] = [];
    for (const key of back) {
      const v = entityValue(ctx.doc, key);
      if (v === undefined) cDel.push(key);
      else cUp.push({ key, v });
    }
    replies.push({ t: 'op', k: 'ents', up: cUp, del: cDel });
  }
  const accept = okUp.length || okDel.length ? { t: 'op', k: 'ents', up: okUp, del: okDel } : null;
  const domains = [...new Set([...okUp.map((e) => entityDomain(e.key as string)), ...okDel.map(entityDomain)])];
  return { accept, replies, domains };
}

/**
 * Reviews one operation of a validated guest. `recent` tells whether another member changed an
 * entity in the last 6 s (that change wins; the guest gets the host's value back).
 */
export function reviewOperation(ctx: ReviewContext, op: JsonObject, recent: (key: string) => boolean): Review {
  const perms = permissionsOf(ctx.member);
  switch (op.k) {
    case 'anim':
      return reviewAnim(ctx, op, perms);
    case 'snd': case 'tracks':
      return reviewSound(ctx, op, perms);
    case 'del':
      return reviewDelete(ctx, op, perms);
    case 'ents':
      return reviewEntities(ctx, op, perms, recent);
    case 'reqs':
      return perms.has('requests:create') || perms.has('edit:graphics') || perms.has('edit:audio')
        ? { accept: op, replies: [], domains: [] }
        : { accept: null, replies: [], domains: [] };
    case 'claims':
      return { accept: op, replies: [], domains: [] };
    default:
      return { accept: null, replies: [rej('Cambio no permitido')], domains: [] };
  }
}

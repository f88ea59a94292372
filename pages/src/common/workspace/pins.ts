// Pins: short notes that point at an object, a layout point, a menu or an event, shared by the
// Engine host and the Mobile guests (sessions and rooms). The board keeps the pins a page
// received, decides which ones get a card and when they vanish; `cleanPin` is what a host
// passes on of a pin a guest sent.

import type { Project } from '../../engine/doc/index';
import type { Clock } from './socket';

export interface Pin {
  id: string;
  k: 'o' | 'p' | 'm' | 'e' | string;
  lid?: number;
  tpl?: 1;
  oid?: number;
  /** The name of what the pin points at (object, layout, menu or sheet), at most 40 characters. */
  on?: string;
  mid?: number | string;
  /** A point of the layout `lid` (kind "p"). */
  x?: number;
  y?: number;
  /** An event: the sheet id and the event id (kind "e"). */
  sh?: number | string;
  ev?: number | string;
  text?: string;
  to?: 'all' | string[];
  by?: string;
  name?: string;
  t?: number;
  age?: number;
  q?: 1 | boolean;
}

interface Kept {
  pin: Pin;
  /** When its card appeared, or null. */
  shown: number | null;
  /** When the user first touched its card, or null. */
  touched: number | null;
  /** When it was made, on this device's clock. */
  made: number;
  seen: number | null;
  card: boolean;
  /** Whether the page already announced its card (vibration). */
  announced: boolean;
}

const UNSEEN_LIFE = 60_000;
const SEEN_LIFE = 10_000;
export const MAX_CARDS = 3;
const CARD_LIFE = 10_000;
const TOUCHED_CARD_LIFE = 8_000;
export const PIN_TEXT_MAX = 280;
export const PIN_NAME_MAX = 40;
/** The short vibration of a new card: 18 ms, a 60 ms pause, 18 ms. */
export const PIN_VIBRATION = [18, 60, 18];

const ID_CHARS = '0123456789abcdefghijklmnopqrstuvwxyz';

/** "n" + the time + 4 random characters. */
export function pinId(now: number, random = Math.random): string {
  let id = `n${now}`;
  for (let i = 0; i < 4; i++) id += ID_CHARS[Math.floor(random() * 36)];
  return id;
}

/** A new pin on an object: id "n" + time + 4 random characters, name and text cut to size. */
export function objectPin(o: { id: number; name: string; lid?: number; template: boolean }, text: string, to: 'all' | string[], now: number, random = Math.random): Pin {
  const pin: Pin = { id: pinId(now, random), k: 'o', oid: o.id, on: o.name.slice(0, PIN_NAME_MAX), text: text.slice(0, PIN_TEXT_MAX), to };
  if (o.template) pin.tpl = 1;
  else pin.lid = o.lid;
  return pin;
}

/** "{name} señaló {what}". */
export function pinTitle(pin: Pin): string {
  const named = (prefix: string, fallback: string) => (pin.on ? `${prefix} «${pin.on}»` : fallback);
  const what =
    pin.k === 'o' ? `«${pin.on ?? 'un objeto'}»`
    : pin.k === 'p' ? named('un punto de', 'un punto del layout')
    : pin.k === 'm' ? named('el menú', 'un menú')
    : pin.k === 'e' ? named('un evento de', 'un evento')
    : 'algo';
  return `${pin.name || 'Alguien'} señaló ${what}`;
}

const isId = (v: unknown) => (typeof v === 'number' && Number.isFinite(v)) || (typeof v === 'string' && v.length > 0 && v.length <= 40);

/**
 * What a host passes on of a pin a guest sent: the known members with their types and sizes
 * checked (anything else is dropped), or null when it is no pin. The sender's identity is never
 * taken from the pin; the host stamps it.
 */
export function cleanPin(raw: unknown): Pin | null {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return null;
  const r = raw as Record<string, unknown>;
  if (typeof r.id !== 'string' || !/^[\w-]{1,40}$/.test(r.id)) return null;
  if (!['o', 'p', 'm', 'e'].includes(r.k as string)) return null;
  const pin: Pin = { id: r.id, k: r.k as string };
  for (const key of ['lid', 'oid', 'mid', 'sh', 'ev'] as const) if (isId(r[key])) (pin as unknown as Record<string, unknown>)[key] = r[key];
  for (const key of ['x', 'y'] as const) if (typeof r[key] === 'number' && Number.isFinite(r[key])) pin[key] = r[key] as number;
  if (r.tpl === 1 || r.tpl === true) pin.tpl = 1;
  if (typeof r.on === 'string') pin.on = r.on.slice(0, PIN_NAME_MAX);
  pin.text = typeof r.text === 'string' ? r.text.slice(0, PIN_TEXT_MAX) : '';
  if (Array.isArray(r.to)) pin.to = r.to.filter((x): x is string => typeof x === 'string').slice(0, 100);
  else pin.to = 'all';
  if (r.q === 1 || r.q === true) pin.q = 1;
  return pin;
}

/** Whether a pin is addressed to the member `me` (to everybody, or naming it). */
export const pinFor = (pin: Pin, me: string): boolean => pin.to === 'all' || pin.to === undefined || (Array.isArray(pin.to) && pin.to.includes(me));

export class PinBoard {
  private kept = new Map<string, Kept>();

  constructor(private readonly clock: Clock) {}

  clear(): void {
    this.kept.clear();
  }

  /** Stores a pin; others' pins for everybody or for `me` get a card unless quiet. */
  receive(pin: Pin, me: string, own: boolean): void {
    if (!pin || typeof pin.id !== 'string') return;
    const now = this.clock.now();
    const mine = own || pin.by === me;
    const card = !mine && pinFor(pin, me) && !pin.q;
    this.kept.set(pin.id, { pin, shown: card ? now : null, touched: null, made: now - (Number(pin.age) || 0), seen: mine ? now : null, card, announced: !card });
    const cards = [...this.kept.values()].filter((k) => k.card);
    while (cards.length > MAX_CARDS) cards.shift()!.card = false;
  }

  remove(id: string): void {
    this.kept.delete(id);
  }

  /** The user saw (or closed) a pin's card. */
  seen(id: string): void {
    const k = this.kept.get(id);
    if (!k) return;
    k.seen ??= this.clock.now();
    k.card = false;
  }

  /** The user touched a card without closing it: it now closes 8 s after this first touch. */
  touch(id: string): void {
    const k = this.kept.get(id);
    if (k?.card) k.touched ??= this.clock.now();
  }

  /** Closes cards whose time is up and forgets pins past their life; true when anything changed. */
  sweep(): boolean {
    const now = this.clock.now();
    let changed = false;
    for (const k of this.kept.values()) {
      // A card closes by itself after 10 s (8 s after a touch); the pin then counts as seen.
      const due = k.touched !== null ? now - k.touched >= TOUCHED_CARD_LIFE : k.shown !== null && now - k.shown >= CARD_LIFE;
      if (k.card && due) {
        k.card = false;
        k.seen ??= now;
        changed = true;
      }
    }
    for (const [id, k] of this.kept) {
      if ((k.seen === null && now - k.made > UNSEEN_LIFE) || (k.seen !== null && now - k.seen > SEEN_LIFE)) {
        this.kept.delete(id);
        changed = true;
      }
    }
    return changed;
  }

  cards(): Pin[] {
    return [...this.kept.values()].filter((k) => k.card).map((k) => k.pin);
  }

  /** Cards that appeared since the last call (the page vibrates once for them). */
  takeNewCards(): Pin[] {
    const out: Pin[] = [];
    for (const k of this.kept.values()) {
      if (k.card && !k.announced) out.push(k.pin);
      k.announced = true;
    }
    return out;
  }

  all(): Pin[] {
    return [...this.kept.values()].map((k) => k.pin);
  }

  get(id: string): Pin | undefined {
    return this.kept.get(id)?.pin;
  }
}

/** Where "Ver" takes the user for a pin, found in the project as it is now. */
export type PinPlace =
  | { view: 'object'; oid: number }
  | { view: 'layout'; lid: number; oid?: number; x?: number; y?: number }
  | { view: 'menu'; mid: number | string }
  | { view: 'event'; sh: number; ev?: number | string };

export const PIN_GONE = 'Lo que se señaló ya no existe en el proyecto';

const sameId = (a: unknown, b: unknown) => a !== undefined && String(a) === String(b);

/**
 * The place of a pin in `doc`, or null when what it points at no longer exists. A template
 * object is shown in its list; a placed object or a point in its layout; a menu by itself.
 */
export function pinPlace(doc: Project, pin: Pin): PinPlace | null {
  if (pin.k === 'o') {
    const holder = doc.layouts.find((l) => sameId(l.id, pin.lid) && l.objects.some((o) => sameId(o.id, pin.oid)))
      ?? doc.layouts.find((l) => l.objects.some((o) => sameId(o.id, pin.oid)));
    const obj = holder?.objects.find((o) => sameId(o.id, pin.oid));
    if (!holder || !obj) return null;
    if (pin.tpl || obj.ptpl === true) return { view: 'object', oid: obj.id };
    return { view: 'layout', lid: holder.id, oid: obj.id };
  }
  if (pin.k === 'p') {
    const layout = doc.layouts.find((l) => sameId(l.id, pin.lid));
    if (!layout) return null;
    return { view: 'layout', lid: layout.id, x: Number(pin.x) || 0, y: Number(pin.y) || 0 };
  }
  if (pin.k === 'm') {
    const menu = (doc.menus ?? []).find((m) => sameId(m.id, pin.mid));
    return menu ? { view: 'menu', mid: menu.id } : null;
  }
  if (pin.k === 'e') {
    const sheet = doc.sheets.find((s) => sameId(s.id, pin.sh));
    if (!sheet) return null;
    const place: PinPlace = { view: 'event', sh: sheet.id };
    if (pin.ev !== undefined) place.ev = pin.ev;
    return place;
  }
  return null;
}

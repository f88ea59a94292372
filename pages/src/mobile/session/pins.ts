// Pins received in a session or a room: short notes that point at an object, a layout point, a
// menu or an event. The board keeps them, decides which ones get a card and when they vanish.

import type { Clock } from '../../common/workspace/socket';

export interface Pin {
  id: string;
  k: 'o' | 'p' | 'm' | 'e' | string;
  lid?: number;
  tpl?: 1;
  oid?: number;
  on?: string;
  mid?: number | string;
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
  /** When it was made, on this device's clock. */
  made: number;
  seen: number | null;
  card: boolean;
}

const UNSEEN_LIFE = 60_000;
const SEEN_LIFE = 10_000;
export const MAX_CARDS = 3;
const CARD_LIFE = 10_000;

const ID_CHARS = '0123456789abcdefghijklmnopqrstuvwxyz';

/** A new pin on an object: id "n" + time + 4 random characters, name and text cut to size. */
export function objectPin(o: { id: number; name: string; lid?: number; template: boolean }, text: string, to: 'all' | string[], now: number, random = Math.random): Pin {
  let id = `n${now}`;
  for (let i = 0; i < 4; i++) id += ID_CHARS[Math.floor(random() * 36)];
  const pin: Pin = { id, k: 'o', oid: o.id, on: o.name.slice(0, 40), text: text.slice(0, 280), to };
  if (o.template) pin.tpl = 1;
  else pin.lid = o.lid;
  return pin;
}

/** "{name} señaló {what}". */
export function pinTitle(pin: Pin): string {
  const what =
    pin.k === 'o' ? `«${pin.on ?? 'un objeto'}»`
    : pin.k === 'p' ? 'un punto del layout'
    : pin.k === 'm' ? 'un menú'
    : pin.k === 'e' ? 'un evento'
    : 'algo';
  return `${pin.name || 'Alguien'} señaló ${what}`;
}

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
    const forMe = pin.to === 'all' || pin.to === undefined || (Array.isArray(pin.to) && pin.to.includes(me));
    const card = !mine && forMe && !pin.q;
    this.kept.set(pin.id, { pin, shown: card ? now : null, made: now - (Number(pin.age) || 0), seen: mine ? now : null, card });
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

  sweep(): void {
    const now = this.clock.now();
    for (const k of this.kept.values()) {
      // A card closes by itself after 10 s; the pin then counts as seen.
      if (k.card && k.shown !== null && now - k.shown >= CARD_LIFE) {
        k.card = false;
        k.seen ??= now;
      }
    }
    for (const [id, k] of this.kept) {
      if ((k.seen === null && now - k.made > UNSEEN_LIFE) || (k.seen !== null && now - k.seen > SEEN_LIFE)) this.kept.delete(id);
    }
  }

  cards(): Pin[] {
    return [...this.kept.values()].filter((k) => k.card).map((k) => k.pin);
  }

  all(): Pin[] {
    return [...this.kept.values()].map((k) => k.pin);
  }
}

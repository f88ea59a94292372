// Pins in a hosted session: a guest's pin reaches the host and the guests it is addressed to,
// stamped with the guest's member; the host user's own pins go out the same way; a guest
// validated later gets the pins still alive that are meant for it.

import type { JsonObject } from '../../common/workspace/frames';
import { PIN_NAME_MAX, PinBoard, cleanPin, pinFor, type Pin } from '../../common/workspace/pins';
import type { Project } from '../doc';
import type { Clock } from '../../common/workspace/socket';

export const PIN_NOBODY = 'Nadie conectado todavía: no se pudo enviar la señal';
export const PIN_EMPTY = 'Elige qué señalar';

/** Pins older than this are not sent to a guest validated later (its page would drop them). */
const CATCH_UP_MS = 60_000;
/** The panel lists the latest pins of the hosting run. */
const LISTED = 50;

export interface PinPeer {
  id: string;
  member: { id: string; name: string } | null;
}

export interface PinDeps {
  clock: Clock;
  /** The validated guests. */
  peers(): PinPeer[];
  send(guestId: string, m: JsonObject): void;
  /** The host user's member (id and display name). */
  me(): { id: string; name: string };
  update(): void;
}

interface Live {
  pin: Pin;
  /** When the host received or made it. */
  t: number;
}

export class HostPins {
  /** The cards the host user sees. */
  readonly board: PinBoard;
  /** The pins of this hosting run, oldest first (at most 50), until someone takes them back. */
  private live = new Map<string, Live>();

  constructor(private readonly deps: PinDeps) {
    this.board = new PinBoard(deps.clock);
  }

  /** A "pin" message of a validated guest. */
  fromGuest(from: PinPeer, m: JsonObject): void {
    if (!from.member) return;
    if (m.a === 'add') {
      const clean = cleanPin(m.pin);
      if (!clean || this.live.has(clean.id)) return;
      const pin: Pin = { ...clean, by: from.member.id, name: from.member.name, t: this.deps.clock.now(), age: 0 };
      this.keep(pin, from.id);
    } else if (m.a === 'del' && typeof m.id === 'string') {
      // Only its author takes a pin back.
      const kept = this.live.get(m.id);
      if (!kept || kept.pin.by !== from.member.id) return;
      this.drop(m.id, from.id);
    }
  }

  /** The host user's pin (without id stamping): answers the refusal, or null when sent. */
  send(pin: Pin): string | null {
    if (!pin.k) return PIN_EMPTY;
    if (!this.deps.peers().some((p) => p.member && pinFor(pin, p.member.id))) return PIN_NOBODY;
    const me = this.deps.me();
    this.keep({ ...pin, by: me.id, name: me.name, t: this.deps.clock.now(), age: 0 }, null);
    return null;
  }

  /** The host user removes a pin (any pin: the session is the host's). */
  remove(id: string): void {
    this.drop(id, null);
  }

  /** A guest just validated gets the live pins meant for it, with their age. */
  catchUp(peer: PinPeer): void {
    if (!peer.member) return;
    const now = this.deps.clock.now();
    for (const { pin, t } of this.live.values()) {
      if (now - t < CATCH_UP_MS && pin.by !== peer.member.id && pinFor(pin, peer.member.id)) this.deps.send(peer.id, { t: 'pin', a: 'add', pin: { ...pin, age: now - t } as unknown as JsonObject });
    }
  }

  /** The listed pins the host user may see (its own and those meant for it), newest first. */
  list(): Pin[] {
    const me = this.deps.me().id;
    return [...this.live.values()].map((l) => l.pin).filter((p) => p.by === me || pinFor(p, me)).reverse();
  }

  clear(): void {
    this.live.clear();
    this.board.clear();
  }

  private keep(pin: Pin, except: string | null): void {
    this.live.set(pin.id, { pin, t: this.deps.clock.now() });
    for (const id of this.live.keys()) {
      if (this.live.size <= LISTED) break;
      this.live.delete(id);
    }
    const me = this.deps.me();
    if (pin.by === me.id || pinFor(pin, me.id)) this.board.receive(pin, me.id, pin.by === me.id);
    for (const p of this.deps.peers()) {
      if (p.id === except || !p.member || !pinFor(pin, p.member.id)) continue;
      this.deps.send(p.id, { t: 'pin', a: 'add', pin: pin as unknown as JsonObject });
    }
    this.deps.update();
  }

  private drop(id: string, except: string | null): void {
    const kept = this.live.get(id);
    this.live.delete(id);
    this.board.remove(id);
    for (const p of this.deps.peers()) {
      if (p.id === except || !p.member) continue;
      if (!kept || pinFor(kept.pin, p.member.id) || kept.pin.by === p.member.id) this.deps.send(p.id, { t: 'pin', a: 'del', id });
    }
    this.deps.update();
  }
}

export interface PinTarget {
  label: string;
  /** The pin without id, text and addressees. */
  pin: Pin;
}

/**
 * What the host user can point at: the selected object of the current layout, the centre of the
 * layout's view, an event sheet's first event, and every menu.
 */
export function hostPinTargets(doc: Project, layoutId: number, selected: number | null, sheetId: number | null): PinTarget[] {
  const out: PinTarget[] = [];
  const layout = doc.layouts.find((l) => l.id === layoutId);
  const obj = layout?.objects.find((o) => o.id === selected);
  if (layout && obj) {
    const pin: Pin = { id: '', k: 'o', oid: obj.id, on: obj.name.slice(0, PIN_NAME_MAX) };
    if (obj.ptpl === true) pin.tpl = 1;
    else pin.lid = layout.id;
    out.push({ label: `Objeto «${obj.name}»`, pin });
  }
  if (layout) {
    const x = Math.round(layout.cam?.x ?? layout.w / 2), y = Math.round(layout.cam?.y ?? layout.h / 2);
    out.push({ label: `Centro de la vista de «${layout.name}» (${x}, ${y})`, pin: { id: '', k: 'p', lid: layout.id, x, y, on: layout.name.slice(0, PIN_NAME_MAX) } });
  }
  const sheet = doc.sheets.find((s) => s.id === sheetId);
  if (sheet) out.push({ label: `Event sheet «${sheet.name}»`, pin: { id: '', k: 'e', sh: sheet.id, on: sheet.name.slice(0, PIN_NAME_MAX) } });
  for (const m of doc.menus ?? []) {
    const name = typeof m.name === 'string' ? m.name : String(m.id);
    out.push({ label: `Menú «${name}»`, pin: { id: '', k: 'm', mid: m.id, on: name.slice(0, PIN_NAME_MAX) } });
  }
  return out;
}

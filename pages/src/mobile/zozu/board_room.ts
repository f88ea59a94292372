// A shared ZozuRivoz board: the Host keeps the master image and numbers every patch; guests join
// over a direct data channel, send their patches and apply everybody's in the Host's order. No
// DOM and no WebRTC here: a channel is anything that sends and receives texts.

import { deflateRaw, fromBase64Url, inflateRaw, toBase64Url } from '../../common/workspace/codec';
import { PieceJoiner, splitMessage } from '../../common/workspace/message_pieces';
import type { Clock } from '../../common/workspace/socket';
import { applyPatch, decodePatch, encodePatch, type Image, type Patch } from './patch';

export const PALETTE = ['#ff6b6b', '#4dabf7', '#51cf66', '#fcc419', '#cc5de8', '#ff922b', '#20c997', '#f06595'];
export const WRONG_ROOM = 'La ID de sala no coincide';
export const INCOMPLETE_BOARD = 'La pizarra llegó incompleta';
export const HOST_SILENT = 'El Host dejó de responder.';
export const HOST_LOST = 'Se perdió la conexión con el Host.';
export const HOST_CLOSED_BOARD = 'El Host cerró la pizarra.';

const PING_EVERY = 3_000;
const GUEST_SILENT = 15_000;
const HOST_SILENT_MS = 12_000;
const FREEZE_EVERY = 250;
const FREEZE_GAP = 1_500;

/** A text transport: a WebRTC data channel, or a fake one in tests. */
export interface RawChannel {
  send(text: string): void;
  close(): void;
  onmessage: ((text: string) => void) | null;
  onclose: (() => void) | null;
}

export interface BoardInfo {
  name: string;
  w: number;
  h: number;
  bg: string;
}

export interface BoardMember {
  id: string;
  name: string;
  color: string;
  host?: boolean;
}

type Msg = Record<string, unknown>;

const base36 = (n: number, random: () => number) => Array.from({ length: n }, () => Math.floor(random() * 36).toString(36)).join('');

/** Sends JSON messages in order, long ones in pieces, and joins what arrives. */
export class JsonChannel {
  private joiner = new PieceJoiner();
  onmessage: ((m: Msg) => void) | null = null;
  onclose: (() => void) | null = null;
  closed = false;

  constructor(readonly raw: RawChannel, private readonly random: () => number = Math.random) {
    raw.onmessage = (text) => {
      const m = this.joiner.receive(text);
      if (m && typeof m === 'object' && !Array.isArray(m)) this.onmessage?.(m as Msg);
    };
    raw.onclose = () => {
      if (this.closed) return;
      this.closed = true;
      this.onclose?.();
    };
  }

  send(m: Msg): void {
    if (this.closed) return;
    try {
      for (const text of splitMessage(m, () => base36(6, this.random))) this.raw.send(text);
    } catch {
      // a send on a closed channel is dropped
    }
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    try {
      this.raw.close();
    } catch {
      // already closed
    }
  }
}

export interface HostDeps {
  clock: Clock;
  random: () => number;
  notice(text: string): void;
  /** The master image changed or the members did. */
  changed(): void;
  /** Someone's pointer moved (null: off the board or gone). */
  pointer?(id: string, x: unknown, y: unknown): void;
}

interface Peer {
  channel: JsonChannel;
  member: BoardMember | null;
  lastRx: number;
  ready?: (member: BoardMember) => void;
}

export class BoardHost {
  seq = 0;
  readonly me: BoardMember;
  readonly members: BoardMember[];
  private peers = new Set<Peer>();
  private guestCount = 0;
  private ownCount = 0;
  private sweeper: unknown;

  constructor(readonly roomId: string, readonly board: BoardInfo, readonly master: Image, hostName: string, private readonly deps: HostDeps) {
    this.me = { id: 'h' + base36(5, deps.random), name: hostName, color: PALETTE[0], host: true };
    this.members = [this.me];
    this.sweeper = deps.clock.setInterval(() => this.sweep(), PING_EVERY);
  }

  /** A data channel to a guest opened; `ready` runs once the guest is let in. */
  addGuest(raw: RawChannel, ready?: (member: BoardMember) => void): void {
    const peer: Peer = { channel: new JsonChannel(raw, this.deps.random), member: null, lastRx: this.deps.clock.now(), ready };
    this.peers.add(peer);
    peer.channel.onmessage = (m) => {
      peer.lastRx = this.deps.clock.now();
      try {
        this.onMessage(peer, m);
      } catch {
        // one bad message never ends the board
      }
    };
    peer.channel.onclose = () => this.drop(peer, 'se desconectó');
  }

  private onMessage(peer: Peer, m: Msg): void {
    if (m.t === 'hello') return this.onHello(peer, m);
    if (!peer.member) return;
    switch (m.t) {
      case 'px': {
        const p = decodePatch(m as Parameters<typeof decodePatch>[0], this.board);
        if (p) this.publish(p, peer.member.id, String(m.id ?? ''), m.d as string);
        return;
      }
      case 'cur':
        this.deps.pointer?.(peer.member.id, m.x, m.y);
        return this.broadcast({ t: 'cur', id: peer.member.id, x: m.x ?? null, y: m.y ?? null }, peer);
      case 'ping':
        return peer.channel.send({ t: 'pong', ts: m.ts ?? null });
      case 'bye':
        return this.drop(peer, 'salió de la pizarra');
    }
  }

  private onHello(peer: Peer, m: Msg): void {
    if (peer.member) return;
    const digits = typeof m.key === 'string' ? m.key.replace(/\D+/g, '') : '';
    if (m.app !== 'wb' || digits !== this.roomId) {
      peer.channel.send({ t: 'deny', reason: WRONG_ROOM });
      this.peers.delete(peer);
      this.deps.clock.setTimeout(() => peer.channel.close(), 400);
      return;
    }
    this.guestCount += 1;
    const name = (typeof m.name === 'string' ? m.name.trim().slice(0, 30) : '') || 'Invitado';
    const member: BoardMember = { id: `g${this.guestCount}${base36(3, this.deps.random)}`, name, color: PALETTE[this.members.length % 8] };
    this.members.push(member);
    peer.member = member;
    peer.channel.send({
      t: 'welcome', v: 1, you: member, room: this.roomId, board: { ...this.board }, seq: this.seq,
      snap: toBase64Url(deflateRaw(new Uint8Array(this.master.data.buffer, this.master.data.byteOffset, this.master.data.byteLength))),
      members: this.members,
    });
    this.broadcast({ t: 'members', list: this.members });
    this.deps.notice(`${name} se unió a la pizarra`);
    peer.ready?.(member);
    this.deps.changed();
  }

  /** The Host's own patches are confirmed at once: what it sees is the master image. */
  visible(): Image {
    return this.master;
  }

  /** The Host's own pointer, for the guests. */
  pointer(x: number | null, y: number | null): void {
    this.broadcast({ t: 'cur', id: this.me.id, x, y });
  }

  /** Guests let in so far. */
  get guests(): number {
    return this.members.length - 1;
  }

  /** The Host's own edit. */
  draw(p: Patch): void {
    this.ownCount += 1;
    this.publish(p, this.me.id, `${this.me.id}.${this.ownCount}`, encodePatch(p));
  }

  private publish(p: Patch, by: string, id: string, d: string): void {
    this.seq += 1;
    applyPatch(this.master, p);
    this.broadcast({ t: 'px', seq: this.seq, by, id, x: p.x, y: p.y, w: p.w, h: p.h, d });
    this.deps.changed();
  }

  private broadcast(m: Msg, except?: Peer): void {
    for (const peer of this.peers) if (peer.member && peer !== except) peer.channel.send(m);
  }

  private drop(peer: Peer, why: string): void {
    if (!this.peers.delete(peer)) return;
    peer.channel.close();
    if (!peer.member) return;
    const i = this.members.indexOf(peer.member);
    if (i >= 0) this.members.splice(i, 1);
    this.deps.notice(`${peer.member.name} ${why}`);
    this.deps.pointer?.(peer.member.id, null, null);
    this.broadcast({ t: 'members', list: this.members });
    this.deps.changed();
  }

  private sweep(): void {
    const now = this.deps.clock.now();
    for (const peer of [...this.peers]) if (peer.member && now - peer.lastRx > GUEST_SILENT) this.drop(peer, 'se desconectó');
  }

  /** "Cerrar sala": everybody gets "bye", the channels close 300 ms later. */
  close(): void {
    this.deps.clock.clearInterval(this.sweeper);
    this.broadcast({ t: 'bye' });
    const peers = [...this.peers];
    this.peers.clear();
    this.deps.clock.setTimeout(() => peers.forEach((p) => p.channel.close()), 300);
  }
}

export interface GuestDeps {
  clock: Clock;
  random: () => number;
  /** The Host let us in: the board and its image. */
  welcomed(board: BoardInfo, image: Image): void;
  changed(): void;
  /** The board ended for this guest, with the reason. */
  ended(reason: string): void;
  pointer?(id: string, x: unknown, y: unknown): void;
}

export class BoardGuest {
  you: BoardMember | null = null;
  board: BoardInfo | null = null;
  master: Image | null = null;
  members: BoardMember[] = [];
  seq = 0;
  pending: Array<{ id: string; patch: Patch }> = [];
  ended = '';
  private channel: JsonChannel;
  private count = 0;
  private lastRx: number;
  private timer: unknown = null;
  private freezeTimer: unknown = null;
  private lastFreezeCheck = 0;
  /** When the page last woke up (a sleeping phone freezes timers): silence counts from here too. */
  private wake = 0;

  constructor(raw: RawChannel, private readonly hello: { key: string; name: string }, private readonly deps: GuestDeps) {
    this.channel = new JsonChannel(raw, deps.random);
    this.lastRx = deps.clock.now();
    this.channel.onmessage = (m) => {
      this.lastRx = this.deps.clock.now();
      try {
        this.onMessage(m);
      } catch {
        // one bad message never ends the board
      }
    };
    this.channel.onclose = () => this.end(HOST_LOST);
  }

  /** The data channel opened: say hello. */
  opened(): void {
    this.channel.send({ t: 'hello', v: 1, app: 'wb', key: this.hello.key, name: this.hello.name });
  }

  private onMessage(m: Msg): void {
    switch (m.t) {
      case 'welcome':
        return this.onWelcome(m);
      case 'deny':
        return this.end(typeof m.reason === 'string' ? m.reason : WRONG_ROOM);
      case 'px': {
        if (!this.master || !this.board) return;
        const p = decodePatch(m as Parameters<typeof decodePatch>[0], this.board);
        if (!p) return;
        applyPatch(this.master, p);
        if (Number.isFinite(Number(m.seq))) this.seq = Number(m.seq);
        if (m.by === this.you?.id) this.pending = this.pending.filter((x) => x.id !== m.id);
        this.deps.changed();
        return;
      }
      case 'cur':
        if (typeof m.id === 'string') this.deps.pointer?.(m.id, m.x, m.y);
        return;
      case 'members':
        if (Array.isArray(m.list)) this.members = m.list as BoardMember[];
        this.deps.changed();
        return;
      case 'bye':
        return this.end(HOST_CLOSED_BOARD);
    }
  }

  private onWelcome(m: Msg): void {
    if (this.master) return;
    const board = m.board as BoardInfo | undefined;
    const w = Number(board?.w), h = Number(board?.h);
    if (!board || !Number.isInteger(w) || !Number.isInteger(h) || w < 1 || h < 1 || w > 4096 || h > 4096) return this.end(INCOMPLETE_BOARD);
    let data: Uint8Array;
    try {
      data = inflateRaw(fromBase64Url(String(m.snap ?? '')));
    } catch {
      return this.end(INCOMPLETE_BOARD);
    }
    if (data.length !== w * h * 4) return this.end(INCOMPLETE_BOARD);
    this.board = { name: String(board.name ?? 'Pizarra'), w, h, bg: String(board.bg ?? '') };
    this.master = { w, h, data: new Uint8ClampedArray(data.buffer, data.byteOffset, data.byteLength) };
    this.you = m.you as BoardMember;
    this.members = Array.isArray(m.members) ? (m.members as BoardMember[]) : [];
    this.seq = Number(m.seq) || 0;
    this.timer = this.deps.clock.setInterval(() => this.tick(), PING_EVERY);
    this.lastFreezeCheck = this.deps.clock.now();
    this.freezeTimer = this.deps.clock.setInterval(() => this.freezeCheck(), FREEZE_EVERY);
    this.deps.welcomed(this.board, this.master);
  }

  /** The page became visible again. */
  woke(): void {
    this.wake = this.deps.clock.now();
  }

  /** Timers that ran late by much mean the page was frozen (a phone asleep): that is a wake-up. */
  private freezeCheck(): void {
    const now = this.deps.clock.now();
    if (now - this.lastFreezeCheck > FREEZE_GAP) this.wake = now;
    this.lastFreezeCheck = now;
  }

  private tick(): void {
    this.freezeCheck();
    if (this.deps.clock.now() - Math.max(this.lastRx, this.wake) > HOST_SILENT_MS) return this.end(HOST_SILENT);
    this.channel.send({ t: 'ping', ts: this.deps.clock.now() });
  }

  /** An own edit: kept as unconfirmed until the Host numbers it. */
  draw(p: Patch): void {
    if (!this.you || this.ended) return;
    this.count += 1;
    const id = `${this.you.id}.${this.count}`;
    this.pending.push({ id, patch: p });
    this.channel.send({ t: 'px', id, x: p.x, y: p.y, w: p.w, h: p.h, d: encodePatch(p) });
    this.deps.changed();
  }

  pointer(x: number | null, y: number | null): void {
    this.channel.send({ t: 'cur', x, y });
  }

  /** What the user sees: the master image with the own unconfirmed patches on top. */
  visible(): Image | null {
    if (!this.master) return null;
    const img: Image = { w: this.master.w, h: this.master.h, data: new Uint8ClampedArray(this.master.data) };
    for (const p of this.pending) applyPatch(img, p.patch);
    return img;
  }

  /** The guest leaves: "bye", then the channel closes 200 ms later. */
  leave(): void {
    this.channel.send({ t: 'bye' });
    this.ended = 'left';
    this.deps.clock.clearInterval(this.timer);
    this.deps.clock.clearInterval(this.freezeTimer);
    this.deps.clock.setTimeout(() => this.channel.close(), 200);
  }

  private end(reason: string): void {
    if (this.ended) return;
    this.ended = reason;
    this.deps.clock.clearInterval(this.timer);
    this.deps.clock.clearInterval(this.freezeTimer);
    this.channel.close();
    this.deps.ended(reason);
  }
}

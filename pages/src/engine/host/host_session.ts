// The Engine's side of a live session: hosting on the relay under a 6-digit key (and directly,
// through hand-exchanged connection codes), the guests' handshake, the encrypted snapshot, access
// validation, permission-checked operations from guests passed on to the others, Stream Play,
// and the host's own changes sent every 600 ms. No DOM: the Workspace panel reads the public
// fields and calls the commands. Each guest is reached through a `GuestLink`, whichever way it
// came in.

import { newEventId, replacer, type Member, type Project } from '../doc';
import { hostFrame, isKeyInUse, kickFrame, parseFrame, rekeyFrame, toGuestFrame, withoutPrivateMembers, type Json, type JsonObject } from '../../common/workspace/frames';
import { hostAddressRules, normaliseRelayAddress } from '../../common/workspace/relay_address';
import { chunksOf, sealSnapshot } from '../../common/workspace/snapshot';
import { OPEN, type Clock, type SocketFactory, type SocketLike } from '../../common/workspace/socket';
import { DirectChannel, type ChannelLike } from '../../common/workspace/data_channel';
import { GUEST_TOO_SLOW, NOT_A_PEER_REQUEST, answerCode, readGuestOffer } from '../../common/workspace/direct_codes';
import { applyOperation, assetEntry, buildBaseline, buildBatch, findSprite, type Baseline, type Claim, type Op } from '../../common/workspace/sync';
import { HostPins } from './host_pins';
import { writeJournal } from './journal';
import { drawSessionKey, ensureGroup, ensureWorkspace, idBase, memberForGuest, roleName } from './members';
import { DOMAIN_NAMES, ROLES, can, currentMember, rolesOf } from './permissions';
import { reviewOperation } from './review';
import { directLink, relayLink, type DirectAnswer, type DirectAnswerer, type GuestLink, type RelayPort } from './guest_link';
import { StreamPlayHost } from './stream_play';

export const NOT_ACCEPTING = 'El Host no está aceptando conexiones';
export const WRONG_KEY = 'Clave de sesión incorrecta';
export const NEW_KEY_AFTER_GUESSES = 'Demasiados intentos con clave incorrecta: se generó una clave nueva';
export const HOST_REJECTED = 'El Host rechazó tu acceso';
export const GONE_REQUEST = 'Esa solicitud ya no está disponible';
export const BAD_ROLE = 'Elige un rol válido';

const HELLO_WAIT = 30_000;
const CHANGES_EVERY = 600;
const CONFLICT_MS = 6_000;
const WRONG_KEY_LIMIT = 10;
const IN_USE_RETRIES = 10;
const BUFFER_HIGH = 2_000_000;
const BUFFER_LOW = 500_000;
const DIRECT_OPEN_WAIT = 300_000;
export const NO_DIRECT = 'Este navegador no permite conexiones directas';

export interface HostDeps {
  socket: SocketFactory;
  clock: Clock;
  /** A 32-bit value from the operating system's random source. */
  random32(): number;
  doc(): Project | null;
  /** The member id saved for this project on this page (session storage), or null. */
  savedMember(pid: string): string | null;
  /** Guests' changes were applied: histories cleared, views redrawn, the project saved. */
  applied(): void;
  /** The project changed outside the editor's steps (members, journal): save it. */
  changed(): void;
  hostName(): string;
  pageProtocol: string;
  ver: string;
  build: string;
  notice(text: string): void;
  update(): void;
  /** Answers a direct guest's offer (the browser's WebRTC); absent where there is none. */
  direct?: DirectAnswerer;
}

export interface HostGuest {
  id: string;
  link: GuestLink;
  name: string;
  dev: string;
  ver: string;
  build: string;
  lat: number;
  hello: boolean;
  pending: boolean;
  member: Member | null;
  held: JsonObject[];
  snapshotKey: string;
  snapshot: Promise<void> | null;
  helloTimer: unknown;
}

const cut = (v: unknown, n: number) => (typeof v === 'string' ? v.slice(0, n) : '');

export class HostSession {
  hosting = false;
  key = '';
  wrongKeys = 0;
  status = '';
  connected = false;
  readonly guests = new Map<string, HostGuest>();
  readonly stream: StreamPlayHost;
  readonly pins: HostPins;

  private socket: SocketLike | null = null;
  private url = '';
  private generation = 0;
  private retries = 0;
  private inUse = 0;
  private grants = 0;
  private base: Baseline | null = null;
  private ticker: unknown = null;
  private retryTimer: unknown = null;
  private changedBy = new Map<string, { by: string; t: number }>();
  /** Direct connections whose guest has not pasted the answer yet. */
  private waitingDirect = new Set<DirectAnswer>();
  private readonly relay: RelayPort;

  constructor(private readonly deps: HostDeps) {
    const host = this;
    this.relay = {
      get connected() {
        return host.connected;
      },
      sendTo: (id, m) => this.sendFrame(toGuestFrame(id, m)),
      kick: (id) => this.sendFrame(kickFrame(id)),
      drain: () => this.drain(),
    };
    this.stream = new StreamPlayHost({
      send: (id, m) => this.sendTo(id, m),
      audience: () => this.validated.map((g) => g.id),
      hostName: () => this.deps.hostName(),
      update: () => this.deps.update(),
    });
    this.pins = new HostPins({
      clock: deps.clock,
      peers: () => this.validated,
      send: (id, m) => this.sendTo(id, m),
      me: () => {
        const doc = deps.doc();
        return { id: (doc && this.me(doc)?.id) || '', name: deps.hostName() };
      },
      update: () => deps.update(),
    });
  }

  get pending(): HostGuest[] {
    return [...this.guests.values()].filter((g) => g.hello && g.pending);
  }

  get validated(): HostGuest[] {
    return [...this.guests.values()].filter((g) => g.member);
  }

  private me(doc: Project): Member | undefined {
    return currentMember(doc, this.deps.savedMember(doc.pid));
  }

  /** "Abrir sesión": answers the refusal's sentence, or null when hosting started. */
  start(address: string): string | null {
    const doc = this.deps.doc();
    if (!doc) return 'Abre un proyecto primero';
    ensureWorkspace(doc, () => this.deps.random32());
    const me = this.me(doc);
    if (!can(doc, me, 'members:manage')) return 'Solo el Owner o un Administrator pueden abrir la sesión como Host';
    const url = normaliseRelayAddress(address, hostAddressRules(this.deps.pageProtocol));
    if (!url.ok) return url.error;
    const now = this.deps.clock.now();
    const { group, created } = ensureGroup(doc, () => this.deps.random32(), now);
    if (created) writeJournal(doc, me, { kind: 'members', domain: 'members', text: `creó el grupo de trabajo «${group.name}»` }, now);
    this.key = drawSessionKey(() => this.deps.random32());
    this.wrongKeys = 0;
    this.grants = 0;
    writeJournal(doc, me, { kind: 'session', domain: 'members', text: 'abrió la sesión en línea como Host' }, now);
    this.prepareEvents(doc);
    this.base = buildBaseline(doc, me?.id ?? '');
    this.hosting = true;
    this.url = url.url;
    this.retries = 0;
    this.deps.changed();
    this.connect();
    this.ticker = this.deps.clock.setInterval(() => this.sendOwnChanges(), CHANGES_EVERY);
    return url.url;
  }

  /** "Nueva clave": the relay learns it at once when connected. */
  newKey(): void {
    if (!this.hosting) return;
    this.key = drawSessionKey(() => this.deps.random32());
    this.wrongKeys = 0;
    if (this.connected) this.sendFrame(rekeyFrame(this.key));
    if (this.connected) this.status = `Relay conectado · sala ${this.key}`;
    this.deps.update();
  }

  stop(): void {
    if (!this.hosting) return;
    this.stream.stop();
    this.hosting = false;
    this.deps.clock.clearInterval(this.ticker);
    this.deps.clock.clearTimeout(this.retryTimer);
    for (const w of this.waitingDirect) w.close();
    this.waitingDirect.clear();
    for (const g of [...this.guests.values()]) {
      this.forget(g.id, false);
      if (g.link.kind === 'direct') this.closeSoon(g.link, { t: 'bye' });
    }
    if (this.connected) this.sendFrame({ t: 'bye' });
    this.closeSocket();
    this.pins.clear();
    this.key = '';
    this.status = '';
    this.deps.update();
  }

  // ---- relay connection ---------------------------------------------------------------------

  private connect(): void {
    const gen = ++this.generation;
    this.status = 'Conectando al relay…';
    this.connected = false;
    let socket: SocketLike;
    try {
      socket = this.deps.socket(this.url);
    } catch {
      this.scheduleReconnect();
      return;
    }
    this.socket = socket;
    const mine = () => gen === this.generation;
    socket.onopen = () => mine() && this.sendFrame(hostFrame(this.key));
    socket.onmessage = (ev) => mine() && this.onFrame(String(ev.data));
    socket.onclose = () => mine() && this.onRelayClosed();
    socket.onerror = () => undefined;
    this.deps.update();
  }

  private onRelayClosed(): void {
    this.connected = false;
    this.socket = null;
    if (!this.hosting) return;
    for (const g of [...this.guests.values()]) if (g.link.kind === 'relay') this.forget(g.id, false);
    this.broadcastPresence();
    this.scheduleReconnect();
  }

  private scheduleReconnect(): void {
    const delay = Math.min(15_000, 1_000 * 2 ** Math.min(this.retries, 4));
    this.retries += 1;
    this.status = 'Relay desconectado. Reintentando…';
    this.retryTimer = this.deps.clock.setTimeout(() => this.hosting && this.connect(), delay);
    this.deps.update();
  }

  private closeSocket(): void {
    this.generation += 1;
    const s = this.socket;
    this.socket = null;
    this.connected = false;
    if (s) {
      s.onopen = s.onmessage = s.onclose = s.onerror = null;
      try {
        s.close();
      } catch {
        // already closed
      }
    }
  }

  private onFrame(text: string): void {
    const f = parseFrame(text);
    if (!f) return;
    switch (f.t) {
      case 'hosted':
        this.connected = true;
        this.retries = 0;
        this.inUse = 0;
        this.status = `Relay conectado · sala ${this.key}`;
        this.deps.update();
        return;
      case 'err':
        return this.onRelayError(typeof f.reason === 'string' ? f.reason : '');
      case 'peer':
        if (typeof f.id !== 'string') return;
        if (f.ev === 'open') this.onPeerOpen(f.id);
        else this.forget(f.id, true);
        return;
      case 'd':
        if (typeof f.from === 'string' && f.d && typeof f.d === 'object' && !Array.isArray(f.d)) {
          try {
            this.onMessage(f.from, f.d as JsonObject);
          } catch {
            // One bad message never ends the session.
          }
        }
        return;
    }
  }

  private onRelayError(reason: string): void {
    if (this.connected) return; // a refused frame to a guest that just left
    if (isKeyInUse(reason) && this.inUse < IN_USE_RETRIES) {
      this.inUse += 1;
      this.status = 'El relay aún conserva la sala anterior; reintentando…';
      const gen = this.generation;
      this.deps.clock.setTimeout(() => gen === this.generation && this.hosting && this.sendFrame(hostFrame(this.key)), 1_000);
    } else {
      this.status = reason || 'El relay rechazó la sesión';
    }
    this.deps.update();
  }

  private sendFrame(frame: unknown): void {
    const s = this.socket;
    if (!s || s.readyState !== OPEN) return;
    try {
      s.send(JSON.stringify(frame));
    } catch {
      // a send on a closed socket is dropped
    }
  }

  private sendTo(id: string, m: JsonObject): void {
    const g = this.guests.get(id);
    if (g) g.link.send(withoutPrivateMembers(m) as JsonObject);
  }

  /** Sends a last message and closes the link 250 ms later (time for the message to leave). */
  private closeSoon(link: GuestLink, last: JsonObject): void {
    link.send(withoutPrivateMembers(last) as JsonObject);
    this.deps.clock.setTimeout(() => link.close(), 250);
  }

  // ---- direct connections -------------------------------------------------------------------

  /**
   * "Aceptar código": answers a guest's "VWC1." offer with the answer code to send back. The
   * guest must paste it within 5 minutes; its channel then goes through the same handshake as a
   * relay guest.
   */
  async acceptDirect(text: string): Promise<{ error: string } | { code: string }> {
    if (!this.hosting || !this.key) return { error: NOT_ACCEPTING };
    if (!this.deps.direct) return { error: NO_DIRECT };
    const offer = readGuestOffer(text);
    if (!offer.ok) return { error: offer.error };
    let answer: DirectAnswer;
    try {
      answer = await this.deps.direct(offer.sdp);
    } catch {
      return { error: NOT_A_PEER_REQUEST };
    }
    if (!this.hosting) {
      answer.close();
      return { error: NOT_ACCEPTING };
    }
    this.waitingDirect.add(answer);
    const timer = this.deps.clock.setTimeout(() => {
      if (!this.waitingDirect.delete(answer)) return;
      answer.close();
      this.deps.notice(GUEST_TOO_SLOW);
    }, DIRECT_OPEN_WAIT);
    answer.channel.then((raw) => {
      this.deps.clock.clearTimeout(timer);
      if (!this.waitingDirect.delete(answer) || !this.hosting) return raw.close();
      this.onDirectOpen(raw);
    }, () => this.waitingDirect.delete(answer));
    return { code: answerCode(answer.sdp) };
  }

  private onDirectOpen(raw: ChannelLike): void {
    const id = this.channelId();
    const wait = (ms: number) => new Promise<void>((r) => this.deps.clock.setTimeout(r, ms));
    const channel = new DirectChannel(raw, wait, () => this.channelId().slice(1));
    const g = this.addGuest(id, directLink(channel));
    channel.onMessage = (m) => {
      if (this.guests.get(id) !== g) return;
      try {
        this.onMessage(id, m);
      } catch {
        // One bad message never ends the session.
      }
    };
    channel.onClose = () => this.guests.get(id) === g && this.forget(id, true);
    this.deps.update();
  }

  /** "c" + 6 random base-36 characters, not in use. */
  private channelId(): string {
    for (;;) {
      let id = 'c';
      for (let i = 0; i < 6; i++) id += (this.deps.random32() % 36).toString(36);
      if (!this.guests.has(id)) return id;
    }
  }

  // ---- guests -------------------------------------------------------------------------------

  private onPeerOpen(id: string): void {
    this.addGuest(id, relayLink(id, this.relay));
  }

  private addGuest(id: string, link: GuestLink): HostGuest {
    const g: HostGuest = { id, link, name: '', dev: '', ver: '', build: '', lat: 0, hello: false, pending: false, member: null, held: [], snapshotKey: '', snapshot: null, helloTimer: null };
    g.helloTimer = this.deps.clock.setTimeout(() => {
      if (this.guests.get(id) === g && !g.hello) this.kick(id);
    }, HELLO_WAIT);
    this.guests.set(id, g);
    return g;
  }

  private onMessage(from: string, m: JsonObject): void {
    let g = this.guests.get(from);
    if (!g) {
      this.onPeerOpen(from);
      g = this.guests.get(from)!;
    }
    if (m.t === 'hello') return this.onHello(g, m);
    if (!g.hello) return;
    switch (m.t) {
      case 'ping':
        return this.sendTo(g.id, { t: 'pong', n: m.n ?? null, ts: m.ts ?? null });
      case 'lat':
        if (typeof m.ms === 'number' && Number.isFinite(m.ms)) g.lat = Math.max(0, Math.round(m.ms));
        this.deps.update();
        return;
      case 'op':
        if (g.member) this.onOperation(g, m);
        return;
      case 'pin':
        return this.pins.fromGuest(g, m);
      case 'stm':
        if (g.member) void this.stream.receive(g.id, m).catch(() => undefined);
        return;
    }
  }

  private onHello(g: HostGuest, m: JsonObject): void {
    if (g.hello) return;
    if (!this.hosting || !this.key) return this.deny(g.id, NOT_ACCEPTING);
    const digits = typeof m.key === 'string' ? m.key.replace(/\D+/g, '') : '';
    if (digits !== this.key) {
      this.wrongKeys += 1;
      if (this.wrongKeys >= WRONG_KEY_LIMIT) {
        this.newKey();
        this.deps.notice(NEW_KEY_AFTER_GUESSES);
      }
      return this.deny(g.id, WRONG_KEY);
    }
    this.deps.clock.clearTimeout(g.helloTimer);
    g.hello = true;
    g.dev = cut(m.dev, 20);
    g.ver = cut(m.ver, 20);
    g.build = cut(m.build, 20);
    g.name = cut(typeof m.name === 'string' ? m.name.trim() : '', 40) || 'Invitado';
    if (g.ver !== this.deps.ver || g.build !== this.deps.build) this.deps.notice(this.versionWarning(g, m));
    g.pending = true;
    this.sendTo(g.id, { t: 'ack' });
    g.snapshot = this.sendSnapshot(g);
    this.deps.update();
  }

  private versionWarning(g: HostGuest, m: JsonObject): string {
    const name = typeof m.name === 'string' && m.name ? m.name.slice(0, 30) : 'Un invitado';
    const product = g.dev === 'mobile' ? 'VORAN MOBILE' : 'VORAN ENGINE';
    const theirs = g.ver ? `v${g.ver} build ${g.build}` : 'de una versión anterior';
    return `⚠ ${name} usa ${product} ${theirs} y tú v${this.deps.ver} build ${this.deps.build}. Pídele la versión actual para evitar diferencias.`;
  }

  private deny(id: string, reason: string): void {
    const g = this.guests.get(id);
    if (!g) return;
    this.deps.clock.clearTimeout(g.helloTimer);
    this.guests.delete(id);
    this.closeSoon(g.link, { t: 'deny', reason });
    this.deps.update();
  }

  /** Every top-level event carries an id before the project leaves the host. */
  private prepareEvents(doc: Project): void {
    for (const s of doc.sheets) for (const e of s.events) if (typeof e.id !== 'string' || !e.id) e.id = newEventId(this.deps.clock.now());
  }

  private async sendSnapshot(g: HostGuest): Promise<void> {
    const doc = this.deps.doc();
    if (!doc) return;
    this.prepareEvents(doc);
    const copy = JSON.parse(JSON.stringify(doc, replacer)) as Record<string, unknown>;
    if (copy.ws && typeof copy.ws === 'object') (copy.ws as Record<string, unknown>).invites = [];
    delete copy.dviews;
    const sealed = await sealSnapshot(JSON.stringify(copy));
    if (this.guests.get(g.id) !== g) return;
    g.snapshotKey = sealed.key;
    g.held = [];
    const chunks = chunksOf(sealed.cipher);
    this.sendTo(g.id, { t: 'blob', iv: sealed.iv, size: sealed.cipher.length, n: chunks.length });
    for (let i = 0; i < chunks.length; i++) {
      if (this.guests.get(g.id) !== g || !g.link.open) return;
      this.sendTo(g.id, { t: 'chunk', i, d: chunks[i] });
      if ((i + 1) % 8 === 0) await g.link.drain();
    }
    this.sendTo(g.id, { t: 'blobEnd' });
  }

  /** Waits while 2,000,000 bytes or more are buffered, until they fall to 500,000. */
  private async drain(): Promise<void> {
    if ((this.socket?.bufferedAmount ?? 0) < BUFFER_HIGH) return;
    while (this.socket && this.socket.bufferedAmount > BUFFER_LOW) {
      await new Promise<void>((r) => this.deps.clock.setTimeout(r, 25));
    }
  }

  /** "Validar" with a role: answers the refusal's sentence, or null when the guest is in. */
  async validate(id: string, role: string): Promise<string | null> {
    const doc = this.deps.doc();
    if (!doc) return GONE_REQUEST;
    const me = this.me(doc);
    if (!can(doc, me, 'members:manage')) return 'Solo el Owner o un Administrator pueden validar accesos';
    const g = this.guests.get(id);
    if (!g || !g.pending) return GONE_REQUEST;
    if (g.dev === 'mobile') role = 'designer';
    if (!(role in ROLES) || role === 'owner' || (role === 'admin' && !can(doc, me, 'members:admin'))) return BAD_ROLE;
    g.pending = false; // a second press while the snapshot finishes does nothing
    await g.snapshot;
    if (g.held.length) {
      g.snapshot = this.sendSnapshot(g);
      await g.snapshot;
    }
    if (this.guests.get(id) !== g) return GONE_REQUEST;
    const connected = new Set(this.validated.map((x) => x.member!.id));
    const { member, reused } = memberForGuest(doc, g.name, role, connected, () => this.deps.random32());
    const now = this.deps.clock.now();
    if (reused) writeJournal(doc, me, { kind: 'members', domain: 'members', text: `«${member.name}» volvió a conectarse como ${roleName(role)}` }, now);
    g.member = member;
    this.grants += 1;
    const group = doc.ws?.group as { id?: string; name?: string } | undefined;
    this.sendTo(g.id, {
      t: 'grant', key: g.snapshotKey,
      member: { id: member.id, name: member.name, roles: rolesOf(member), grant: [], deny: [] },
      group: { id: group?.id ?? '', name: group?.name ?? '' },
      project: { name: doc.name, pid: doc.pid },
      host: { name: this.deps.hostName() },
      base: idBase(doc.next, this.grants),
    });
    for (const m of g.held.splice(0)) this.sendTo(g.id, m);
    const members = JSON.parse(JSON.stringify(doc.ws?.members ?? [])) as Json;
    this.sendTo(g.id, { t: 'op', k: 'members', list: members });
    if (g.link.kind === 'direct') this.stream.invite(g.id);
    this.pins.catchUp(g);
    writeJournal(doc, me, { kind: 'members', domain: 'members', text: `dio acceso a «${member.name}» como ${roleName(role)}` }, now);
    this.broadcastPresence();
    this.deps.changed();
    this.deps.update();
    return null;
  }

  reject(id: string): void {
    const g = this.guests.get(id);
    if (!g || !g.pending) return;
    this.deny(id, HOST_REJECTED);
  }

  kick(id: string): void {
    const g = this.guests.get(id);
    if (g) g.link.close();
    else this.sendFrame(kickFrame(id));
    this.forget(id, true);
  }

  /** A guest that left: its reservations go, the journal notes it, the others learn it. */
  private forget(id: string, announce: boolean): void {
    const g = this.guests.get(id);
    if (!g) return;
    this.deps.clock.clearTimeout(g.helloTimer);
    this.guests.delete(id);
    this.stream.drop(id);
    const doc = this.deps.doc();
    if (g.member && doc) {
      if (Array.isArray(doc.claims)) {
        const before = (doc.claims as Claim[]).length;
        doc.claims = (doc.claims as Claim[]).filter((c) => c?.by !== g.member!.id);
        if ((doc.claims as Claim[]).length !== before) this.broadcast({ t: 'op', k: 'claims', all: doc.claims as unknown as Json });
      }
      writeJournal(doc, g.member, { kind: 'session', domain: 'members', text: `${g.member.name} se desconectó` }, this.deps.clock.now());
      this.deps.changed();
    }
    if (announce) this.broadcastPresence();
    this.deps.update();
  }

  /** Members or roles changed in the panel: the guests' presence lists follow at once. */
  membersChanged(): void {
    if (this.hosting) this.broadcastPresence();
    this.deps.update();
  }

  private broadcastPresence(): void {
    const list = this.validated.map((g) => ({ id: g.member!.id, name: g.member!.name, roles: rolesOf(g.member), lat: g.lat }));
    this.broadcast({ t: 'presence', list, host: { name: this.deps.hostName() } });
  }

  /** To every validated guest but `except`; pending guests keep it for after their grant. */
  private broadcast(m: JsonObject, except?: string): void {
    for (const g of this.guests.values()) {
      if (g.id === except) continue;
      if (g.member) this.sendTo(g.id, m);
      else if (g.hello && m.t === 'op') g.held.push(m);
    }
  }

  // ---- operations ---------------------------------------------------------------------------

  private onOperation(g: HostGuest, op: JsonObject): void {
    const doc = this.deps.doc();
    if (!doc || !g.member) return;
    const now = this.deps.clock.now();
    const member = g.member;
    const recent = (key: string) => {
      const c = this.changedBy.get(key);
      return !!c && c.by !== member.id && now - c.t < CONFLICT_MS;
    };
    const review = reviewOperation({ doc, member, now }, op, recent);
    for (const r of review.replies) this.sendTo(g.id, r);
    const accept = review.accept;
    if (!accept) return;
    if (accept.k === 'claims') return this.onClaims(g, accept);
    if (accept.k === 'anim' && !findSprite(doc, Number(accept.o))) return;
    applyOperation(doc, accept, this.base, '');
    if (accept.k === 'ents') {
      for (const e of accept.up as JsonObject[]) this.changedBy.set(e.key as string, { by: member.id, t: now });
      for (const k of accept.del as string[]) this.changedBy.set(k, { by: member.id, t: now });
    }
    for (const d of review.domains) writeJournal(doc, member, { kind: 'edit', domain: d, text: `modificó «${DOMAIN_NAMES[d]}»` }, now);
    if (accept.k === 'anim') {
      const anim = findSprite(doc, Number(accept.o))?.anims?.find((a) => a.id === Number(accept.a));
      const am = anim ? assetEntry(doc, anim) : null;
      if (am) this.sendTo(g.id, { t: 'op', k: 'am', am });
    }
    if (accept.k === 'reqs') this.broadcast(accept);
    else this.broadcast(accept, g.id);
    this.deps.applied();
    this.deps.update();
  }

  private onClaims(g: HostGuest, op: JsonObject): void {
    const doc = this.deps.doc();
    if (!doc || !g.member) return;
    const mine = (Array.isArray(op.mine) ? op.mine : []).filter((c): c is JsonObject => !!c && typeof c === 'object');
    const others = (Array.isArray(doc.claims) ? (doc.claims as Claim[]) : []).filter((c) => c && c.by !== g.member!.id);
    const stamped = mine.map((c) => ({ ...c, by: g.member!.id, name: g.member!.name, t: typeof c.t === 'number' ? c.t : this.deps.clock.now() })) as Claim[];
    doc.claims = [...others, ...stamped];
    this.broadcast({ t: 'op', k: 'claims', all: doc.claims as unknown as Json });
  }

  /** The host's own changes since the last batch, to every validated guest. */
  sendOwnChanges(): void {
    const doc = this.deps.doc();
    if (!doc || !this.base || !this.hosting) return;
    const ops: Op[] = buildBatch(doc, this.base, { me: this.me(doc)?.id ?? '', members: true });
    for (const op of ops) this.broadcast(op.k === 'claims' ? { t: 'op', k: 'claims', all: (doc.claims ?? []) as Json } : op);
  }
}

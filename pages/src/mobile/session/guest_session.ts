// The Mobile side of a live session with an Engine host: joining by session key through the
// relay, the encrypted download, the grant, operations both ways, presence, pings, pins and the
// lost-connection rules. No DOM: the Sync screen reads the public fields and calls the commands;
// sockets, timers and the project's opening are injected.

import type { Project } from '../../engine/doc/index';
import { fromBase64Url } from '../../common/workspace/codec';
import { joinFrame, parseFrame, sixDigits, toHostFrame, withoutPrivateMembers, type Json, type JsonObject } from '../../common/workspace/frames';
import { GUEST_ADDRESS, normaliseRelayAddress } from '../../common/workspace/relay_address';
import { openSnapshot } from '../../common/workspace/snapshot';
import { OPEN, type Clock, type SocketFactory, type SocketLike } from '../../common/workspace/socket';
import { applyOperation, buildBaseline, buildBatch, type Applied, type Baseline } from '../../common/workspace/sync';
import { PinBoard, type Pin } from './pins';
import { ReconnectOverlay } from './reconnect';

export type Phase = 'idle' | 'connecting' | 'hello' | 'loading' | 'waiting' | 'opening' | 'open' | 'denied' | 'error' | 'closed' | 'ended';

export const KEY_REQUIRED = 'Escribe la clave de sesión de 6 dígitos que muestra la PC del Host';
export const NO_SERVER = 'No se pudo conectar con el servidor. Revisa tu internet y la dirección del servidor.';
export const SERVER_CLOSED = 'El servidor cerró la conexión';
export const SERVER_SILENT = 'El servidor no respondió en 15 s. Revisa tu internet y que el Host tenga la sesión abierta.';
export const HOST_CLOSED = 'El Host cerró la sesión';
export const HOST_GONE = 'El Host cerró la sesión en línea o se perdió la conexión.';
export const NO_RECONNECT = 'No se pudo reconectar con el Host en 1 minuto (5 intentos).';
export const PIN_OFFLINE = 'Sin conexión con el Host: no se pudo enviar';
export const OPEN_FAILED = 'No se pudo abrir el proyecto';

const JOIN_TIMEOUT = 15_000;
const PING_EVERY = 4_000;
const BATCH_EVERY = 800;
const WATCH_EVERY = 300;
const FREEZE_EVERY = 250;
const SILENT_DOWN = 10_000;
const OVERLAY_TOTAL = 60_000;
const ATTEMPT_EVERY = 12_000;
const ATTEMPTS = 5;
const BUFFER_HIGH = 2_000_000;

const ROLE_NAMES: Record<string, string> = { owner: 'Owner', admin: 'Administrator', programmer: 'Programmer', designer: 'Designer', audio: 'Audio Designer' };

export interface Grant {
  key: string;
  base: number;
  host: { name?: string };
  project: { name?: string; pid?: string };
  member: { id: string; name: string; roles: string[]; grant?: string[]; deny?: string[] };
  group?: { id: string; name: string };
}

export interface PresenceEntry {
  id: string;
  name: string;
  roles?: string[];
  lat?: number;
}

export interface GuestDeps {
  socket: SocketFactory;
  clock: Clock;
  /** The page's high-resolution clock (ping time stamps). */
  hires(): number;
  ver: string;
  build: string;
  /** Parses, normalises and prepares a project text (the page's rules); throws with a reason. */
  prepare(json: string): Project;
  /** Asset registry upkeep before a baseline or a batch. */
  upkeep(doc: Project): void;
  /** The Host's project is ready: show its workspace. */
  opened(doc: Project): void;
  /** Operations changed the open project. */
  applied(result: Applied): void;
  /** The current local project is saved before the Host's replaces it. */
  saveLocal(): Promise<void>;
  notice(text: string): void;
  /** Something the Sync screen shows changed. */
  update(): void;
  /** Whether the page is visible (silence counts only then). */
  visible(): boolean;
  /** The error translator: the sentence for a failure with its context. */
  translate(err: unknown, context: string): string;
  /** A Stream Play message from the Host. */
  stream?(m: JsonObject): void;
}

interface Download {
  iv: string;
  size: number;
  n: number;
  chunks: Uint8Array[];
  got: number;
  cipher: Uint8Array | null;
}

export class GuestSession {
  phase: Phase = 'idle';
  status = '';
  progress = 0;
  key = '';
  name = '';
  hostName = 'Host';
  projectName = '';
  presence: PresenceEntry[] = [];
  latency = 0;
  sent = 0;
  received = 0;
  grant: Grant | null = null;
  doc: Project | null = null;
  /** The reconnect overlay: five tries over a minute. */
  readonly overlay: ReconnectOverlay;
  /** The end view's reason, once the session ended. */
  endReason = '';
  readonly pins: PinBoard;

  private socket: SocketLike | null = null;
  private generation = 0;
  private blob: Download | null = null;
  private queued: JsonObject[] = [];
  private base: Baseline | null = null;
  private opening = false;
  private lastRx = 0;
  private wake = 0;
  private lastFreezeCheck = 0;
  private pingN = 0;
  private outbox: string[] = [];
  private pumping = false;
  private timers: unknown[] = [];
  private joinTimer: unknown = null;
  private lastAttemptAt = 0;

  constructor(private readonly deps: GuestDeps) {
    this.pins = new PinBoard(deps.clock);
    this.overlay = new ReconnectOverlay(deps.clock, ATTEMPTS);
  }

  /** When the reconnect overlay appeared; null while connected. */
  get overlaySince(): number | null {
    return this.overlay.since;
  }

  get open(): boolean {
    return this.phase === 'open';
  }

  /** Starts a join; answers the sentence of a refusal before anything is opened. */
  join(keyText: string, name: string, address: string): string | null {
    const key = sixDigits(keyText);
    if (!key) return KEY_REQUIRED;
    const url = normaliseRelayAddress(address, GUEST_ADDRESS);
    if (!url.ok) return url.error;
    this.begin(key, name, () => this.deps.socket(url.url));
    return url.url;
  }

  /**
   * Joins over a direct connection already open (the host pasted this device's code and sent
   * back its answer): the same handshake as through the relay, `socket` standing in for it.
   */
  joinDirect(keyText: string, name: string, socket: () => SocketLike): string | null {
    const key = sixDigits(keyText);
    if (!key) return KEY_REQUIRED;
    this.begin(key, name, socket);
    return null;
  }

  private begin(key: string, name: string, open: () => SocketLike): void {
    this.closeSilently();
    const gen = ++this.generation;
    Object.assign(this, {
      phase: 'connecting', status: 'Conectando con el servidor…', progress: 0, key, name,
      hostName: 'Host', projectName: '', presence: [], latency: 0, sent: 0, received: 0, grant: null, doc: null,
      endReason: '',
    });
    this.overlay.hide();
    this.blob = null;
    this.queued = [];
    this.base = null;
    this.opening = false;
    this.pins.clear();
    let socket: SocketLike;
    try {
      socket = open();
    } catch {
      this.fail(NO_SERVER);
      return;
    }
    this.socket = socket;
    const mine = () => gen === this.generation;
    socket.onopen = () => mine() && this.sendRaw(JSON.stringify(joinFrame(key)));
    socket.onmessage = (ev) => mine() && this.onFrame(String(ev.data));
    socket.onerror = () => mine() && this.onSocketDown(NO_SERVER);
    socket.onclose = () => mine() && this.onSocketDown(SERVER_CLOSED);
    this.joinTimer = this.deps.clock.setTimeout(() => mine() && this.phase === 'connecting' && this.fail(SERVER_SILENT), JOIN_TIMEOUT);
    this.deps.update();
  }

  /** "Desconectar": leaves the Host for good. */
  leave(): void {
    if (this.socket?.readyState === OPEN) this.sendRaw(JSON.stringify({ t: 'bye' }));
    this.closeSilently();
    this.phase = 'idle';
    this.status = '';
    this.deps.update();
  }

  /** The user's changes, every 800 ms while the project is open and the connection is up. */
  sendChanges(): void {
    const doc = this.doc;
    if (!doc || !this.base || this.phase !== 'open' || this.overlay.shown || this.socket?.readyState !== OPEN) return;
    this.deps.upkeep(doc);
    const ops = buildBatch(doc, this.base, { me: this.grant?.member.id ?? '' });
    for (const op of ops) this.sent += this.sendMessage(op);
    if (ops.length && doc.journal) doc.journal.synced = doc.journal.seq;
  }

  sendPin(pin: Pin): string | null {
    if (this.phase !== 'open' || this.socket?.readyState !== OPEN) return PIN_OFFLINE;
    this.sendMessage({ t: 'pin', a: 'add', pin: pin as unknown as Json });
    this.pins.receive({ ...pin, by: this.grant?.member.id ?? '', name: this.name, t: this.deps.clock.now(), age: 0 }, this.grant?.member.id ?? '', true);
    return null;
  }

  /** A Stream Play message to the Host ("join", "leave", "answer"); false when offline. */
  sendStream(m: JsonObject): boolean {
    if (this.phase !== 'open' || this.socket?.readyState !== OPEN) return false;
    this.sendMessage({ ...m, t: 'stm' });
    return true;
  }

  removePin(id: string): void {
    if (this.phase === 'open') this.sendMessage({ t: 'pin', a: 'del', id });
    this.pins.remove(id);
  }

  // ---- frames -----------------------------------------------------------------------------

  private onFrame(text: string): void {
    const frame = parseFrame(text);
    if (!frame) return;
    this.lastRx = this.deps.clock.now();
    if (this.overlay.shown && this.phase === 'open') this.recovered();
    if (frame.t === 'joined') return this.onJoined();
    if (frame.t === 'err') return this.fail(typeof frame.reason === 'string' && frame.reason ? frame.reason : NO_SERVER);
    if (frame.t === 'bye') return this.end(HOST_CLOSED);
    if (frame.t === 'd' && frame.d && typeof frame.d === 'object' && !Array.isArray(frame.d)) {
      try {
        this.onMessage(frame.d as JsonObject);
      } catch {
        // One bad message never ends the session.
      }
    }
  }

  private onJoined(): void {
    if (this.phase !== 'connecting') return;
    this.deps.clock.clearTimeout(this.joinTimer);
    this.phase = 'hello';
    this.status = 'Conectado. Enviando la clave de sesión…';
    this.sendMessage({ t: 'hello', v: 2, key: this.key, name: this.name, dev: 'mobile', ver: this.deps.ver, build: this.deps.build });
    this.deps.update();
  }

  private onMessage(m: JsonObject): void {
    switch (m.t) {
      case 'ack':
        if (this.phase === 'hello') {
          this.phase = 'loading';
          this.status = 'Descargando el proyecto del Host…';
          this.deps.update();
        }
        return;
      case 'blob':
        return this.onBlob(m);
      case 'chunk':
        return this.onChunk(m);
      case 'blobEnd':
        return this.onBlobEnd();
      case 'grant':
        return this.onGrant(m);
      case 'deny':
        this.phase = 'denied';
        this.status = `El Host rechazó la conexión: ${typeof m.reason === 'string' ? m.reason : ''}`;
        // The answer is final: the relay's goodbye that follows must not replace the reason.
        this.closeSocket();
        this.deps.update();
        return;
      case 'pong': {
        const ts = Number(m.ts);
        if (!Number.isFinite(ts)) return;
        this.latency = Math.max(0, Math.round(this.deps.hires() - ts));
        this.sendMessage({ t: 'lat', ms: this.latency });
        this.deps.update();
        return;
      }
      case 'presence':
        this.presence = (Array.isArray(m.list) ? m.list : []).filter((p): p is JsonObject => !!p && typeof p === 'object') as unknown as PresenceEntry[];
        if (m.host && typeof m.host === 'object' && typeof (m.host as JsonObject).name === 'string') this.hostName = (m.host as JsonObject).name as string;
        this.deps.update();
        return;
      case 'op':
        if (this.phase === 'open' && this.doc) this.applyNow(m);
        else this.queued.push(m);
        return;
      case 'pin':
        return this.onPin(m);
      case 'stm':
        try {
          this.deps.stream?.(m);
        } catch (err) {
          console.warn('Stream Play', err);
        }
        return;
    }
  }

  private onBlob(m: JsonObject): void {
    const n = Number(m.n);
    if (typeof m.iv !== 'string' || !Number.isInteger(n) || n < 0) return;
    this.blob = { iv: m.iv, size: Number(m.size) || 0, n, chunks: new Array(n), got: 0, cipher: null };
    this.progress = 0;
  }

  private onChunk(m: JsonObject): void {
    const b = this.blob;
    const i = Number(m.i);
    if (!b || b.cipher || !Number.isInteger(i) || i < 0 || i >= b.n || typeof m.d !== 'string' || b.chunks[i]) return;
    b.chunks[i] = fromBase64Url(m.d);
    b.got += 1;
    this.progress = b.n ? Math.round((b.got / b.n) * 100) : 100;
    if (b.got % 4 === 0 || b.got === b.n) this.deps.update();
  }

  private onBlobEnd(): void {
    const b = this.blob;
    if (!b || b.cipher) return;
    if (b.got !== b.n) {
      this.fail(this.deps.translate(new Error('La descarga llegó incompleta'), OPEN_FAILED));
      return;
    }
    const total = b.chunks.reduce((s, c) => s + c.length, 0);
    const cipher = new Uint8Array(total);
    let at = 0;
    for (const c of b.chunks) {
      cipher.set(c, at);
      at += c.length;
    }
    b.cipher = cipher;
    b.chunks = [];
    this.progress = 100;
    if (this.grant) {
      void this.openProject();
      return;
    }
    this.phase = 'waiting';
    this.status = 'Proyecto descargado. Esperando a que el Host valide tu acceso…';
    this.deps.update();
  }

  private onGrant(m: JsonObject): void {
    if (this.grant || typeof m.key !== 'string') return;
    const member = (m.member && typeof m.member === 'object' ? m.member : {}) as JsonObject;
    this.grant = {
      key: m.key,
      base: Number(m.base) || 0,
      host: (m.host && typeof m.host === 'object' ? m.host : {}) as Grant['host'],
      project: (m.project && typeof m.project === 'object' ? m.project : {}) as Grant['project'],
      member: {
        id: String(member.id ?? ''),
        name: String(member.name ?? this.name),
        roles: Array.isArray(member.roles) ? member.roles.filter((r): r is string => typeof r === 'string') : [],
        grant: Array.isArray(member.grant) ? (member.grant as string[]) : [],
        deny: Array.isArray(member.deny) ? (member.deny as string[]) : [],
      },
      group: m.group as Grant['group'],
    };
    if (typeof this.grant.host.name === 'string' && this.grant.host.name) this.hostName = this.grant.host.name;
    if (typeof this.grant.project.name === 'string') this.projectName = this.grant.project.name;
    if (this.blob?.cipher) {
      void this.openProject();
      return;
    }
    this.status = 'Acceso validado. Terminando la descarga…';
    this.deps.update();
  }

  private async openProject(): Promise<void> {
    if (this.opening || !this.grant || !this.blob?.cipher) return;
    this.opening = true;
    const gen = this.generation;
    const grant = this.grant;
    try {
      await this.deps.saveLocal();
      this.phase = 'opening';
      this.status = 'Abriendo el proyecto…';
      this.deps.update();
      const json = await openSnapshot(this.blob.cipher, this.blob.iv, grant.key);
      if (gen !== this.generation) return;
      const raw = JSON.parse(json) as Record<string, unknown>;
      raw.next = Math.max(Number(raw.next) || 0, grant.base);
      if (grant.project.name) raw.name = grant.project.name;
      const ws = raw.ws && typeof raw.ws === 'object' ? (raw.ws as { members?: unknown[] }) : null;
      if (ws && Array.isArray(ws.members)) {
        const member = { ...grant.member, role: grant.member.roles[0] ?? 'designer' };
        const i = ws.members.findIndex((x) => !!x && typeof x === 'object' && (x as { id?: unknown }).id === grant.member.id);
        if (i >= 0) ws.members[i] = member;
        else ws.members.push(member);
      }
      const doc = this.deps.prepare(JSON.stringify(raw));
      (doc as Record<string, unknown>).hostPid = doc.pid;
      doc.dviews = { mobile: { me: grant.member } };
      this.deps.upkeep(doc);
      this.doc = doc;
      this.base = buildBaseline(doc, grant.member.id);
      this.blob = null;
      this.phase = 'open';
      this.status = 'Conectado';
      this.lastRx = this.deps.clock.now();
      this.startTimers();
      this.deps.opened(doc);
      for (const op of this.queued.splice(0)) this.applyNow(op);
      this.sendChanges();
      const roles = grant.member.roles.map((r) => ROLE_NAMES[r] ?? r).join(', ') || 'Designer';
      this.deps.notice(`Conectado como ${roles}`);
    } catch (err) {
      if (gen !== this.generation) return;
      this.fail(this.deps.translate(err, OPEN_FAILED));
    } finally {
      this.deps.update();
    }
  }

  private applyNow(op: JsonObject): void {
    if (!this.doc) return;
    const result = applyOperation(this.doc, op, this.base, this.grant?.member.id ?? '');
    this.received += 1;
    if (result.refused) this.deps.notice(`🔒 ${result.refused}`);
    this.deps.applied(result);
    this.deps.update();
  }

  private onPin(m: JsonObject): void {
    const me = this.grant?.member.id ?? '';
    if (m.a === 'add' && m.pin && typeof m.pin === 'object') this.pins.receive(m.pin as unknown as Pin, me, false);
    else if (m.a === 'del' && typeof m.id === 'string') this.pins.remove(m.id);
    this.deps.update();
  }

  // ---- sending ------------------------------------------------------------------------------

  /** Sends one session message; answers its size in characters. */
  private sendMessage(m: JsonObject): number {
    const text = JSON.stringify(toHostFrame(withoutPrivateMembers(m)));
    this.sendRaw(text);
    return text.length;
  }

  /** Sends in order, holding back while more than 2,000,000 bytes wait on the socket. */
  private sendRaw(text: string): void {
    this.outbox.push(text);
    this.pump();
  }

  private pump(): void {
    if (this.pumping) return;
    const s = this.socket;
    while (this.outbox.length && s?.readyState === OPEN) {
      if (s.bufferedAmount > BUFFER_HIGH) {
        this.pumping = true;
        this.deps.clock.setTimeout(() => {
          this.pumping = false;
          this.pump();
        }, 25);
        return;
      }
      try {
        s.send(this.outbox.shift()!);
      } catch {
        this.outbox = [];
      }
    }
  }

  // ---- liveness ------------------------------------------------------------------------------

  private startTimers(): void {
    const c = this.deps.clock;
    this.lastFreezeCheck = c.now();
    this.timers.push(
      c.setInterval(() => this.ping(), PING_EVERY),
      c.setInterval(() => this.sendChanges(), BATCH_EVERY),
      c.setInterval(() => this.watch(), WATCH_EVERY),
      c.setInterval(() => this.freezeCheck(), FREEZE_EVERY),
      c.setInterval(() => this.pins.sweep(), 1_000),
    );
  }

  private stopTimers(): void {
    for (const t of this.timers) this.deps.clock.clearInterval(t);
    this.timers = [];
    this.deps.clock.clearTimeout(this.joinTimer);
  }

  private ping(): void {
    this.pingN += 1;
    this.sendMessage({ t: 'ping', n: this.pingN, ts: this.deps.hires() });
  }

  /** A frozen page (phone asleep) or the page coming back marks a wake-up. */
  private freezeCheck(): void {
    const now = this.deps.clock.now();
    if (now - this.lastFreezeCheck > 1_500) this.wake = now;
    this.lastFreezeCheck = now;
  }

  /** The page became visible again: silence counts from now. */
  woke(): void {
    this.wake = this.deps.clock.now();
  }

  private watch(): void {
    if (this.phase !== 'open') return;
    const now = this.deps.clock.now();
    const closed = this.socket?.readyState !== OPEN;
    const age = now - Math.max(this.lastRx, this.wake);
    const down = closed || (this.deps.visible() && age > SILENT_DOWN);
    const overlay = this.overlay;
    if (!down) {
      if (overlay.shown) this.recovered();
      return;
    }
    if (!overlay.shown) {
      overlay.show(OVERLAY_TOTAL);
      this.lastAttemptAt = 0;
    }
    const shown = now - overlay.since!;
    if (closed && shown > 2_500) return this.end(HOST_GONE);
    if (shown >= OVERLAY_TOTAL) return this.end(NO_RECONNECT);
    if (overlay.attempt === 0 || now - this.lastAttemptAt >= ATTEMPT_EVERY) {
      overlay.attempt = Math.min(ATTEMPTS, overlay.attempt + 1);
      this.lastAttemptAt = now;
      if (!closed) this.ping();
    }
    this.deps.update();
  }

  /** "Intento {n} de 5 · quedan {s} s" while the overlay shows. */
  overlayText(): string {
    return this.overlay.text();
  }

  private recovered(): void {
    if (this.lastRx <= (this.overlay.since ?? 0)) return;
    this.overlay.hide();
    this.deps.notice('Conexión con el Host recuperada');
    this.deps.update();
  }

  private onSocketDown(reason: string): void {
    if (this.phase === 'open') {
      // The watch decides between a short blip and the end.
      this.watch();
      return;
    }
    if (this.phase === 'connecting') return this.fail(reason);
    if (['hello', 'loading', 'waiting', 'opening'].includes(this.phase)) {
      this.phase = 'closed';
      this.status = 'Se cerró la conexión.';
      this.stopTimers();
      this.deps.update();
    }
  }

  private fail(reason: string): void {
    if (this.phase === 'open') return this.end(reason);
    this.phase = 'error';
    this.status = reason;
    this.closeSocket();
    this.deps.update();
  }

  /** The session is over: the end view shows the reason. */
  private end(reason: string): void {
    if (this.phase !== 'open') {
      this.phase = 'closed';
      this.status = reason;
      this.closeSocket();
      this.deps.update();
      return;
    }
    this.phase = 'ended';
    this.endReason = reason;
    this.status = reason;
    this.overlay.hide();
    this.closeSocket();
    this.deps.update();
  }

  private closeSocket(): void {
    this.stopTimers();
    const s = this.socket;
    this.socket = null;
    this.outbox = [];
    this.pumping = false;
    if (s) {
      s.onopen = s.onmessage = s.onclose = s.onerror = null;
      try {
        s.close();
      } catch {
        // already closed
      }
    }
  }

  /** Drops the current connection without a word (a new join replaces it). */
  private closeSilently(): void {
    this.generation += 1;
    this.closeSocket();
  }
}

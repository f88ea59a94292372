// The Mobile side of a Workspace Room kept by the relay: entering by code or with the saved
// member token, the project download with its SHA-256 check, the numbered operation stream with
// catch-up, own operations with acknowledgements and refusals, pins, presence and the recovery
// rules. No DOM: sockets, timers, storage and the project's opening are injected.

import type { Project } from '../../engine/doc/index';
import { fromBase64Url, fromUtf8 } from '../../common/workspace/codec';
import {
  ephemeralFrame, leaveFrame, liveFrame, operationFrames, parseFrame, pingFrame, projectGetFrame, randomPieceId,
  roomEnterFrame, roomJoinFrame, sixDigits, type DeviceDescription, type JsonObject, type LivePresence, type RoomState,
} from '../../common/workspace/frames';
import { GUEST_ADDRESS, normaliseRelayAddress } from '../../common/workspace/relay_address';
import { OPEN, type Clock, type SocketFactory, type SocketLike } from '../../common/workspace/socket';
import { applyOperation, buildBaseline, buildBatch, type Applied, type Baseline } from '../../common/workspace/sync';
import { PinBoard, type Pin } from './pins';
import { ReconnectOverlay } from './reconnect';

export type RoomPhase = 'idle' | 'connecting' | 'waiting' | 'loading' | 'opening' | 'open' | 'error' | 'ended';

export const SAVED_ROOM_KEY = 'voran_mroom';
export const CODE_REQUIRED = 'Escribe el código de 6 dígitos que muestra el propietario de la sala';
export const NO_SAVED_ROOM = 'No hay una sala guardada en este teléfono';
export const ROOM_SILENT = 'El servidor no respondió en 15 s. Revisa tu internet.';
export const ROOM_NO_SERVER = 'No se pudo conectar con el servidor. Revisa tu internet.';
export const ROOM_SERVER_CLOSED = 'El servidor cerró la conexión';
export const ROOM_DAMAGED = 'El proyecto llegó dañado. Inténtalo de nuevo.';
export const ROOM_LOST = 'Se perdió la conexión con la sala';
export const ROOM_UNRECOVERABLE = 'Se perdió la conexión con la sala y no se pudo recuperar';
export const VIEW_ONLY = 'Tu rol en la sala no puede editar sprites ni menús desde Mobile.';

export const ROLE_LABELS: Record<string, string> = {
  owner: 'Propietario', admin: 'Administrador', programmer: 'Programmer', designer: 'Designer', audio: 'Audio', guest: 'Invitado',
};
const EDITING_ROLES = new Set(['owner', 'admin', 'programmer', 'designer']);

const ENTER_TIMEOUT = 15_000;
const PING_EVERY = 20_000;
const BATCH_EVERY = 800;
const MAX_TRIES = 8;
const MAX_RELOADS = 3;
const RELOAD_SPACING = 30_000;

export interface SavedRoom {
  room: string;
  member: string;
  token: string;
  name: string;
  rname: string;
}

export interface RoomDeps {
  socket: SocketFactory;
  clock: Clock;
  device: DeviceDescription;
  loadSaved(): SavedRoom | null;
  save(room: SavedRoom | null): void;
  sha256Hex(bytes: Uint8Array): Promise<string>;
  gunzip(bytes: Uint8Array): Uint8Array;
  prepare(json: string): Project;
  upkeep(doc: Project): void;
  opened(doc: Project): void;
  applied(result: Applied): void;
  saveLocal(): Promise<void>;
  notice(text: string): void;
  update(): void;
  translate(err: unknown, context: string): string;
  random?: () => number;
}

/** The operation system's family of the user agent, in the order the room expects. */
export function deviceOs(ua: string, maxTouchPoints: number): string {
  if (/android/i.test(ua)) return 'android';
  if (/iphone|ipod/i.test(ua)) return 'ios';
  if (/ipad/i.test(ua) || (/macintosh/i.test(ua) && maxTouchPoints > 1)) return 'ipados';
  if (/cros/i.test(ua)) return 'chromeos';
  if (/windows/i.test(ua)) return 'windows';
  if (/macintosh|mac os/i.test(ua)) return 'mac';
  if (/linux/i.test(ua)) return 'linux';
  return 'other';
}

/** The wait before reconnection try `tries` (from 0): 1.5 s growing by 1.6 up to 15 s. */
export function recoveryWait(tries: number): number {
  return Math.min(15_000, 1_500 * 1.6 ** tries);
}

/** The waits still ahead once try `tries` (from 1) is scheduled: those of the tries after it, up to the last. */
function waitsAfter(tries: number): number {
  let sum = 0;
  for (let k = tries; k < MAX_TRIES; k++) sum += recoveryWait(k);
  return sum;
}

/** A refusal that is about the room itself ends the room; one about the server is tried again. */
export function endsRoom(reason: string): boolean {
  const r = reason.toLowerCase();
  if (/servidor|conect/.test(r)) return false;
  return /sala|acceso|cerr|paus|nombre|miembro|rol/.test(r);
}

interface RoomDownload {
  n: number;
  sha: string;
  enc: string;
  rev: number;
  parts: Uint8Array[];
  got: number;
}

export class RoomSession {
  phase: RoomPhase = 'idle';
  status = '';
  progress = 0;
  roomName = '';
  hostName = 'Sala';
  projectName = '';
  role = '';
  memberId = '';
  name = '';
  presence: LivePresence[] = [];
  members: RoomState['members'] = [];
  seq = 0;
  rev = 0;
  sent = 0;
  received = 0;
  doc: Project | null = null;
  /** The reconnect overlay: eight tries, with the waits between them still ahead. */
  readonly overlay: ReconnectOverlay;
  endReason = '';
  /** The input at fault in the last refusal ("name"), for the card to highlight. */
  errorField = '';
  readonly pins: PinBoard;

  private socket: SocketLike | null = null;
  private generation = 0;
  private firstFrame: JsonObject | null = null;
  private inside = false;
  private everOpen = false;
  private needCatchUp = false;
  private download: RoomDownload | null = null;
  private base: Baseline | null = null;
  private timers: unknown[] = [];
  private enterTimer: unknown = null;
  private retryTimer: unknown = null;
  private reloads: number[] = [];
  private byUser = false;
  private pingTimer: unknown = null;
  private lastRx = 0;

  constructor(private readonly deps: RoomDeps) {
    this.pins = new PinBoard(deps.clock);
    this.overlay = new ReconnectOverlay(deps.clock, MAX_TRIES);
  }

  /** When the reconnect overlay appeared; null while connected. */
  get overlaySince(): number | null {
    return this.overlay.since;
  }

  get canEdit(): boolean {
    return EDITING_ROLES.has(this.role);
  }

  /** "Entrar a la sala" with a code; answers the refusal's sentence or null. */
  enterWithCode(codeText: string, name: string, address: string): string | null {
    if (this.phase === 'connecting' || this.phase === 'loading' || this.phase === 'opening') return null;
    const code = sixDigits(codeText);
    if (!code) return CODE_REQUIRED;
    return this.begin(roomJoinFrame(code, name, this.deps.device) as unknown as JsonObject, name, address, false);
  }

  /** "Volver a «…»" with the saved room. */
  enterSaved(address: string): string | null {
    if (['connecting', 'loading', 'opening', 'waiting'].includes(this.phase)) return null;
    const saved = this.deps.loadSaved();
    if (!saved) return NO_SAVED_ROOM;
    return this.begin(null, saved.name, address, false);
  }

  private begin(first: JsonObject | null, name: string, address: string, recovering: boolean): string | null {
    const url = normaliseRelayAddress(address, GUEST_ADDRESS);
    if (!url.ok) return url.error;
    this.url = url.url;
    if (!recovering) {
      this.closeSocket();
      Object.assign(this, {
        phase: 'connecting', status: 'Conectando con el servidor…', progress: 0, hostName: 'Sala', name, seq: 0, rev: 0,
        sent: 0, received: 0, doc: null, endReason: '', errorField: '', role: '', presence: [], members: [],
      });
      this.stopTimers();
      this.firstFrame = first;
      this.everOpen = false;
      this.overlay.hide();
      this.reloads = [];
      this.base = null;
      this.pins.clear();
    }
    this.connect();
    return url.url;
  }

  private url = '';

  private connect(): void {
    this.closeSocket();
    const gen = ++this.generation;
    const mine = () => gen === this.generation;
    this.inside = false;
    this.byUser = false;
    let socket: SocketLike;
    try {
      socket = this.deps.socket(this.url);
    } catch {
      this.onEnterFailed(ROOM_NO_SERVER);
      return;
    }
    this.socket = socket;
    socket.onopen = () => {
      if (!mine()) return;
      const saved = this.deps.loadSaved();
      const frame = saved
        ? (roomEnterFrame(saved, this.everOpen ? { dev: this.deps.device.dev, os: this.deps.device.os } : this.deps.device) as unknown as JsonObject)
        : this.firstFrame;
      if (!frame) return this.onEnterFailed(NO_SAVED_ROOM);
      this.send(frame);
      this.pingTimer = this.deps.clock.setInterval(() => this.send(pingFrame() as unknown as JsonObject), PING_EVERY);
    };
    socket.onmessage = (ev) => mine() && this.onFrame(String(ev.data));
    socket.onerror = () => mine() && !this.inside && this.onEnterFailed(ROOM_NO_SERVER);
    socket.onclose = () => mine() && this.onClosed();
    this.enterTimer = this.deps.clock.setTimeout(() => mine() && !this.inside && this.onEnterFailed(ROOM_SILENT), ENTER_TIMEOUT);
    this.deps.update();
  }

  /** The user leaves the room (the saved room stays for "Volver a …"). */
  leave(): void {
    if (this.socket?.readyState === OPEN) this.send(leaveFrame() as unknown as JsonObject);
    this.byUser = true;
    this.closeSocket();
    this.stopTimers();
    this.phase = 'idle';
    this.overlay.hide();
    this.deps.update();
  }

  sendPin(pin: Pin): string | null {
    if (this.phase !== 'open' || this.socket?.readyState !== OPEN) return 'Sin conexión con la sala: no se pudo enviar';
    this.send(ephemeralFrame(pin as unknown as JsonObject) as unknown as JsonObject);
    this.pins.receive({ ...pin, by: this.memberId, name: this.name, t: this.deps.clock.now(), age: 0 }, this.memberId, true);
    return null;
  }

  /** Own changes, every 800 ms while open and allowed; each operation as one frame or pieces. */
  sendChanges(): void {
    const doc = this.doc;
    if (!doc || !this.base || this.phase !== 'open' || !this.canEdit || this.overlay.shown || this.socket?.readyState !== OPEN) return;
    this.deps.upkeep(doc);
    const ops = buildBatch(doc, this.base, { me: this.memberId });
    for (const op of ops) {
      for (const frame of operationFrames(op, () => randomPieceId(this.deps.random))) this.send(frame as unknown as JsonObject);
      this.sent += 1;
    }
    if (ops.length && doc.journal) doc.journal.synced = doc.journal.seq;
  }

  // ---- frames ---------------------------------------------------------------------------------

  private onFrame(text: string): void {
    const f = parseFrame(text);
    if (!f) return;
    this.lastRx = this.deps.clock.now();
    try {
      this.handle(f);
    } catch {
      // One bad frame never ends the room.
    }
  }

  private handle(f: { t: string } & JsonObject): void {
    switch (f.t) {
      case 'rm.joined': {
        const saved: SavedRoom = { room: String(f.room), member: String(f.member), token: String(f.token), name: this.name, rname: String(f.name ?? '') };
        this.deps.save(saved);
        this.memberId = saved.member;
        this.roomName = saved.rname;
        return this.arrived();
      }
      case 'rm.state':
        this.arrived();
        return this.onState(f.room as unknown as RoomState);
      case 'rm.err':
        return this.onError(f);
      case 'rm.pmeta':
        if (this.phase !== 'loading') return;
        this.download = { n: Number(f.n) || 0, sha: String(f.sha ?? '').toLowerCase(), enc: String(f.enc ?? ''), rev: Number(f.rev) || 0, parts: [], got: 0 };
        return;
      case 'rm.pchunk':
        return this.onChunk(f);
      case 'rm.pdone':
        void this.onDownloaded();
        return;
      case 'rm.liveok':
        return this.onLive(f);
      case 'rm.ops':
        for (const e of Array.isArray(f.list) ? f.list : []) {
          if (e && typeof e === 'object' && !Array.isArray(e)) this.applyNumbered((e as JsonObject).op as JsonObject, Number((e as JsonObject).s));
        }
        return;
      case 'rm.op':
        return this.applyNumbered(f.op as JsonObject, Number(f.s));
      case 'rm.ack':
        if (Number.isFinite(Number(f.s))) this.seq = Math.max(this.seq, Number(f.s));
        return;
      case 'rm.rej':
        this.deps.notice(`🔒 ${typeof f.msg === 'string' && f.msg ? f.msg : 'Un cambio fue rechazado'}`);
        return this.scheduleReload();
      case 'rm.resnap':
        return this.load();
      case 'rm.eph':
        if (f.m && typeof f.m === 'object') {
          const m = f.m as JsonObject;
          if (m.a === 'del' && typeof m.id === 'string') this.pins.remove(m.id);
          else this.pins.receive(((m.pin ?? m) as unknown) as Pin, this.memberId, false);
          this.deps.update();
        }
        return;
      case 'rm.lp':
        this.presence = (Array.isArray(f.list) ? f.list : []) as unknown as LivePresence[];
        this.deps.update();
        return;
      case 'rm.liveend':
        return this.end(typeof f.reason === 'string' && f.reason ? f.reason : 'La sala terminó la edición en vivo');
      case 'rm.closing':
        this.deps.notice(`La sala se va a ${f.st === 'closed' ? 'cerrar' : 'pausar'}`);
        return;
    }
  }

  /** The server let us in (first "rm.state" or "rm.joined"). */
  private arrived(): void {
    if (this.inside) return;
    this.inside = true;
    this.deps.clock.clearTimeout(this.enterTimer);
  }

  private onState(state: RoomState): void {
    if (!state || typeof state !== 'object') return;
    const role = String(state.you?.role ?? '');
    if (this.role && role !== this.role && role !== 'guest') this.deps.notice(`Tu rol en la sala cambió: ahora eres ${ROLE_LABELS[role] ?? role}`);
    this.role = role;
    if (state.you?.id) this.memberId = String(state.you.id);
    this.roomName = String(state.name ?? this.roomName);
    this.members = Array.isArray(state.members) ? state.members : [];
    this.hostName = this.members.find((m) => m.role === 'owner')?.name ?? 'Sala';
    this.projectName = state.project?.name ?? '';
    if (!this.presence.length) this.presence = this.members.filter((m) => m.online).map((m) => ({ id: m.id, name: m.name, role: m.role }));
    if (state.state !== 'active') return this.end(state.state === 'closed' ? 'La sala se cerró' : 'El propietario pausó la sala');
    if (role === 'guest') {
      if (this.doc && this.phase === 'open') return this.end('Tu rol cambió a Invitado');
      this.phase = 'waiting';
      this.status = `Entraste a «${this.roomName}» como Invitado. Pide al propietario que te asigne un rol y vuelve a pulsar «Volver a la sala».`;
      return this.deps.update();
    }
    if (!state.project) {
      this.phase = 'waiting';
      this.status = 'La sala todavía no tiene proyecto.';
      return this.deps.update();
    }
    if (!this.doc && this.phase !== 'loading' && this.phase !== 'opening') return this.load();
    if (this.doc && this.needCatchUp) {
      this.needCatchUp = false;
      this.send(liveFrame(this.seq) as unknown as JsonObject);
    }
    this.deps.update();
  }

  private onError(f: JsonObject): void {
    const reason = typeof f.reason === 'string' && f.reason ? f.reason : 'No se pudo entrar a la sala';
    if (f.gone) this.deps.save(null);
    this.errorField = (f.ctx as JsonObject | undefined)?.field === 'name' ? 'name' : '';
    if (!this.inside) return this.onEnterFailed(reason, !!f.gone);
    if (this.phase === 'loading') {
      this.download = null;
      this.phase = 'error';
      this.status = reason;
      return this.deps.update();
    }
    if (f.gone) return this.end(reason);
    this.deps.notice(reason);
  }

  private onEnterFailed(reason: string, gone = false): void {
    this.deps.clock.clearTimeout(this.enterTimer);
    if (this.overlay.shown) {
      // A failed recovery try: about the room itself it ends, otherwise it tries again.
      if (gone || endsRoom(reason)) return this.end(reason);
      this.closeSocket();
      return this.recover(false);
    }
    this.closeSocket();
    this.phase = 'error';
    this.status = reason;
    this.deps.update();
  }

  // ---- the project -----------------------------------------------------------------------------

  private load(): void {
    this.phase = 'loading';
    this.status = 'Descargando el proyecto de la sala…';
    this.progress = 0;
    this.download = null;
    this.send(projectGetFrame() as unknown as JsonObject);
    this.deps.update();
  }

  private onChunk(f: JsonObject): void {
    const d = this.download;
    const i = Number(f.i);
    if (!d || !Number.isInteger(i) || i < 0 || i >= d.n || typeof f.d !== 'string' || d.parts[i]) return;
    d.parts[i] = fromBase64Url(f.d);
    d.got += 1;
    this.progress = d.n ? Math.round((d.got / d.n) * 100) : 100;
    if (d.got % 4 === 0 || d.got === d.n) this.deps.update();
  }

  private async onDownloaded(): Promise<void> {
    const d = this.download;
    if (!d || this.phase !== 'loading') return;
    this.download = null;
    const gen = this.generation;
    try {
      if (d.got !== d.n) throw new Error(ROOM_DAMAGED);
      const total = d.parts.reduce((s, p) => s + p.length, 0);
      const bytes = new Uint8Array(total);
      let at = 0;
      for (const p of d.parts) {
        bytes.set(p, at);
        at += p.length;
      }
      if ((await this.deps.sha256Hex(bytes)) !== d.sha) throw new Error(ROOM_DAMAGED);
      if (gen !== this.generation) return;
      const text = fromUtf8(d.enc === 'gzip' ? this.deps.gunzip(bytes) : bytes);
      await this.deps.saveLocal();
      this.phase = 'opening';
      this.status = 'Abriendo el proyecto…';
      const raw = JSON.parse(text) as Record<string, unknown>;
      const me = this.members.find((m) => m.id === this.memberId);
      const member = { id: this.memberId, name: this.name, role: this.role, roles: [this.role], grant: [], deny: [] };
      raw.next = Math.max(Number(raw.next) || 0, (Number(me?.idx) || 1) * 100_000_000);
      const ws = raw.ws && typeof raw.ws === 'object' ? (raw.ws as { members?: unknown[] }) : null;
      if (ws && Array.isArray(ws.members)) {
        const i = ws.members.findIndex((x) => !!x && typeof x === 'object' && (x as { id?: unknown }).id === member.id);
        if (i >= 0) ws.members[i] = member;
        else ws.members.push(member);
      }
      const doc = this.deps.prepare(JSON.stringify(raw));
      (doc as Record<string, unknown>).hostPid = doc.pid;
      doc.dviews = { mobile: { me: member } };
      this.deps.upkeep(doc);
      this.doc = doc;
      this.base = buildBaseline(doc, this.memberId);
      this.rev = d.rev;
      this.seq = 0;
      this.needCatchUp = false;
      this.send(liveFrame() as unknown as JsonObject);
      this.deps.update();
    } catch (err) {
      if (gen !== this.generation) return;
      this.phase = 'error';
      this.status = err instanceof Error && err.message === ROOM_DAMAGED ? ROOM_DAMAGED : this.deps.translate(err, 'No se pudo abrir el proyecto');
      this.deps.update();
    }
  }

  private onLive(f: JsonObject): void {
    if (Number.isFinite(Number(f.seq))) this.seq = Math.max(this.seq, Number(f.seq));
    this.presence = (Array.isArray(f.list) ? f.list : []) as unknown as LivePresence[];
    if (this.overlay.shown) {
      this.overlay.hide();
      this.deps.notice('Conexión con la sala recuperada');
    }
    if (this.doc && this.phase !== 'open') {
      const first = !this.everOpen;
      this.phase = 'open';
      this.status = 'Viendo la sala en vivo';
      this.everOpen = true;
      if (first) {
        this.startTimers();
        this.deps.opened(this.doc);
        this.sendChanges();
        this.deps.notice(`Estás en la sala «${this.roomName}» (solo ver y señalar)`);
      } else {
        this.deps.opened(this.doc);
      }
    }
    this.deps.update();
  }

  private applyNumbered(op: JsonObject, s: number): void {
    if (Number.isFinite(s)) this.seq = Math.max(this.seq, s);
    if (!this.doc || !op || typeof op !== 'object') return;
    const result = applyOperation(this.doc, op, this.base, this.memberId);
    this.received += 1;
    this.deps.applied(result);
    this.deps.update();
  }

  /** A refusal reloads the project, at most 3 times and not within 30 s of the last reload. */
  private scheduleReload(): void {
    const now = this.deps.clock.now();
    const last = this.reloads[this.reloads.length - 1];
    if (this.reloads.length >= MAX_RELOADS || (last !== undefined && now - last < RELOAD_SPACING)) return;
    this.reloads.push(now);
    this.deps.clock.setTimeout(() => {
      if (this.socket?.readyState !== OPEN || this.phase === 'loading') return;
      this.deps.notice('Se vuelve a cargar el proyecto de la sala para estar al día');
      this.doc = null;
      this.load();
    }, 1_500);
  }

  // ---- connection loss --------------------------------------------------------------------------

  private onClosed(): void {
    const wasInside = this.inside;
    this.socket = null;
    this.inside = false;
    this.deps.clock.clearInterval(this.pingTimer);
    // This try is over: its entry time-out must not later count as one more failure.
    this.deps.clock.clearTimeout(this.enterTimer);
    if (this.byUser || this.phase === 'ended' || this.phase === 'idle') return;
    if (!wasInside && !this.overlay.shown) return this.onEnterFailed(ROOM_SERVER_CLOSED);
    this.needCatchUp = true;
    if (!this.everOpen) {
      this.phase = 'error';
      this.status = ROOM_LOST;
      return this.deps.update();
    }
    this.recover(false);
  }

  /** One more try after the wait; `woke` shortens the wait after the phone slept. */
  private recover(woke: boolean): void {
    const tries = this.overlay.shown ? this.overlay.attempt : 0;
    if (tries >= MAX_TRIES) return this.end(ROOM_UNRECOVERABLE);
    const wait = woke ? 300 : recoveryWait(tries);
    this.overlay.show(wait + waitsAfter(tries + 1));
    this.overlay.attempt = tries + 1;
    this.deps.clock.clearTimeout(this.retryTimer);
    this.retryTimer = this.deps.clock.setTimeout(() => {
      if (this.phase === 'ended' || this.phase === 'idle') return;
      this.needCatchUp = true;
      this.connect();
    }, wait);
    this.deps.update();
  }

  /** The page became visible or the device came back online. */
  woke(): void {
    if (this.phase !== 'open' || this.overlay.shown) return;
    if (this.socket?.readyState !== OPEN) {
      this.closeSocket();
      this.needCatchUp = true;
      return this.recover(true);
    }
    this.send(pingFrame() as unknown as JsonObject);
    const gen = this.generation;
    const since = this.deps.clock.now();
    this.deps.clock.setTimeout(() => {
      if (gen !== this.generation || this.lastRx >= since) return;
      this.closeSocket();
      this.needCatchUp = true;
      this.recover(true);
    }, 4_000);
  }

  private end(reason: string): void {
    const wasOpen = this.everOpen;
    this.byUser = true;
    this.closeSocket();
    this.stopTimers();
    this.overlay.hide();
    this.deps.clock.clearTimeout(this.retryTimer);
    this.endReason = reason;
    this.status = reason;
    this.phase = wasOpen ? 'ended' : 'error';
    this.deps.update();
  }

  // ---- plumbing ---------------------------------------------------------------------------------

  private send(frame: JsonObject): void {
    const s = this.socket;
    if (!s || s.readyState !== OPEN) return;
    try {
      s.send(JSON.stringify(frame));
    } catch {
      // dropped with the socket
    }
  }

  private startTimers(): void {
    this.timers.push(this.deps.clock.setInterval(() => this.sendChanges(), BATCH_EVERY), this.deps.clock.setInterval(() => this.pins.sweep(), 1_000));
  }

  private stopTimers(): void {
    for (const t of this.timers) this.deps.clock.clearInterval(t);
    this.timers = [];
  }

  private closeSocket(): void {
    this.generation += 1;
    this.deps.clock.clearTimeout(this.enterTimer);
    this.deps.clock.clearInterval(this.pingTimer);
    const s = this.socket;
    this.socket = null;
    this.inside = false;
    if (s) {
      s.onopen = s.onmessage = s.onclose = s.onerror = null;
      try {
        s.close();
      } catch {
        // already closed
      }
    }
  }
}

// The page's one live session with a Host: the guest state machine wired to the browser (WebSocket,
// timers, the project's opening in the App) and the overlays it needs on any screen: the
// reconnect overlay, the end view and the pin cards.

import { normalise, translateError, type Project } from '../../engine/doc/index';
import { realClock, type SocketLike } from '../../common/workspace/socket';
import { upkeepRegistry } from '../model/registry';
import { exportName, exportText } from '../store/export';
import type { App } from '../ui/app';
import { button, h, toast } from '../ui/dom';
import { download, inEmbeddingHost } from '../ui/files';
import { GuestSession } from './guest_session';
import { PIN_VIBRATION, PinBoard, pinTitle, type Pin } from './pins';
import { viewPin } from './pin_view';
import type { ReconnectOverlay } from './reconnect';
import { RoomSession, SAVED_ROOM_KEY, VIEW_ONLY, deviceOs, type SavedRoom } from './room_session';
import type { Applied } from '../../common/workspace/sync';
import { storageGetJson, storageRemove, storageSet } from '../../common/storage';
import { gunzipSync } from 'fflate';
import type { StreamPlayGuest } from './stream_play';
import { draw as drawStream, makeStreamPlay } from './stream_view';
import { heldByOther, reserve } from '../../common/workspace/claims';

/** What the overlays need of a session or a room. */
interface Live {
  readonly overlay: ReconnectOverlay;
  phase: string;
  endReason: string;
  doc: unknown;
  pins: PinBoard;
}

let session: GuestSession | null = null;
let room: RoomSession | null = null;
let stream: StreamPlayGuest | null = null;
const listeners = new Set<() => void>();

/** Redraws of the Sync screen while it is shown. */
export function onLiveUpdate(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

declare global {
  interface Window {
    /** Test aids: the live session and the room. */
    vLive?: GuestSession;
    vRoom?: RoomSession;
    vStream?: StreamPlayGuest;
  }
}

/** What the session with a Host and the room both take from the page. */
function pageDeps(app: App) {
  return {
    socket: (url: string) => new WebSocket(url) as unknown as SocketLike,
    clock: realClock,
    prepare: (json: string) => normalise(JSON.parse(json)),
    upkeep: (doc: Project) => void upkeepRegistry(doc),
    opened: (doc: Project) => app.open(doc, true),
    applied: (result: Applied) => redrawAfter(app, result.redraw, result.anims),
    saveLocal: () => app.saver.flush(),
    notice: (t: string) => toast(t, 4000),
    update: () => refresh(app),
    translate: (err: unknown, context: string) => translateError(err, context).t,
  };
}

/** Calls `fn` when the page comes back: visible again, shown again from the history and, with `online`, back on the network. */
function onWake(fn: () => void, online: boolean): void {
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') fn();
  });
  window.addEventListener('pageshow', fn);
  if (online) window.addEventListener('online', fn);
}

export function liveSession(app: App): GuestSession {
  if (session) return session;
  const s = new GuestSession({
    ...pageDeps(app),
    hires: () => performance.now(),
    ver: typeof window.VVER === 'string' ? window.VVER : '',
    build: typeof window.VBUILD === 'string' ? window.VBUILD : '',
    visible: () => document.visibilityState === 'visible',
    stream: (m) => stream?.receive(m),
  });
  session = s;
  window.vLive = s;
  stream = makeStreamPlay((m) => s.sendStream(m));
  window.vStream = stream;
  onWake(() => s.woke(), false);
  return s;
}

/** The open screen follows the Host's changes; an animation open in the editor is reloaded. */
function redrawAfter(app: App, redraw: boolean, anims: Map<string, string>): void {
  if (!redraw || !app.doc) return;
  const screen = app.root.dataset.screen;
  const arg = app.root.dataset.arg ?? '';
  if (screen === 'workspace' && app.root.dataset.tab !== 'sync') app.show('workspace', app.root.dataset.tab);
  if (screen === 'sprite') {
    for (const [key, name] of anims) {
      if (key.startsWith(`${arg}:`)) {
        toast(`Llegó una versión nueva de «${name}»`);
        app.show('sprite', Number(arg));
        break;
      }
    }
  }
}

function refresh(app: App): void {
  for (const fn of listeners) fn();
  if (stream && session?.phase !== 'open' && (stream.invited || stream.watching)) {
    stream.reset();
    drawStream(stream);
  }
  const active = [room, session].find((x) => x && (x.overlay.shown || x.phase === 'ended' || x.phase === 'open')) ?? session ?? room;
  if (!active) return;
  drawOverlay(app, active);
  drawPins(app, active);
}

function loadSavedRoom(): SavedRoom | null {
  const v = storageGetJson(SAVED_ROOM_KEY) as Partial<SavedRoom> | null;
  if (!v || typeof v !== 'object' || typeof v.room !== 'string' || typeof v.member !== 'string' || typeof v.token !== 'string') return null;
  return { room: v.room, member: v.member, token: v.token, name: typeof v.name === 'string' ? v.name : '', rname: typeof v.rname === 'string' ? v.rname : '' };
}

export function savedRoom(): SavedRoom | null {
  return loadSavedRoom();
}

export function roomSession(app: App): RoomSession {
  if (room) return room;
  const r = new RoomSession({
    ...pageDeps(app),
    device: { dev: 'mobile', os: deviceOs(navigator.userAgent, navigator.maxTouchPoints ?? 0), did: app.me().id },
    loadSaved: loadSavedRoom,
    save: (v) => (v ? storageSet(SAVED_ROOM_KEY, JSON.stringify(v)) : storageRemove(SAVED_ROOM_KEY)),
    sha256Hex: async (bytes) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', new Uint8Array(bytes)))].map((b) => b.toString(16).padStart(2, '0')).join(''),
    gunzip: (bytes) => gunzipSync(bytes),
  });
  room = r;
  window.vRoom = r;
  onWake(() => r.woke(), true);
  return r;
}

let overlayTick = 0;

function drawOverlay(app: App, s: Live): void {
  document.getElementById('vm-live-overlay')?.remove();
  clearTimeout(overlayTick);
  let content: Node[] | null = null;
  if (s.overlay.shown) {
    content = [
      h('h2', {}, 'RECONECTANDO'),
      h('p', {}, 'No se puede editar hasta recuperar la conexión con el Host.'),
      h('p', { class: 'dim' }, s.overlay.text()),
      h('div', { class: 'vm-bar' }, h('span', { style: `width:${Math.round(s.overlay.fraction() * 100)}%` })),
    ];
    // The seconds left count down between tries, when nothing else redraws.
    overlayTick = window.setTimeout(() => drawOverlay(app, s), 1_000);
  } else if (s.phase === 'ended') {
    content = [
      h('h2', {}, 'SESIÓN TERMINADA'),
      h('p', {}, s.endReason),
      h('p', { class: 'dim' }, 'El proyecto es del Host y no se guarda en este dispositivo. Si hiciste algo que no alcanzó a enviarse, expórtalo ahora.'),
      h('div', { class: 'vm-col' },
        button('Exportar mi copia (.vrn)', () => {
          const doc = s.doc as Project | null;
          if (doc) void download(exportName(doc.name, inEmbeddingHost()), exportText(doc), 'application/json').then((t) => toast(t));
        }, 'btn'),
        button('Conectar de nuevo', () => {
          leaveEndView(s);
          void app.close().then(() => app.show('sync'));
        }, 'btn primary'),
        button('Volver al inicio', () => {
          leaveEndView(s);
          void app.close();
        }, 'btn ghost')),
    ];
  }
  if (content) document.body.append(h('div', { id: 'vm-live-overlay', class: 'vm-live-overlay', role: 'dialog' }, h('div', { class: 'vm-live-card' }, ...content)));
}

/** The end view's way out: the session is over for good and its view goes away with it. */
function leaveEndView(s: Live): void {
  s.phase = 'idle';
  document.getElementById('vm-live-overlay')?.remove();
}

let pinTimer = 0;

/**
 * The pin cards (at most three): a short vibration when new ones arrive, "Ver" and "Cerrar", a
 * touch makes a card close 8 s later; a timer closes them while any is shown.
 */
function drawPins(app: App, s: Live): void {
  document.getElementById('vm-pins')?.remove();
  if (s.pins.takeNewCards().length && typeof navigator.vibrate === 'function') {
    try {
      navigator.vibrate(PIN_VIBRATION);
    } catch {
      // a page that may not vibrate just shows the card
    }
  }
  const cards = s.pins.cards();
  const shown = cards.map((p) => p.id).join(' ');
  clearInterval(pinTimer);
  pinTimer = 0;
  if (!cards.length) return;
  pinTimer = window.setInterval(() => {
    s.pins.sweep();
    if (s.pins.cards().map((p) => p.id).join(' ') !== shown) drawPins(app, s);
  }, 500);
  document.body.append(h('div', { id: 'vm-pins', class: 'vm-pins' }, ...cards.map((pin) => {
    const close = () => {
      s.pins.seen(pin.id);
      drawPins(app, s);
    };
    const card = h('div', { class: 'vm-pin', 'data-pin': pin.id },
      h('b', {}, pinTitle(pin)),
      pin.text ? h('p', {}, pin.text.slice(0, 160)) : null,
      h('div', { class: 'vm-row end' },
        button('Cerrar', close, 'btn small'),
        pin.k === 'e' ? null : button('Ver', () => {
          close();
          viewPin(app, pin);
        }, 'btn small primary')));
    card.addEventListener('pointerdown', () => s.pins.touch(pin.id));
    return card;
  })));
}

/** Leaving the Host's project or the room's: the session ends for good. */
export function leaveLive(app: App): void {
  if (session && session.phase !== 'idle') session.leave();
  if (room && room.phase !== 'idle') room.leave();
  void app;
}

/** In a room whose role may not edit, opening an editor says so (its changes are never sent). */
export function noteViewOnly(): void {
  if (room && room.phase === 'open' && !room.canEdit) toast(VIEW_ONLY, 4000);
}

/**
 * Opening an animation in the sprite editor while online reserves it: the user's earlier object
 * claims give way to this one; leaving the editor (any other screen) releases them.
 */
export function claimSprite(app: App, objId: number | null): void {
  const doc = app.doc;
  const me = session?.phase === 'open' ? session.grant?.member : room?.phase === 'open' ? { id: room.memberId, name: room.name } : null;
  if (!doc || !me) return;
  const others = (Array.isArray(doc.claims) ? (doc.claims as Array<Record<string, unknown>>) : []).filter((c) => c && (c.by !== me.id || c.o === undefined));
  const obj = objId === null ? undefined : doc.layouts.flatMap((l) => l.objects).find((o) => o.id === objId);
  const anim = obj?.anims?.find((a) => a.id === obj.cur) ?? obj?.anims?.[0];
  doc.claims = obj && anim ? [...others, { o: obj.id, a: anim.id, by: me.id, name: me.name, t: Date.now() }] : others;
}

/**
 * Opening a menu in the menu editor while online reserves it (the user's earlier menu claims give
 * way to this one); any other screen (null) releases it. A menu someone else holds is said at
 * once: the Host refuses changes to it.
 */
export function claimMenu(app: App, menuId: unknown): void {
  const doc = app.doc;
  const me = liveMember();
  if (!doc || !me) return;
  const what = menuId === null || menuId === undefined ? null : { mn: menuId as number | string };
  const { claims, heldBy } = reserve(doc.claims, me, 'menu', what, Date.now());
  if (heldBy) toast(`Ese menú está reservado por ${heldBy.name || 'otro miembro'}`, 4000);
  doc.claims = claims;
}

/** Who this page is in the open session or room, or null offline. */
function liveMember(): { id: string; name: string } | null {
  if (session?.phase === 'open' && session.grant) return session.grant.member;
  if (room?.phase === 'open') return { id: room.memberId, name: room.name };
  return null;
}

/** The name of another member holding a valid reservation of the menu, or null. */
export function menuHolder(app: App, menuId: number | string): string | null {
  const me = liveMember();
  if (!me || !app.doc) return null;
  const held = heldByOther(app.doc.claims, me.id, { mn: menuId }, Date.now());
  return held ? held.name || 'otro miembro' : null;
}

/** "Señalar" on an object while online: a pin for everybody. */
export function livePinTarget(): ((pin: Pin) => string | null) | null {
  if (session?.phase === 'open') return (pin) => session!.sendPin(pin);
  if (room?.phase === 'open') return (pin) => room!.sendPin(pin);
  return null;
}

// The page's one live session with a Host: the guest state machine wired to the browser (WebSocket,
// timers, the project's opening in the App) and the overlays it needs on any screen: the
// reconnect overlay, the end view and the pin cards.

import { normalise, translateError } from '../../engine/doc/index';
import { realClock, type SocketLike } from '../../common/workspace/socket';
import { upkeepRegistry } from '../model/registry';
import { exportName, exportText } from '../store/export';
import type { App } from '../ui/app';
import { button, h, toast } from '../ui/dom';
import { download, inEmbeddingHost } from '../ui/files';
import { GuestSession } from './guest_session';
import { pinTitle } from './pins';

let session: GuestSession | null = null;
const listeners = new Set<() => void>();

/** Redraws of the Sync screen while it is shown. */
export function onLiveUpdate(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

declare global {
  interface Window {
    /** Test aid: the live session. */
    vLive?: GuestSession;
  }
}

export function liveSession(app: App): GuestSession {
  if (session) return session;
  const s = new GuestSession({
    socket: (url) => new WebSocket(url) as unknown as SocketLike,
    clock: realClock,
    hires: () => performance.now(),
    ver: typeof window.VVER === 'string' ? window.VVER : '',
    build: typeof window.VBUILD === 'string' ? window.VBUILD : '',
    prepare: (json) => normalise(JSON.parse(json)),
    upkeep: (doc) => void upkeepRegistry(doc),
    opened: (doc) => app.open(doc, true),
    applied: (result) => redrawAfter(app, result.redraw, result.anims),
    saveLocal: () => app.saver.flush(),
    notice: (t) => toast(t, 4000),
    update: () => refresh(app),
    visible: () => document.visibilityState === 'visible',
    translate: (err, context) => translateError(err, context).t,
  });
  session = s;
  window.vLive = s;
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') s.woke();
  });
  window.addEventListener('pageshow', () => s.woke());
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
  drawOverlay(app);
  drawPins();
}

function drawOverlay(app: App): void {
  const s = session!;
  document.getElementById('vm-live-overlay')?.remove();
  let content: Node[] | null = null;
  if (s.overlaySince !== null) {
    const left = 1 - Math.min(1, (Date.now() - s.overlaySince) / 60_000);
    content = [
      h('h2', {}, 'RECONECTANDO'),
      h('p', {}, 'No se puede editar hasta recuperar la conexión con el Host.'),
      h('p', { class: 'dim' }, s.overlayText()),
      h('div', { class: 'vm-bar' }, h('span', { style: `width:${Math.round(left * 100)}%` })),
    ];
  } else if (s.phase === 'ended') {
    content = [
      h('h2', {}, 'SESIÓN TERMINADA'),
      h('p', {}, s.endReason),
      h('p', { class: 'dim' }, 'El proyecto es del Host y no se guarda en este dispositivo. Si hiciste algo que no alcanzó a enviarse, expórtalo ahora.'),
      h('div', { class: 'vm-col' },
        button('Exportar mi copia (.vrn)', () => {
          const doc = s.doc;
          if (doc) void download(exportName(doc.name, inEmbeddingHost()), exportText(doc), 'application/json').then((t) => toast(t));
        }, 'btn'),
        button('Conectar de nuevo', () => {
          s.phase = 'idle';
          void app.close().then(() => app.show('sync'));
        }, 'btn primary'),
        button('Volver al inicio', () => {
          s.phase = 'idle';
          void app.close();
        }, 'btn ghost')),
    ];
  }
  if (content) document.body.append(h('div', { id: 'vm-live-overlay', class: 'vm-live-overlay', role: 'dialog' }, h('div', { class: 'vm-live-card' }, ...content)));
}

function drawPins(): void {
  const s = session!;
  document.getElementById('vm-pins')?.remove();
  const cards = s.pins.cards();
  if (!cards.length) return;
  document.body.append(h('div', { id: 'vm-pins', class: 'vm-pins' }, ...cards.map((pin) =>
    h('div', { class: 'vm-pin' },
      h('b', {}, pinTitle(pin)),
      pin.text ? h('p', {}, pin.text.slice(0, 160)) : null,
      button('Cerrar', () => {
        s.pins.seen(pin.id);
        drawPins();
      }, 'btn small')))));
}

/** Leaving the Host's project: the session ends for good. */
export function leaveLive(app: App): void {
  liveSession(app).leave();
}

// The Workspace panel's parts beyond the relay: a guest connecting directly by exchanging
// "VWC1." codes, Stream Play of the game running in this window, and the "Conexión entre
// equipos" settings. The codes' text areas live across the panel's redraws.

import { answerOffer, gathered, newPeer, rtcAvailable } from '../../../common/workspace/rtc';
import { ICE_TITLE, iceForm } from '../../../common/workspace/ice_form';
import type { DirectAnswer, HostSession, ViewerPeer, ViewerPeerFactory } from '../../host';
import { gameAudioStream } from '../../player';
import { onPlayStopped, playInEditorWindow, playing } from '../play';
import { closeAllDialogs, dialog } from './dialog';
import { $, clear, h } from './dom';
import { toast } from './status';

/** The host's side of a direct connection: the browser's WebRTC answering a guest's offer. */
export async function answerDirect(offerSdp: string): Promise<DirectAnswer> {
  const a = await answerOffer(offerSdp);
  return { sdp: a.sdp, channel: a.channel, close: () => a.pc.close() };
}

let directBox: HTMLElement | null = null;

/** "Conexión directa": paste the guest's code, send back the answer. */
export function directCard(s: HostSession): HTMLElement {
  if (directBox) return directBox;
  const offer = h('textarea', { id: 'ws-offer', rows: 3, placeholder: 'Pega aquí el código de tu invitado (VWC1.…)', spellcheck: 'false' });
  const answer = h('textarea', { id: 'ws-answer', rows: 3, readonly: true, placeholder: 'Aquí aparece la respuesta para tu invitado' });
  const error = h('p', { class: 'ws-error', id: 'ws-direct-error' });
  const make = h('button', { type: 'button', id: 'ws-answer-make' }, 'Crear respuesta');
  make.addEventListener('click', async () => {
    error.textContent = '';
    answer.value = '';
    make.disabled = true;
    make.textContent = 'Creando respuesta…';
    try {
      const r = await s.acceptDirect(offer.value);
      if ('error' in r) error.textContent = r.error;
      else answer.value = r.code;
    } finally {
      make.disabled = false;
      make.textContent = 'Crear respuesta';
    }
  });
  const copy = h('button', { type: 'button', on: { click: () => {
    if (!answer.value) return;
    void navigator.clipboard?.writeText(answer.value).then(() => toast('Respuesta copiada'), () => answer.select());
  } } }, 'Copiar respuesta');
  directBox = h('details', { class: 'ws-direct', id: 'ws-direct' },
    h('summary', {}, 'Conexión directa (sin relay)'),
    h('p', { class: 'dim' }, 'Tu invitado elige «Conexión directa» en VORAN Mobile, escribe la clave de la sesión y te manda su código. Pégalo aquí y mándale la respuesta.'),
    offer,
    h('div', { class: 'ws-row' }, make),
    error,
    answer,
    h('div', { class: 'ws-row' }, copy));
  return directBox;
}

/** The panel closed the session: the next one starts with empty code boxes. */
export function resetDirectCard(): void {
  directBox = null;
}

// ---- Stream Play ------------------------------------------------------------------------------

let media: MediaStream | null = null;
let stopWatch: (() => void) | null = null;

function viewerFactory(stream: MediaStream): ViewerPeerFactory {
  return (): ViewerPeer => {
    const pc = newPeer();
    for (const track of stream.getTracks()) pc.addTrack(track, stream);
    return {
      offer: async () => {
        await pc.setLocalDescription(await pc.createOffer());
        await gathered(pc);
        return pc.localDescription!.sdp;
      },
      accept: (sdp) => pc.setRemoteDescription({ type: 'answer', sdp }),
      close: () => pc.close(),
    };
  };
}

/** The game's canvas and sound as one stream. */
function capture(): MediaStream | null {
  const canvas = $<HTMLCanvasElement>('game-canvas');
  if (!canvas || typeof canvas.captureStream !== 'function') return null;
  const stream = canvas.captureStream(30);
  for (const t of gameAudioStream()?.getAudioTracks() ?? []) stream.addTrack(t);
  return stream;
}

/** "Transmitir": plays the game in this window when none runs here, and offers it to guests. */
export async function startStreamPlay(s: HostSession): Promise<void> {
  if (!rtcAvailable()) return toast('Este navegador no permite Stream Play');
  closeAllDialogs();
  if (!playing()) await playInEditorWindow();
  if (!playing()) return toast('Stream Play necesita el juego corriendo en esta ventana');
  const stream = capture();
  if (!stream) return toast('Este navegador no puede capturar el juego');
  media = stream;
  s.stream.start(viewerFactory(stream));
  stopWatch = onPlayStopped(() => stopStreamPlay(s));
  drawBadge(s);
}

export function stopStreamPlay(s: HostSession): void {
  stopWatch?.();
  stopWatch = null;
  s.stream.stop();
  for (const t of media?.getTracks() ?? []) if (t.kind === 'video') t.stop();
  media = null;
  document.getElementById('ws-stream-badge')?.remove();
}

/** The badge over the running game: viewers and the way to stop. */
export function drawBadge(s: HostSession): void {
  const section = document.getElementById('play');
  if (!section) return;
  let badge = document.getElementById('ws-stream-badge');
  if (!s.stream.running) {
    badge?.remove();
    return;
  }
  if (!badge) {
    badge = h('div', { class: 'ws-stream-badge', id: 'ws-stream-badge' });
    section.append(badge);
  }
  clear(badge,
    h('span', {}, `📡 Stream Play · 👁 ${s.stream.viewers.size}`),
    h('button', { type: 'button', on: { click: () => stopStreamPlay(s) } }, 'Detener Stream Play'));
}

/** The panel's Stream Play row. */
export function streamCard(s: HostSession): HTMLElement {
  if (s.stream.running) {
    return h('div', { class: 'ws-row ws-stream', id: 'ws-stream' },
      h('span', {}, `📡 Stream Play activo · 👁 ${s.stream.viewers.size}`),
      h('button', { type: 'button', on: { click: () => stopStreamPlay(s) } }, 'Detener Stream Play'));
  }
  return h('div', { class: 'ws-row ws-stream', id: 'ws-stream' },
    h('button', { type: 'button', id: 'ws-stream-start', title: 'Tus invitados ven y oyen el juego en vivo', on: { click: () => void startStreamPlay(s) } }, '📡 Stream Play'));
}

/** "Conexión entre equipos": ICE servers for direct connections and Stream Play. */
export function iceDialog(): void {
  void dialog(ICE_TITLE, iceForm((t) => toast(t)), [{ label: 'Cerrar', value: true }], { wide: true });
}

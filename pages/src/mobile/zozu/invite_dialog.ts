// The Host's side of a board room: opening it (name, room id) and the invite dialog that turns a
// guest's pasted code into an answer code, one guest at a time.

import { realClock } from '../../common/workspace/socket';
import type { App } from '../ui/app';
import { button, confirmSheet, h, sheet, toast } from '../ui/dom';
import { inEmbeddingHost } from '../ui/files';
import { boardMeta } from './board_project';
import { PendingGuest } from './connect_watch';
import { liveBoard } from './live_board';
import { answerGuest, channelOf } from './rtc';

export const NEED_BROWSER_TITLE = 'Abre la app en el navegador';
export const NEED_BROWSER_TEXT = 'Esta vista previa no permite conexiones directas entre equipos. Abre VORAN Mobile en el navegador para compartir la pizarra.';
export const NAME_REQUIRED = 'Escribe tu nombre para abrir la sala';

export const CLOSE_ROOM_TITLE = '¿Cerrar la sala?';
export const CLOSE_ROOM_TEXT = 'Las personas conectadas ya no podrán seguir dibujando contigo. Tu pizarra se queda guardada.';

/** "Cerrar sala" with its confirmation; answers whether the room closed. */
export async function closeRoom(): Promise<boolean> {
  if (!(await confirmSheet(CLOSE_ROOM_TITLE, CLOSE_ROOM_TEXT, 'Cerrar sala'))) return false;
  liveBoard().endRoom();
  return true;
}

export const newRoomId = (random = Math.random) => String(100_000 + Math.floor(random() * 900_000));
export const spacedId = (id: string) => `${id.slice(0, 3)} ${id.slice(3)}`;

export const directConnectionsAllowed = () => typeof RTCPeerConnection !== 'undefined' && !inEmbeddingHost();

/** Copies a text, or leaves it selected for the user to copy when the clipboard is refused. */
export async function copyText(text: string, field?: HTMLTextAreaElement | HTMLInputElement): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    toast('Copiado');
  } catch {
    field?.select();
    toast('Selecciona el texto y cópialo');
  }
}

export async function shareText(text: string, field?: HTMLTextAreaElement | HTMLInputElement): Promise<void> {
  if (typeof navigator.share !== 'function') return copyText(text, field);
  try {
    await navigator.share({ text });
  } catch {
    // the user closed the share sheet
  }
}

async function askHostName(app: App): Promise<string | null> {
  return sheet<string>('Abrir una sala', (close) => {
    const input = h('input', { class: 'vm-input', id: 'zz-host-name', maxlength: 30, value: app.settings.name ?? '', placeholder: 'Tu nombre' });
    const error = h('p', { class: 'vm-err' });
    const ok = () => {
      const name = input.value.trim().slice(0, 30);
      if (!name) return void (error.textContent = NAME_REQUIRED);
      close(name);
    };
    input.addEventListener('keydown', (e) => { if (e.key === 'Enter') ok(); });
    return [h('label', { class: 'vm-field' }, h('span', {}, 'Tu nombre'), input), error,
      h('div', { class: 'vm-row end' }, button('Cancelar', () => close(null), 'btn ghost'), button('Abrir sala', ok, 'btn primary'))];
  });
}

/** Opens the room of the board in the editor (or reopens it with its id after a reload). */
export async function startRoom(app: App, resume?: { key: string; name: string; note: string }): Promise<void> {
  const doc = app.doc;
  const meta = doc ? boardMeta(doc) : null;
  if (!doc || !meta) return;
  if (!directConnectionsAllowed()) {
    await sheet<null>(NEED_BROWSER_TITLE, (close) => [h('p', {}, NEED_BROWSER_TEXT), button('Entendido', () => close(null), 'btn primary')]);
    return;
  }
  const name = resume?.name || (await askHostName(app));
  if (!name) return;
  if (name !== app.settings.name) app.updateSettings({ name });
  const live = liveBoard();
  const host = live.openRoom(resume?.key ?? newRoomId(), { name: doc.name, w: meta.w, h: meta.h, bg: meta.bg }, name, doc.pid);
  if (!host) return void toast('La pizarra todavía se está cargando; inténtalo otra vez.');
  openInvite(app, resume?.note);
}

/** The invite dialog of the open room. */
export function openInvite(app: App, note?: string): void {
  const live = liveBoard();
  const host = live.host;
  if (!host) return;
  document.getElementById('zz-invite')?.remove();
  const back = h('div', { class: 'vm-back', id: 'zz-invite' });
  const members = h('p', { class: 'dim', id: 'zz-members' });
  const showMembers = () => {
    const guests = live.members().filter((m) => !m.host).map((m) => m.name);
    members.textContent = guests.length ? `Conectados: ${guests.join(', ')}` : 'Todavía no hay nadie conectado.';
  };
  const off = live.onChange(() => {
    if (!back.isConnected) return off();
    if (!live.host) return close();
    showMembers();
  });
  showMembers();
  const offer = h('textarea', { class: 'vm-input zz-code', id: 'zz-offer', rows: 3, placeholder: 'VWC1.…' });
  const answer = h('textarea', { class: 'vm-input zz-code', id: 'zz-answer', rows: 3, readonly: true });
  const error = h('p', { class: 'vm-err', id: 'zz-error' });
  const status = h('p', { class: 'dim', id: 'zz-pending' });
  const step2 = h('section', { class: 'zz-step', hidden: true },
    h('label', { class: 'vm-field' }, h('span', {}, '2. Manda esta respuesta a tu invitado'), answer),
    h('div', { class: 'vm-row' }, button('Copiar respuesta', () => void copyText(answer.value, answer), 'btn'), button('Compartir…', () => void shareText(answer.value, answer), 'btn')),
    status);
  const create = button('Crear respuesta', () => void respond(), 'btn primary');
  const respond = async () => {
    error.textContent = '';
    create.disabled = true;
    try {
      const result = await answerGuest(offer.value);
      if ('error' in result) return void (error.textContent = result.error);
      if (live.host !== host) return result.pc.close();
      answer.value = result.code;
      step2.hidden = false;
      const entry = { pc: result.pc, watch: new PendingGuest(realClock, (t) => (status.textContent = t), () => result.pc.close()) };
      live.pending.add(entry);
      result.pc.addEventListener('connectionstatechange', () => { if (result.pc.connectionState === 'failed') entry.watch.failed(); });
      void result.channel.then((dc) => {
        if (live.host !== host || entry.watch.done) return result.pc.close();
        host.addGuest(channelOf(dc, result.pc), (m) => {
          entry.watch.settle();
          live.pending.delete(entry);
          status.textContent = `${m.name} ya está en la pizarra.`;
        });
      });
    } finally {
      create.disabled = false;
    }
  };
  const another = () => {
    offer.value = answer.value = error.textContent = status.textContent = '';
    step2.hidden = true;
    offer.focus();
  };
  const close = () => {
    off();
    back.remove();
  };
  back.append(h('div', { class: 'vm-sheet zz-invite', role: 'dialog', 'aria-label': 'Invitar a la pizarra' },
    h('h3', {}, 'Invitar a la pizarra'),
    note ? h('p', { class: 'zz-note' }, note) : null,
    h('div', { class: 'vm-row between' },
      h('p', {}, 'ID de la sala: ', h('b', { id: 'zz-room', class: 'zz-room' }, spacedId(host.roomId))),
      h('span', {}, button('Copiar ID', () => void copyText(host.roomId), 'btn small'), button('Compartir ID…', () => void shareText(host.roomId), 'btn small'))),
    members,
    h('label', { class: 'vm-field' }, h('span', {}, '1. Pega el código de tu invitado'), offer),
    h('div', { class: 'vm-row' }, create),
    error,
    step2,
    h('div', { class: 'vm-row end' },
      button('Cerrar sala', async () => { if (await closeRoom()) close(); }, 'btn danger'),
      button('Invitar a otra persona', another, 'btn'),
      button('Listo', close, 'btn primary'))));
  document.body.append(back);
}

// The ZozuRivoz screen: "Mis pizarras" (the boards kept on this device), a new board, and joining
// someone else's board by exchanging "VWC1." codes. A board opens in the sprite editor.

import { normalise, translateError } from '../../engine/doc/index';
import { sixDigits } from '../../common/workspace/frames';
import { realClock } from '../../common/workspace/socket';
import { isUsableRecord, toRecord } from '../store/records';
import type { App } from '../ui/app';
import { askText, button, choose, confirmSheet, h, toast, when } from '../ui/dom';
import { topBar } from '../ui/top_bar';
import { resumeRoomOnOpen, boardEnded } from './board_editor';
import { BACKGROUNDS, BOARD_SIZES, DEFAULT_BOARD_NAME, DEFAULT_SIZE, boardList, copyOfBoard, createBoard, guestBoard, type BoardRow } from './board_project';
import { GuestConnectWatch } from './connect_watch';
import { copyText, directConnectionsAllowed, NEED_BROWSER_TEXT, shareText } from './invite_dialog';
import { liveBoard, resetLiveBoard } from './live_board';
import { GUEST_RESUMED, HOST_RESUMED, clearMarker, takeMarker, writeMarker } from './resume';
import { GuestOffer, channelOf } from './rtc';

export const EMPTY_BOARDS = 'Todavía no hay pizarras en este dispositivo.';
export const NEED_ROOM_ID = 'Escribe la ID de sala de 6 dígitos que te dio el Host';
export const NEED_NAME = 'Escribe tu nombre';

interface ZozuArg {
  join?: { name: string; key: string; note: string };
}

async function openBoard(app: App, pid: string): Promise<void> {
  try {
    const rec = await app.store.get(pid);
    if (!isUsableRecord(rec)) throw new Error('corrupt record');
    const doc = normalise(rec.data);
    doc.pid = rec.pid;
    resetLiveBoard();
    app.open(doc, false, 'board');
  } catch (err) {
    toast(translateError(err, 'No se pudo abrir la pizarra').t, 6000);
  }
}

async function copyStored(app: App, pid: string): Promise<void> {
  const rec = await app.store.get(pid).catch(() => undefined);
  if (!isUsableRecord(rec)) return void toast('No se pudo copiar: la pizarra guardada está dañada.');
  const copy = copyOfBoard(normalise(rec.data));
  await app.store.put({ ...toRecord(copy), thumb: typeof rec.thumb === 'string' ? rec.thumb : '' });
}

async function renameStored(app: App, r: BoardRow): Promise<void> {
  const name = await askText('Nombre de la pizarra', r.name);
  if (name === null || !name.trim()) return;
  const rec = await app.store.get(r.pid).catch(() => undefined);
  if (!isUsableRecord(rec)) return;
  rec.name = name.trim();
  rec.data.name = rec.name;
  rec.updated = Date.now();
  await app.store.put(rec);
}

function boardRow(app: App, r: BoardRow, refresh: () => void): HTMLElement {
  const menu = async () => {
    const k = await choose(r.name, [['open', 'Abrir'], ['rename', 'Renombrar'], ['copy', 'Guardar copia'], ['delete', 'Eliminar de este dispositivo']]);
    try {
      if (k === 'open') return void (await openBoard(app, r.pid));
      if (k === 'rename') await renameStored(app, r);
      if (k === 'copy') await copyStored(app, r.pid);
      if (k === 'delete' && (await confirmSheet('Eliminar pizarra', 'Se borra solo de este dispositivo. Si no la exportaste, se pierde.', 'Eliminar'))) await app.store.remove(r.pid);
    } catch (err) {
      toast(translateError(err, 'No se pudo cambiar la pizarra').t);
    }
    refresh();
  };
  return h('li', { class: 'vm-proj', 'data-pid': r.pid },
    h('button', { class: 'vm-proj-main', type: 'button', on: { click: () => void openBoard(app, r.pid) } },
      r.thumb ? h('img', { class: 'vm-thumb zz-thumb', src: r.thumb, alt: '', width: 64, height: 64, style: r.bg ? `background:${r.bg}` : undefined }) : h('span', { class: 'vm-thumb empty' }, '◇'),
      h('span', { class: 'vm-proj-text' }, h('b', {}, r.name), h('small', {}, r.size), h('small', { class: 'dim' }, when(r.updated)))),
    button('⋯', () => void menu(), 'btn icon', 'Opciones de la pizarra'));
}

async function fillBoards(app: App, list: HTMLElement): Promise<void> {
  let rows: BoardRow[] = [];
  try {
    rows = boardList(await app.store.all());
  } catch (err) {
    toast(translateError(err, 'No se pudo leer la lista de pizarras').t, 6000);
  }
  const refresh = () => void fillBoards(app, list);
  if (!rows.length) return void list.replaceChildren(h('li', { class: 'vm-empty' }, h('b', {}, EMPTY_BOARDS), h('span', {}, ' Crea una con «Nueva pizarra».')));
  list.replaceChildren(...rows.map((r) => boardRow(app, r, refresh)));
}

function newBoardCard(app: App): HTMLElement {
  const name = h('input', { class: 'vm-input', id: 'zz-board-name', value: DEFAULT_BOARD_NAME });
  const size = h('select', { class: 'vm-input', id: 'zz-size' }, ...BOARD_SIZES.map(([w, hh]) => h('option', { value: `${w}x${hh}`, selected: w === DEFAULT_SIZE[0] }, `${w}×${hh}`)));
  const bg = h('select', { class: 'vm-input', id: 'zz-bg' }, ...BACKGROUNDS.map(([label, colour], i) => h('option', { value: colour, selected: i === 0 }, label)));
  const create = async () => {
    const [w, hh] = size.value.split('x').map(Number);
    const doc = createBoard(name.value, w, hh, bg.value);
    try {
      await app.store.put(toRecord(doc));
    } catch (err) {
      toast(translateError(err, 'No se pudo guardar en este dispositivo').t, 6000);
    }
    resetLiveBoard();
    app.open(doc, false, 'board');
  };
  return h('section', { class: 'vm-card' }, h('h3', {}, 'Nueva pizarra'),
    h('label', { class: 'vm-field' }, h('span', {}, 'Nombre'), name),
    h('div', { class: 'vm-row' }, h('label', { class: 'vm-field' }, h('span', {}, 'Tamaño'), size), h('label', { class: 'vm-field' }, h('span', {}, 'Fondo'), bg)),
    button('Crear pizarra', () => void create(), 'btn primary'));
}

/** The guest's steps: own code out, the Host's answer in, then the board opens. */
function joinPanel(app: App, stage: HTMLElement, name: string, key: string): void {
  const live = resetLiveBoard();
  const offer = new GuestOffer();
  const mine = h('textarea', { class: 'vm-input zz-code', id: 'zz-mycode', rows: 3, readonly: true });
  const reply = h('textarea', { class: 'vm-input zz-code', id: 'zz-reply', rows: 3, placeholder: 'VWC1.…' });
  const status = h('p', { class: 'dim', id: 'zz-status' }, 'Generando tu código…');
  const watch = new GuestConnectWatch(realClock, (t) => (status.textContent = t));
  let welcomed = false;
  const guest = live.joinAs(channelOf(offer.dc, offer.pc), key, name, {
    welcomed: (info, image) => {
      welcomed = true;
      watch.open();
      clearMarker(sessionStorage);
      void app.saver.flush();
      const doc = guestBoard(info.name, info.w, info.h, info.bg);
      app.open(doc, true, 'board');
      toast(`Entraste a «${info.name}»`, 4000);
      void image;
    },
    ended: (reason) => {
      if (welcomed) return void boardEnded(app, reason);
      status.textContent = reason;
    },
  });
  offer.dc.addEventListener('open', () => guest.opened());
  offer.pc.addEventListener('connectionstatechange', () => { if (offer.pc.connectionState === 'failed') watch.failed(); });
  writeMarker(sessionStorage, { role: 'join', name, key });
  const connect = async () => {
    const why = await offer.answer(reply.value);
    status.textContent = why ?? 'Conectando con el Host…';
  };
  void offer.create().then((code) => {
    mine.value = code;
    status.textContent = 'Manda este código al Host de la pizarra.';
  });
  stage.replaceChildren(h('section', { class: 'vm-card zz-join' },
    h('h3', {}, `Unirse a la sala ${key.slice(0, 3)} ${key.slice(3)}`),
    h('label', { class: 'vm-field' }, h('span', {}, '1. Tu código'), mine),
    h('div', { class: 'vm-row' }, button('Copiar código', () => void copyText(mine.value, mine), 'btn'), button('Compartir…', () => void shareText(mine.value, mine), 'btn')),
    h('label', { class: 'vm-field' }, h('span', {}, '2. Pega la respuesta del Host'), reply),
    h('div', { class: 'vm-row' }, button('Conectar', () => void connect(), 'btn primary'), button('Cancelar', () => {
      resetLiveBoard();
      stage.replaceChildren();
    }, 'btn ghost')),
    status));
  // On a phone the steps open below the cards: bring them into view.
  stage.scrollIntoView?.({ block: 'start' });
}

function joinCard(app: App, stage: HTMLElement, arg: ZozuArg): HTMLElement {
  const name = h('input', { class: 'vm-input', id: 'zz-name', maxlength: 30, value: arg.join?.name ?? app.settings.name ?? '' });
  const key = h('input', { class: 'vm-input', id: 'zz-key', inputmode: 'numeric', placeholder: '6 dígitos', value: arg.join?.key ?? '' });
  const error = h('p', { class: 'vm-err', id: 'zz-start-error' });
  const start = () => {
    error.textContent = '';
    const n = name.value.trim().slice(0, 30);
    if (!n) return void (error.textContent = NEED_NAME);
    const id = sixDigits(key.value);
    if (!id) return void (error.textContent = NEED_ROOM_ID);
    if (!directConnectionsAllowed()) return void (error.textContent = NEED_BROWSER_TEXT);
    if (n !== app.settings.name) app.updateSettings({ name: n });
    joinPanel(app, stage, n, id);
  };
  return h('section', { class: 'vm-card' }, h('h3', {}, 'Unirse a una pizarra'),
    arg.join?.note ? h('p', { class: 'zz-note' }, arg.join.note) : null,
    h('label', { class: 'vm-field' }, h('span', {}, 'Tu nombre'), name),
    h('label', { class: 'vm-field' }, h('span', {}, 'ID de la sala'), key),
    error,
    button('Generar mi código', start, 'btn primary'));
}

export function renderZozu(app: App, arg: unknown): Node {
  const a = (arg && typeof arg === 'object' ? arg : {}) as ZozuArg;
  const list = h('ul', { class: 'vm-list', id: 'zz-boards' });
  void fillBoards(app, list);
  const stage = h('div', { id: 'zz-stage' });
  const body = h('div', { class: 'vm-tabbody zz' },
    h('p', { class: 'vm-desc' }, 'Pizarras para dibujar y planear juntos.'),
    h('div', { class: 'zz-cards' }, newBoardCard(app), joinCard(app, stage, a)),
    stage,
    h('h2', {}, 'Mis pizarras'),
    list);
  return h('div', { class: 'vm-work' }, topBar(app, 'Voran ZozuRivoz', () => {
    if (liveBoard().guest) resetLiveBoard();
    app.show('home');
  }), body);
}

/** At start-up: a Host whose page the system reloaded reopens its room, a waiting guest its dialog. */
export async function resumeBoard(app: App): Promise<void> {
  const m = takeMarker(sessionStorage);
  if (!m) return;
  if (m.role === 'join') return app.show('zozu', { join: { name: m.name, key: m.key, note: GUEST_RESUMED } } satisfies ZozuArg);
  const rec = await app.store.get(m.pid).catch(() => undefined);
  if (!isUsableRecord(rec)) return clearMarker(sessionStorage);
  resumeRoomOnOpen({ key: m.key, name: m.name, note: HOST_RESUMED });
  await openBoard(app, m.pid);
}

// The ZozuRivoz screen: open a board room as Host or join one as a guest by exchanging "VWC1."
// codes, then draw together on one canvas.

import { realClock } from '../../common/workspace/socket';
import { sixDigits } from '../../common/workspace/frames';
import type { App } from '../ui/app';
import { button, h, toast } from '../ui/dom';
import { topBar } from '../ui/top_bar';
import { BoardGuest, BoardHost } from './board_room';
import { diffImages, type Image } from './patch';
import { GuestOffer, answerGuest, channelOf } from './rtc';

const SIZES: Array<[number, number]> = [[320, 180], [640, 360], [960, 540], [1280, 720]];
const COLOURS = ['#1f2430', '#ff6b6b', '#4dabf7', '#51cf66', '#fcc419', '#cc5de8', '#ffffff'];

let host: BoardHost | null = null;
let guest: BoardGuest | null = null;

declare global {
  interface Window {
    /** Test aids: the board this page hosts or joined. */
    vBoardHost?: BoardHost | null;
    vBoardGuest?: BoardGuest | null;
  }
}

function blank(w: number, h: number): Image {
  const data = new Uint8ClampedArray(w * h * 4).fill(255);
  return { w, h, data };
}

/** The canvas of the board: shows `source()` and turns each stroke into one patch. */
function boardCanvas(source: () => Image | null, draw: (before: Image, after: Image) => void): { el: HTMLElement; redraw: () => void } {
  const canvas = h('canvas', { class: 'zz-canvas', 'aria-label': 'Pizarra' });
  let colour = COLOURS[1];
  let work: Image | null = null;
  let before: Image | null = null;
  let last: [number, number] | null = null;
  let queued = false;
  const ctx = () => canvas.getContext('2d')!;
  const paint = (img: Image) => {
    if (canvas.width !== img.w || canvas.height !== img.h) {
      canvas.width = img.w;
      canvas.height = img.h;
    }
    ctx().putImageData(new ImageData(new Uint8ClampedArray(img.data), img.w, img.h), 0, 0);
  };
  const redraw = () => {
    if (queued || work) return;
    queued = true;
    setTimeout(() => {
      queued = false;
      const img = source();
      if (img && !work) paint(img);
    }, 90);
  };
  const at = (e: PointerEvent): [number, number] => {
    const r = canvas.getBoundingClientRect();
    return [Math.floor(((e.clientX - r.left) / r.width) * canvas.width), Math.floor(((e.clientY - r.top) / r.height) * canvas.height)];
  };
  const dot = (x: number, y: number) => {
    if (!work) return;
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16));
    for (let dy = -1; dy <= 1; dy++) {
      for (let dx = -1; dx <= 1; dx++) {
        const px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= work.w || py >= work.h) continue;
        work.data.set([r, g, b, 255], (py * work.w + px) * 4);
      }
    }
  };
  const line = (a: [number, number], b: [number, number]) => {
    const steps = Math.max(Math.abs(b[0] - a[0]), Math.abs(b[1] - a[1]), 1);
    for (let i = 0; i <= steps; i++) dot(Math.round(a[0] + ((b[0] - a[0]) * i) / steps), Math.round(a[1] + ((b[1] - a[1]) * i) / steps));
  };
  canvas.addEventListener('pointerdown', (e) => {
    const img = source();
    if (!img) return;
    canvas.setPointerCapture?.(e.pointerId);
    before = { ...img, data: new Uint8ClampedArray(img.data) };
    work = { ...img, data: new Uint8ClampedArray(img.data) };
    last = at(e);
    line(last, last);
    paint(work);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!work || !last) return;
    const p = at(e);
    line(last, p);
    last = p;
    paint(work);
  });
  const end = () => {
    if (!work || !before) return;
    const [b, a] = [before, work];
    work = before = last = null;
    draw(b, a);
    redraw();
  };
  canvas.addEventListener('pointerup', end);
  canvas.addEventListener('pointercancel', end);
  const swatches = h('div', { class: 'vm-row zz-colours' }, ...COLOURS.map((c) =>
    h('button', { type: 'button', class: 'zz-swatch', style: `background:${c}`, 'aria-label': c, on: { click: () => (colour = c) } })));
  return { el: h('div', { class: 'zz-board' }, swatches, canvas), redraw };
}

function hostView(app: App, root: HTMLElement, name: string, boardName: string, size: [number, number]): void {
  const roomId = String(100_000 + Math.floor(Math.random() * 900_000));
  const members = h('p', { class: 'dim', id: 'zz-members' });
  let view: { el: HTMLElement; redraw: () => void } | null = null;
  host = new BoardHost(roomId, { name: boardName || 'Pizarra', w: size[0], h: size[1], bg: '#ffffff' }, blank(size[0], size[1]), name, {
    clock: realClock, random: Math.random, notice: (t) => toast(t),
    changed: () => {
      members.textContent = `En la sala: ${host!.members.map((m) => m.name).join(', ')}`;
      view?.redraw();
    },
  });
  window.vBoardHost = host;
  view = boardCanvas(() => host!.master, (before, after) => {
    const p = diffImages(before, after);
    if (p) host!.draw(p);
  });
  const offer = h('textarea', { class: 'vm-input', id: 'zz-offer', rows: 3, placeholder: 'VWC1.…' });
  const answer = h('textarea', { class: 'vm-input', id: 'zz-answer', rows: 3, readonly: true });
  const error = h('p', { class: 'vm-err', id: 'zz-error' });
  const respond = async () => {
    error.textContent = '';
    const result = await answerGuest(offer.value);
    if ('error' in result) {
      error.textContent = result.error;
      return;
    }
    answer.value = result.code;
    offer.value = '';
    void result.channel.then((dc) => host?.addGuest(channelOf(dc, result.pc)));
  };
  root.replaceChildren(
    h('p', {}, 'ID de la sala: ', h('b', { id: 'zz-room' }, `${roomId.slice(0, 3)} ${roomId.slice(3)}`)),
    members,
    h('label', { class: 'vm-field' }, h('span', {}, '1. Pega el código de tu invitado'), offer),
    h('div', { class: 'vm-row' }, button('Crear respuesta', () => void respond(), 'btn primary')),
    error,
    h('label', { class: 'vm-field' }, h('span', {}, '2. Manda esta respuesta a tu invitado'), answer),
    view.el,
    h('div', { class: 'vm-row' }, button('Cerrar sala', () => {
      host?.close();
      host = null;
      app.show('zozu');
    }, 'btn danger')));
  view.redraw();
  host.members.length && (members.textContent = `En la sala: ${name}`);
}

function guestView(app: App, root: HTMLElement, name: string, key: string): void {
  const offer = new GuestOffer();
  const mine = h('textarea', { class: 'vm-input', id: 'zz-mycode', rows: 3, readonly: true });
  const reply = h('textarea', { class: 'vm-input', id: 'zz-reply', rows: 3, placeholder: 'VWC1.…' });
  const status = h('p', { class: 'dim', id: 'zz-status' }, 'Generando tu código…');
  const board = h('div', { id: 'zz-guest-board' });
  let view: { el: HTMLElement; redraw: () => void } | null = null;
  const g = new BoardGuest(channelOf(offer.dc, offer.pc), { key, name }, {
    clock: realClock, random: Math.random,
    welcomed: (info) => {
      toast(`Entraste a «${info.name}»`);
      status.textContent = `Entraste a «${info.name}»`;
      view = boardCanvas(() => g.visible(), (before, after) => {
        const p = diffImages(before, after);
        if (p) g.draw(p);
      });
      board.replaceChildren(view.el);
      view.redraw();
    },
    changed: () => view?.redraw(),
    ended: (reason) => {
      status.textContent = `Se terminó la pizarra. ${reason}`;
    },
  });
  guest = g;
  window.vBoardGuest = g;
  offer.dc.onopen = () => g.opened();
  const connect = async () => {
    const why = await offer.answer(reply.value);
    status.textContent = why ?? 'Conectando con el Host…';
  };
  void offer.create().then((code) => {
    mine.value = code;
    status.textContent = 'Manda este código al Host de la pizarra.';
  });
  root.replaceChildren(
    h('label', { class: 'vm-field' }, h('span', {}, 'Tu código'), mine),
    h('label', { class: 'vm-field' }, h('span', {}, 'Pega la respuesta del Host'), reply),
    h('div', { class: 'vm-row' }, button('Conectar', () => void connect(), 'btn primary'), button('Salir', () => {
      g.leave();
      guest = null;
      app.show('zozu');
    }, 'btn')),
    status, board);
}

export function renderZozu(app: App): Node {
  const body = h('div', { class: 'vm-tabbody zz' });
  const name = h('input', { class: 'vm-input', id: 'zz-name', maxlength: 30, value: app.settings.name ?? '' });
  const boardName = h('input', { class: 'vm-input', id: 'zz-board-name', value: 'Lluvia de ideas' });
  const size = h('select', { class: 'vm-input', id: 'zz-size' }, ...SIZES.map(([w, hh]) => h('option', { value: `${w}x${hh}`, selected: w === 640 }, `${w}×${hh}`)));
  const key = h('input', { class: 'vm-input', id: 'zz-key', inputmode: 'numeric', placeholder: '6 dígitos' });
  const error = h('p', { class: 'vm-err', id: 'zz-start-error' });
  const stage = h('div', { id: 'zz-stage' });
  const needName = () => {
    if (name.value.trim()) return name.value.trim();
    error.textContent = 'Escribe tu nombre';
    return null;
  };
  body.append(
    h('h2', {}, 'Voran ZozuRivoz'),
    h('p', {}, 'Pizarras para dibujar y planear juntos.'),
    h('label', { class: 'vm-field' }, h('span', {}, 'Tu nombre'), name),
    h('section', { class: 'vm-card' }, h('h3', {}, 'Abrir una sala'),
      h('label', { class: 'vm-field' }, h('span', {}, 'Nombre de la pizarra'), boardName),
      h('label', { class: 'vm-field' }, h('span', {}, 'Tamaño'), size),
      button('Abrir sala', () => {
        const n = needName();
        if (!n) return;
        const [w, hh] = size.value.split('x').map(Number);
        hostView(app, stage, n, boardName.value.trim(), [w, hh]);
      }, 'btn primary')),
    h('section', { class: 'vm-card' }, h('h3', {}, 'Unirse a una pizarra'),
      h('label', { class: 'vm-field' }, h('span', {}, 'ID de la sala'), key),
      button('Generar mi código', () => {
        const n = needName();
        if (!n) return;
        const id = sixDigits(key.value);
        if (!id) {
          error.textContent = 'Escribe la ID de sala de 6 dígitos que te dio el Host';
          return;
        }
        guestView(app, stage, n, id);
      }, 'btn primary')),
    error, stage);
  return h('div', { class: 'vm-work' }, topBar(app, 'Voran ZozuRivoz', () => {
    host?.close();
    guest?.leave();
    host = guest = null;
    app.show('home');
  }), body);
}

// Pins in the Engine while hosting: the "Señales" page of the Workspace dialog (send a pin, the
// pins of this session) and the cards that appear over the editor when someone points at
// something; "Ver" opens the layout with the object selected, the point in view, the sheet or the menu.

import { PIN_GONE, pinId, pinPlace, pinTitle, type Pin } from '../../../common/workspace/pins';
import { hostPinTargets, type HostSession } from '../../host';
import type { Session } from '../model/session';
import { closeAllDialogs } from './dialog';
import { h } from './dom';
import { toast } from './status';

const SWEEP_MS = 1_000;
let sweeper = 0;

/** "Ver": the place the pin points at, in the editor. */
export function showPin(editor: Session, pin: Pin): void {
  const place = pinPlace(editor.doc, pin);
  if (!place) return toast(PIN_GONE);
  closeAllDialogs(); // the place is shown in the editor itself
  if (place.view === 'object' || place.view === 'layout') {
    const oid = place.oid;
    const lid = place.view === 'layout' ? place.lid : editor.doc.layouts.find((l) => l.objects.some((o) => o.id === oid))!.id;
    editor.openTab('layout', lid);
    const layout = editor.layout;
    if (place.view === 'layout' && place.x !== undefined && place.y !== undefined) layout.cam = { x: place.x, y: place.y, z: layout.cam?.z ?? 1 };
    if (oid !== undefined) {
      const o = layout.objects.find((x) => x.id === oid);
      if (o) layout.cam = { x: o.x, y: o.y, z: layout.cam?.z ?? 1 };
      editor.select([oid]);
    }
    editor.emit('view');
    return;
  }
  if (place.view === 'event') return editor.openTab('sheet', place.sh);
  editor.openTab('menu', place.mid as number);
}

/** The cards over the editor: at most three, closing by themselves. */
export function drawPinCards(host: HostSession, editor: Session | null): void {
  document.getElementById('ed-pins')?.remove();
  const cards = host.pins.board.cards();
  if (!sweeper && cards.length) {
    sweeper = window.setInterval(() => {
      if (host.pins.board.sweep()) drawPinCards(host, editor);
      if (!host.pins.board.cards().length) {
        clearInterval(sweeper);
        sweeper = 0;
      }
    }, SWEEP_MS);
  }
  if (!cards.length) return;
  document.body.append(h('div', { id: 'ed-pins', class: 'ed-pins' }, ...cards.map((pin) =>
    h('div', { class: 'ed-pin', role: 'status', on: { pointerdown: () => host.pins.board.touch(pin.id) } },
      h('b', {}, pinTitle(pin)),
      pin.text ? h('p', {}, pin.text.slice(0, 160)) : null,
      h('div', { class: 'ws-row' },
        h('button', { type: 'button', on: { click: () => { host.pins.board.seen(pin.id); drawPinCards(host, editor); } } }, 'Cerrar'),
        editor ? h('button', { type: 'button', class: 'primary', on: { click: () => { host.pins.board.seen(pin.id); drawPinCards(host, editor); showPin(editor, pin); } } }, 'Ver') : null)))));
}

/** The "Señales" page: what to point at, for whom, the text; then this session's pins. */
export function pinsPage(host: HostSession, editor: Session, rerender: () => void): Node[] {
  const tab = editor.tabs.current;
  const layout = editor.layout;
  const targets = hostPinTargets(editor.doc, layout.id, editor.selection.single, tab?.kind === 'sheet' ? tab.id : null);
  const what = h('select', { id: 'ws-pin-what', 'aria-label': 'Qué señalar' }, ...targets.map((t, i) => h('option', { value: String(i) }, t.label)));
  const to = h('select', { id: 'ws-pin-to', 'aria-label': 'Para quién' },
    h('option', { value: '' }, 'Todo el equipo'),
    ...host.validated.map((g) => h('option', { value: g.member!.id }, g.member!.name)));
  const text = h('input', { id: 'ws-pin-text', placeholder: 'Mensaje (opcional)', maxlength: 280, size: 34 });
  const error = h('p', { class: 'ws-error', id: 'ws-pin-error' });
  const send = () => {
    const target = targets[Number(what.value)];
    if (!target) return void (error.textContent = 'Elige qué señalar');
    const pin: Pin = { ...target.pin, id: pinId(Date.now()), text: text.value.slice(0, 280), to: to.value ? [to.value] : 'all' };
    const refusal = host.pins.send(pin);
    error.textContent = refusal ?? '';
    if (refusal) return;
    toast('Señal enviada');
    rerender();
  };
  const listed = host.pins.list();
  return [
    h('p', { class: 'dim' }, 'Señala un objeto, un punto del layout, una hoja de eventos o un menú a tu equipo. Le aparece una tarjeta con «Ver».'),
    h('div', { class: 'ws-row wrap' }, what, to),
    h('div', { class: 'ws-row' }, text, h('button', { type: 'button', class: 'primary', id: 'ws-pin-send', on: { click: send } }, 'Señalar')),
    error,
    h('h3', {}, 'Señales de esta sesión'),
    listed.length
      ? h('ul', { id: 'ws-pin-list' }, ...listed.map((pin) => h('li', { class: 'ws-pin', 'data-pin': pin.id },
          h('span', {}, h('b', {}, pinTitle(pin)), pin.text ? ` — ${pin.text.slice(0, 160)}` : ''),
          h('span', { class: 'ws-spacer' }),
          h('button', { type: 'button', on: { click: () => showPin(editor, pin) } }, 'Ver'),
          h('button', { type: 'button', title: 'Quitar la señal para todos', on: { click: () => { host.pins.remove(pin.id); rerender(); } } }, '×'))))
      : h('p', { class: 'dim' }, 'Todavía no hay señales.'),
  ];
}

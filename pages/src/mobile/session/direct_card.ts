// "Conexión directa" on the Sync screen: the session with the Host without the relay. The phone
// makes a code, the Host pastes it in the Engine and sends back its answer; once pasted here the
// channel opens and the usual session runs over it. The code survives the screen's redraws.

import { DirectChannel } from '../../common/workspace/data_channel';
import { directSocket } from '../../common/workspace/direct_socket';
import { sixDigits } from '../../common/workspace/frames';
import { rtcAvailable } from '../../common/workspace/rtc';
import type { App } from '../ui/app';
import { button, h, toast } from '../ui/dom';
import { DEFAULT_NAME } from '../store/settings';
import { KEY_REQUIRED } from './guest_session';
import { DirectJoin } from './direct_join';
import { liveSession } from './live';

let join: DirectJoin | null = null;
let code = '';
let note = '';

const pieceId = () => Math.random().toString(36).slice(2, 8);
const wait = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

function copy(text: string): void {
  if (!text) return;
  void navigator.clipboard?.writeText(text).then(() => toast('Código copiado'), () => toast('No se pudo copiar: selecciona el código'));
}

export function directCard(app: App, keyInput: HTMLInputElement): Node {
  if (!rtcAvailable()) return h('div', {});
  const mine = h('textarea', { class: 'vm-input vm-code', id: 'sync-mycode', rows: 3, readonly: true, placeholder: 'Tu código aparece aquí' });
  mine.value = code;
  const answer = h('textarea', { class: 'vm-input vm-code', id: 'sync-answer', rows: 3, placeholder: 'Pega aquí la respuesta del Host (VWC1.…)', spellcheck: 'false' });
  const status = h('p', { class: 'dim', id: 'sync-direct-status', role: 'status' }, note);
  const say = (text: string) => {
    note = text;
    status.textContent = text;
  };
  const make = button('Generar mi código', async () => {
    if (!sixDigits(keyInput.value)) return say(KEY_REQUIRED);
    join?.close();
    join = new DirectJoin();
    code = '';
    mine.value = '';
    say('Preparando tu código…');
    try {
      code = await join.create();
      mine.value = code;
      say('Manda este código al Host. Él te devuelve una respuesta: pégala abajo.');
    } catch {
      say('Este navegador no pudo preparar la conexión directa');
    }
  }, 'btn');
  make.id = 'sync-direct-make';
  const connect = button('Conectar con la respuesta', async () => {
    if (!join) return say('Primero genera tu código');
    const key = keyInput.value;
    const s = liveSession(app);
    const why = await join.apply(answer.value, (raw) => {
      const channel = new DirectChannel(raw, wait, pieceId);
      const name = app.settings.name?.trim() || DEFAULT_NAME;
      const refused = s.joinDirect(key, name, () => directSocket(channel));
      if (refused) {
        channel.close();
        say(refused);
        return;
      }
      join = null;
      code = '';
      say('');
    }, say);
    if (why) say(why);
  }, 'btn primary');
  connect.id = 'sync-direct-connect';
  const share = typeof navigator.share === 'function'
    ? button('Compartir…', () => void navigator.share({ text: mine.value }).catch(() => undefined), 'btn')
    : null;
  return h('details', { class: 'vm-direct', id: 'sync-direct', open: !!code || undefined },
    h('summary', {}, 'Conexión directa (sin servidor)'),
    h('p', { class: 'dim' }, 'Si no hay servidor, conecta directo con la PC del Host: escribe la clave, genera tu código y cámbialo por la respuesta del Host.'),
    h('div', { class: 'vm-row' }, make),
    mine,
    h('div', { class: 'vm-row' }, button('Copiar código', () => copy(mine.value), 'btn'), share),
    answer,
    h('div', { class: 'vm-row' }, connect),
    status);
}

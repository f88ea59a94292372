// The body of the "Conexión entre equipos" dialog, shared by the Engine and the Mobile page (each
// wraps it in its own dialog): one TURN entry (addresses one per line, user, password), saving it
// into `vw:ice`, and a reachability test of up to 8 s. The saved password is never put back into
// the page: an empty password field keeps it.

import { storageGetJson, storageRemove, storageSet } from '../storage';
import { ICE_KEY, NOTHING_REACHED, chooseIceServers, listWithTurn, reachabilityLines, readTurnForm, turnEntryOf, type Reachability } from './ice';
import { probeIce, rtcAvailable } from './rtc';

export const ICE_TITLE = 'Conexión entre equipos';
export const ICE_SAVED = 'Configuración de conexión guardada';
const NO_RTC = 'Este navegador no permite conexiones directas';

function el<K extends keyof HTMLElementTagNameMap>(tag: K, attrs: Record<string, string> = {}, ...children: Array<Node | string>): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  e.append(...children);
  return e;
}

function field(label: string, input: HTMLElement): HTMLElement {
  return el('label', { class: 'ice-field' }, el('span', {}, label), input);
}

/** The dialog's content; `saved` is told after a successful save. */
export function iceForm(saved: (text: string) => void = () => undefined): HTMLElement {
  const current = turnEntryOf(chooseIceServers(storageGetJson(ICE_KEY)));
  const urls = el('textarea', { id: 'ice-turn-urls', rows: '3', spellcheck: 'false', autocapitalize: 'off', placeholder: 'turn:turn.ejemplo.com:3478' });
  urls.value = current?.urls.join('\n') ?? '';
  const user = el('input', { id: 'ice-turn-user', autocomplete: 'off', autocapitalize: 'off' });
  user.value = current?.username ?? '';
  const pass = el('input', { id: 'ice-turn-pass', type: 'password', autocomplete: 'new-password', placeholder: current?.credential ? '•••••• (guardada)' : '' });
  const message = el('p', { class: 'ice-message', id: 'ice-message', role: 'status' });
  const results = el('ul', { class: 'ice-results', id: 'ice-results' });
  const keep = () => turnEntryOf(chooseIceServers(storageGetJson(ICE_KEY)))?.credential ?? '';

  const say = (text: string, bad: boolean) => {
    message.textContent = text;
    message.classList.toggle('bad', bad);
  };
  const show = (r: Reachability, done: boolean) =>
    results.replaceChildren(...reachabilityLines(r, done).map((l) => el('li', { class: l.mark === '✓' ? 'ok' : l.mark === '✗' ? 'bad' : '' }, `${l.label} ${l.mark}`)));

  const save = el('button', { type: 'button', id: 'ice-save', class: 'primary btn' }, 'Guardar');
  save.addEventListener('click', () => {
    const form = readTurnForm(urls.value, user.value, pass.value, keep());
    if (!form.ok) return say(form.error, true);
    const list = listWithTurn(storageGetJson(ICE_KEY), form.entry);
    if (list) storageSet(ICE_KEY, JSON.stringify(list));
    else storageRemove(ICE_KEY);
    pass.value = '';
    pass.placeholder = form.entry ? '•••••• (guardada)' : '';
    say(ICE_SAVED, false);
    saved(ICE_SAVED);
  });

  let testing = false;
  const test = el('button', { type: 'button', id: 'ice-test', class: 'btn' }, 'Probar conexión');
  test.addEventListener('click', async () => {
    if (testing) return;
    if (!rtcAvailable()) return say(NO_RTC, true);
    const form = readTurnForm(urls.value, user.value, pass.value, keep());
    if (!form.ok) return say(form.error, true);
    // The test uses what the form says now, saved or not.
    const servers = listWithTurn(storageGetJson(ICE_KEY), form.entry) ?? chooseIceServers(null);
    testing = true;
    test.setAttribute('disabled', '');
    say('Probando la conexión (hasta 8 s)…', false);
    show(NOTHING_REACHED, false);
    const r = await probeIce(servers, (partial) => show(partial, false));
    show(r, true);
    say('Prueba terminada', false);
    testing = false;
    test.removeAttribute('disabled');
  });

  return el('div', { class: 'ice-form', id: 'ice-form' },
    el('p', {}, 'Las conexiones directas (Stream Play, pizarras y sesiones sin relay) usan servidores STUN públicos. Si tus equipos están en redes distintas y no logran conectarse, agrega un servidor TURN.'),
    field('Servidores TURN (uno por línea, turn: o turns:)', urls),
    field('Usuario', user),
    field('Contraseña', pass),
    el('div', { class: 'ice-buttons' }, save, test),
    message, results);
}

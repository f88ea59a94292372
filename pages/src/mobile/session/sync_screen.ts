// The Sync screen, "Sync con VORAN Workspace": who this device is in the team, which relay it
// talks to, and the live session with a Host (session key, steps, status while connected).

import { storageGet, storageRemove, storageSet } from '../../common/storage';
import { RELAY_URL_KEY, chooseRelayAddress } from '../../common/workspace/relay_address';
import type { App } from '../ui/app';
import { topBar } from '../ui/top_bar';
import { button, confirmSheet, h } from '../ui/dom';
import { inEmbeddingHost } from '../ui/files';
import { DEFAULT_NAME } from '../store/settings';
import type { GuestSession, Phase } from './guest_session';
import { liveSession, onLiveUpdate, roomSession, savedRoom } from './live';
import { ROLE_LABELS, type RoomSession } from './room_session';
import { directCard } from './direct_card';

export const RELAY_KEY = RELAY_URL_KEY;

const STEPS: Array<[string, Phase[]]> = [
  ['Conexión con el servidor y el Host', ['connecting', 'hello']],
  ['Descarga del proyecto', ['loading']],
  ['El Host valida tu acceso', ['waiting', 'opening']],
  ['Sincronizando en vivo', ['open']],
];
const ORDER: Phase[] = ['connecting', 'hello', 'loading', 'waiting', 'opening', 'open'];

function stepsView(s: GuestSession): Node {
  const at = ORDER.indexOf(s.phase);
  return h('ol', { class: 'vm-steps' }, ...STEPS.map(([label, phases]) => {
    const first = ORDER.indexOf(phases[0]);
    const last = ORDER.indexOf(phases[phases.length - 1]);
    const state = at > last ? 'done' : at >= first ? 'now' : '';
    const extra = phases.includes('loading') && at >= first ? ` · ${s.progress} %` : '';
    return h('li', { class: state }, label + extra);
  }));
}

const ROLE_LABEL: Record<string, string> = { owner: 'Owner', admin: 'Administrator', programmer: 'Programmer', designer: 'Designer', audio: 'Audio Designer' };

function openView(app: App, s: GuestSession): Node {
  // The Host may change the roles later: its member list (kept in the project) is the latest word.
  const latest = s.doc?.ws?.members.find((m) => m.id === s.grant?.member.id);
  const roleKeys = Array.isArray(latest?.roles) ? (latest.roles as string[]) : s.grant?.member.roles ?? [];
  const roles = roleKeys.map((r) => ROLE_LABEL[r] ?? r).join(', ') || 'Designer';
  const names = s.presence.map((p) => p.name).join(', ') || '—';
  return h('div', { class: 'vm-live-open' },
    h('p', {}, h('b', {}, `Host: ${s.hostName} · ${s.projectName}`)),
    h('p', { class: 'vm-online' }, 'En línea'),
    h('p', {}, `Tu perfil: ${s.grant?.member.name ?? s.name} · ${roles} · ${s.latency} ms`),
    h('p', {}, `En línea: ${names}`),
    h('p', { class: 'dim' }, `Cambios enviados: ${s.sent} · recibidos: ${s.received}`),
    h('div', { class: 'vm-row' },
      button('Abrir el proyecto', () => app.show('workspace', 'objects'), 'btn primary'),
      button('Desconectar', async () => {
        if (!(await confirmSheet('Desconectar', '¿Desconectarte del Host?', 'Desconectar'))) return;
        s.leave();
        await app.close();
      }, 'btn')));
}

function liveView(app: App, s: GuestSession): Node {
  if (s.phase === 'idle') return h('div', {});
  if (s.phase === 'open') return openView(app, s);
  const bad = s.phase === 'error' || s.phase === 'denied' || s.phase === 'closed';
  return h('div', { class: 'vm-live' },
    stepsView(s),
    h('p', { class: bad ? 'vm-err' : 'dim', id: 'sync-status', role: 'status' }, s.status));
}

function sessionCard(app: App): Node {
  const s = liveSession(app);
  if (inEmbeddingHost()) {
    return h('section', { class: 'vm-card' }, h('h3', {}, 'Abre la app fuera de Claude para conectarte'),
      h('p', {}, 'Aquí dentro de Claude las conexiones están bloqueadas. Abre la app desde su dirección https en el navegador del teléfono (o instalada en la pantalla de inicio) y usa Sync desde ahí.'));
  }
  const key = h('input', { class: 'vm-input', id: 'sync-key', inputmode: 'numeric', maxlength: 12, placeholder: '000000', value: s.key });
  const error = h('p', { class: 'vm-err', id: 'sync-error' });
  const live = h('div', { id: 'sync-live' }, liveView(app, s));
  const connect = () => {
    const typed = (document.getElementById('sync-relay') as HTMLInputElement | null)?.value ?? '';
    const address = chooseRelayAddress(typed, storageGet(RELAY_KEY), () => storageRemove(RELAY_KEY));
    const name = app.settings.name?.trim() || DEFAULT_NAME;
    const result = s.join(key.value, name, address);
    if (result === null || !/^wss?:\/\//.test(result)) {
      error.textContent = result ?? '';
      return;
    }
    error.textContent = '';
    storageSet(RELAY_KEY, result);
    const relay = document.getElementById('sync-relay') as HTMLInputElement | null;
    if (relay) relay.value = result;
  };
  key.addEventListener('keydown', (e) => { if (e.key === 'Enter') connect(); });
  const off = onLiveUpdate(() => {
    if (!live.isConnected) return off();
    live.replaceChildren(liveView(app, s));
  });
  return h('section', { class: 'vm-card' },
    h('h3', {}, 'Unirse con clave de sesión'),
    h('p', {}, 'El programador abre una sesión en VORAN ENGINE y te da su clave de 6 cifras.'),
    h('label', { class: 'vm-field' }, h('span', {}, 'Clave de la sesión'), key),
    h('div', { class: 'vm-row' }, button('Conectar', connect, 'btn primary')),
    directCard(app, key),
    error, live);
}

function roomStatus(app: App, r: RoomSession): Node {
  // A failed entry shows in the card's error line; the same sentence twice would only shout.
  if (r.phase === 'idle' || r.phase === 'error') return h('div', {});
  const bad = r.phase === 'ended';
  const lines: Node[] = [h('p', { class: bad ? 'vm-err' : 'dim', id: 'room-status', role: 'status' }, r.status + (r.phase === 'loading' ? ` · ${r.progress} %` : ''))];
  if (r.phase === 'open') {
    lines.push(
      h('p', {}, h('b', {}, `Sala: ${r.roomName} · ${r.projectName}`)),
      h('p', {}, `Tu rol: ${ROLE_LABELS[r.role] ?? r.role}`),
      h('p', {}, `En línea: ${r.presence.map((p) => p.name).join(', ') || '—'}`),
      h('div', { class: 'vm-row' },
        button('Abrir el proyecto', () => app.show('workspace', 'objects'), 'btn primary'),
        button('Salir de la sala', async () => {
          if (!(await confirmSheet('Salir', '¿Salir de la sala?', 'Salir'))) return;
          r.leave();
          await app.close();
        }, 'btn')));
  }
  return h('div', {}, ...lines);
}

function roomCard(app: App): Node {
  const r = roomSession(app);
  const saved = savedRoom();
  const name = h('input', { class: 'vm-input', id: 'room-name', maxlength: 40, value: app.settings.name ?? '', placeholder: 'Móvil' });
  const code = h('input', { class: 'vm-input', id: 'room-code', inputmode: 'numeric', maxlength: 12, placeholder: '6 dígitos' });
  const error = h('p', { class: 'vm-err', id: 'room-error' }, r.phase === 'error' ? r.status : '');
  const status = h('div', { id: 'room-live' }, roomStatus(app, r));
  const address = () => chooseRelayAddress((document.getElementById('sync-relay') as HTMLInputElement | null)?.value ?? '', storageGet(RELAY_KEY), () => storageRemove(RELAY_KEY));
  const after = (result: string | null) => {
    if (result === null) return;
    if (!/^wss?:\/\//.test(result)) {
      error.textContent = result;
      return;
    }
    error.textContent = '';
    storageSet(RELAY_KEY, result);
  };
  const enter = () => after(r.enterWithCode(code.value, name.value.trim() || app.settings.name?.trim() || 'Móvil', address()));
  const off = onLiveUpdate(() => {
    if (!status.isConnected) return off();
    status.replaceChildren(roomStatus(app, r));
    error.textContent = r.phase === 'error' ? r.status : '';
    name.classList.toggle('bad', r.errorField === 'name');
    back.hidden = !savedRoom();
  });
  const back = button(`Volver a «${saved?.rname || 'la sala'}»`, () => after(r.enterSaved(address())), 'btn');
  back.id = 'room-back';
  back.hidden = !saved;
  return h('section', { class: 'vm-card' },
    h('h3', {}, 'Entrar a una sala (VORAN Workspace)'),
    h('p', {}, 'En una sala, Mobile ve el proyecto en vivo, lo prueba, señala objetos y, según tu rol, edita sprites y menús. La lógica y los layouts se editan en el Engine.'),
    h('label', { class: 'vm-field' }, h('span', {}, 'Tu nombre'), name),
    h('label', { class: 'vm-field' }, h('span', {}, 'Código de la sala'), code),
    h('div', { class: 'vm-row' }, button('Entrar a la sala', enter, 'btn primary'), back),
    error, status);
}

export function renderSync(app: App, full: boolean): Node {
  const name = h('input', { class: 'vm-input', id: 'sync-name', value: app.settings.name ?? '', placeholder: DEFAULT_NAME, maxlength: 40, on: { change: () => app.updateSettings({ name: name.value.trim() || undefined }) } });
  const relay = h('input', { class: 'vm-input', id: 'sync-relay', value: storageGet(RELAY_KEY) ?? '', placeholder: 'wss://…', inputmode: 'url' });
  const body = h('div', { class: 'vm-tabbody vm-sync' },
    h('h2', {}, 'Sync con VORAN Workspace'),
    h('label', { class: 'vm-field' }, h('span', {}, 'Tu nombre en el equipo'), name),
    inEmbeddingHost() ? null : roomCard(app),
    sessionCard(app),
    h('label', { class: 'vm-field' }, h('span', {}, 'Cambiar servidor'), relay),
    h('p', { class: 'dim' }, `Este dispositivo: ${app.me().id}`));
  if (!full) return body;
  return h('div', { class: 'vm-work' }, topBar(app, 'Sync', () => app.show(app.doc ? 'workspace' : 'home', 'sync')), body);
}

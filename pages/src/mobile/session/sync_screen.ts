// The Sync screen, "Sync con VORAN Workspace": who this device is in the team and which relay it
// talks to. The live connection itself (session key, room) is added by the session protocol.

import { storageGet, storageSet } from '../../common/storage';
import type { App } from '../ui/app';
import { topBar } from '../ui/top_bar';
import { h } from '../ui/dom';
import { DEFAULT_NAME } from '../store/settings';

export const RELAY_KEY = 'voran_relay_url';

export function renderSync(app: App, full: boolean): Node {
  const name = h('input', { class: 'vm-input', id: 'sync-name', value: app.settings.name ?? '', placeholder: DEFAULT_NAME, on: { change: () => app.updateSettings({ name: name.value.trim() || undefined }) } });
  const relay = h('input', { class: 'vm-input', id: 'sync-relay', value: storageGet(RELAY_KEY) ?? '', placeholder: 'wss://…', inputmode: 'url', on: { change: () => storageSet(RELAY_KEY, relay.value.trim()) } });
  const key = h('input', { class: 'vm-input', id: 'sync-key', inputmode: 'numeric', maxlength: 6, placeholder: '000000', pattern: '[0-9]{6}' });
  const body = h('div', { class: 'vm-tabbody vm-sync' },
    h('h2', {}, 'Sync con VORAN Workspace'),
    h('p', {}, 'Trabaja en vivo con tu equipo: el programador abre una sesión en VORAN ENGINE y te da su clave de 6 cifras.'),
    h('label', { class: 'vm-field' }, h('span', {}, 'Tu nombre en el equipo'), name),
    h('label', { class: 'vm-field' }, h('span', {}, 'Clave de la sesión'), key),
    h('label', { class: 'vm-field' }, h('span', {}, 'Servidor de VORAN Workspace'), relay),
    h('p', { class: 'dim' }, `Este dispositivo: ${app.me().id}`),
    h('p', { class: 'vm-note' }, 'La conexión en vivo todavía no está disponible en esta versión. Mientras tanto, exporta el proyecto como .vrn y ábrelo en VORAN ENGINE.'));
  if (!full) return body;
  return h('div', { class: 'vm-work' }, topBar(app, 'Sync', () => app.show(app.doc ? 'workspace' : 'home', 'sync')), body);
}

export function renderZozu(app: App): Node {
  return h('div', { class: 'vm-work' }, topBar(app, 'Voran ZozuRivoz', () => app.show('home')),
    h('div', { class: 'vm-tabbody' }, h('h2', {}, 'Voran ZozuRivoz · pizarra'),
      h('p', {}, 'Una pizarra compartida para dibujar en equipo, conectando dos dispositivos con un código «VWC1.…».'),
      h('p', { class: 'vm-note' }, 'La pizarra compartida todavía no está disponible en esta versión.')));
}

// The Workspace panel: hosting a live session for VORAN Mobile and other guests on the relay,
// the session key, the guests waiting for validation and the members connected; its other pages
// manage the members ("Miembros"), the pins ("Señales") and show the journal ("Registro").

import { storageGet, storageRemove, storageSet } from '../../../common/storage';
import { reserve } from '../../../common/workspace/claims';
import { RELAY_URL_KEY, chooseRelayAddress } from '../../../common/workspace/relay_address';
import { realClock, type SocketLike } from '../../../common/workspace/socket';
import { HostSession, ROLES, currentMember, ensureWorkspace, rolesOf, roleNames } from '../../host';
import type { Session } from '../model/session';
import { dialog } from './dialog';
import { clear, h } from './dom';
import { toast } from './status';
import { answerDirect, directCard, drawBadge, iceDialog, resetDirectCard, stopStreamPlay, streamCard } from './workspace_direct';
import { rtcAvailable } from '../../../common/workspace/rtc';
import { journalPage } from './workspace_journal';
import { membersPage } from './workspace_members';
import { drawPinCards, pinsPage } from './workspace_pins';

type Page = 'session' | 'members' | 'pins' | 'journal';
const PAGES: Array<[Page, string]> = [['session', 'Sesión'], ['members', 'Miembros'], ['pins', 'Señales'], ['journal', 'Registro']];
let page: Page = 'session';

let editor: Session | null = null;
let host: HostSession | null = null;
let body: HTMLElement | null = null;

declare global {
  interface Window {
    /** Test aid: the live session this page hosts. */
    vHost?: HostSession;
  }
}

function random32(): number {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

function savedMember(pid: string): string | null {
  try {
    return sessionStorage.getItem(`vw:me:${pid}`);
  } catch {
    return null;
  }
}

function hostSession(): HostSession {
  if (host) return host;
  host = new HostSession({
    socket: (url) => new WebSocket(url) as unknown as SocketLike,
    clock: realClock,
    random32,
    doc: () => editor?.doc ?? null,
    savedMember,
    applied: () => {
      const s = editor;
      if (!s) return;
      s.history.clear();
      s.tabs.prune(s.doc);
      s.selection.prune(s.layout);
      s.emit('tabs');
      s.changed();
    },
    changed: () => editor?.changed(),
    hostName: () => (editor ? currentMember(editor.doc, null)?.name : '') || 'Host',
    pageProtocol: location.protocol,
    ver: typeof window.VVER === 'string' ? window.VVER : '',
    build: typeof window.VBUILD === 'string' ? window.VBUILD : '',
    notice: (t) => toast(t),
    update: () => {
      render();
      if (host) {
        drawPinCards(host, editor);
        drawBadge(host);
      }
    },
    direct: rtcAvailable() ? answerDirect : undefined,
  });
  window.vHost = host;
  return host;
}

/** The editor opened a project (or closed it, with null): a session of another project stops. */
export function attachWorkspace(session: Session | null): void {
  if (host?.hosting && session?.doc.pid !== editor?.doc.pid) stopHosting(host);
  editor = session;
}

const roleOptions = (guestIsMobile: boolean) =>
  Object.entries(ROLES)
    .filter(([k]) => k !== 'owner' && (!guestIsMobile || k === 'designer'))
    .map(([k, r]) => h('option', { value: k, selected: k === 'designer' }, r.name));

function stopHosting(s: HostSession): void {
  stopStreamPlay(s);
  s.stop();
  resetDirectCard();
  releaseHostEvents();
}

/** The host user's event reservations end with the session (a dialog left open included). */
function releaseHostEvents(): void {
  const doc = editor?.doc;
  const me = doc ? currentMember(doc, savedMember(doc.pid)) : undefined;
  if (!doc || !me || !Array.isArray(doc.claims)) return;
  doc.claims = reserve(doc.claims, me, 'event', null, Date.now()).claims;
}

const iceButton = () => h('button', { type: 'button', id: 'ws-ice', on: { click: () => iceDialog() } }, 'Conexión entre equipos');

function render(): void {
  if (!body || !body.isConnected) return;
  const s = hostSession();
  const strip = h('div', { class: 'ws-pages', role: 'tablist' }, ...PAGES.map(([key, label]) => {
    const n = key === 'pins' ? s.pins.list().length : key === 'members' ? editor?.doc.ws?.members.length ?? 0 : 0;
    return h('button', { type: 'button', role: 'tab', 'aria-selected': String(page === key), class: page === key ? 'on' : '', on: { click: () => { page = key; render(); } } },
      n ? `${label} (${n})` : label);
  }));
  const kept = keepState(body);
  clear(body, strip, h('div', { class: 'ws-page', id: `ws-page-${page}` }, ...pageContent(s)));
  kept();
}

/**
 * Redraws come with every presence or latency change: what the user was typing or choosing, the
 * open member details and the focus survive them.
 */
function keepState(root: HTMLElement): () => void {
  const values = new Map<string, string>();
  for (const el of root.querySelectorAll<HTMLInputElement | HTMLSelectElement>('input[id]:not([type=checkbox]), select[id]')) values.set(el.id, el.value);
  const open = new Set([...root.querySelectorAll<HTMLElement>('[data-member] details[open]')].map((d) => d.closest<HTMLElement>('[data-member]')!.dataset.member));
  const focused = document.activeElement instanceof HTMLElement && root.contains(document.activeElement) ? document.activeElement.id : '';
  return () => {
    for (const [id, v] of values) {
      const el = root.querySelector<HTMLInputElement | HTMLSelectElement>(`#${CSS.escape(id)}`);
      if (el && [...(el instanceof HTMLSelectElement ? el.options : [{ value: v }])].some((o) => o.value === v)) el.value = v;
    }
    for (const d of root.querySelectorAll<HTMLElement>('[data-member]')) if (open.has(d.dataset.member)) d.querySelector('details')?.setAttribute('open', '');
    if (focused) document.getElementById(focused)?.focus();
  };
}

function pageContent(s: HostSession): Node[] {
  if (page === 'members') {
    if (!editor) return [h('p', {}, 'Abre un proyecto primero')];
    const doc = editor.doc;
    ensureWorkspace(doc, random32);
    return membersPage({
      doc, actor: currentMember(doc, savedMember(doc.pid)), host: s, random32,
      saved: () => editor?.changed(), rerender: render,
    });
  }
  if (page === 'journal') return editor ? journalPage(editor.doc) : [h('p', {}, 'Abre un proyecto primero')];
  if (page === 'pins') {
    if (!editor) return [h('p', {}, 'Abre un proyecto primero')];
    if (!s.hosting) return [h('p', { class: 'dim' }, 'Las señales se envían durante una sesión en vivo: ábrela en «Sesión».')];
    return pinsPage(s, editor, render);
  }
  return sessionPage(s);
}

/** Starts hosting on `address`; answers why it could not (the page shows it), else null. */
function begin(s: HostSession, address: string): string | null {
  releaseHostEvents(); // left over from a session that ended with the page
  const result = s.start(address);
  if (result === null || !/^wss?:\/\//.test(result)) return result ?? '';
  storageSet(RELAY_URL_KEY, result);
  render();
  return null;
}

function sessionPage(s: HostSession): Node[] {
  if (!s.hosting) {
    const saved = storageGet(RELAY_URL_KEY);
    const relay = h('input', { id: 'ws-relay', value: chooseRelayAddress(null, saved, () => storageRemove(RELAY_URL_KEY)), size: 34 });
    const error = h('p', { class: 'ws-error', id: 'ws-error' });
    const start = () => {
      error.textContent = begin(s, relay.value) ?? '';
    };
    return [
      h('p', {}, 'Abre una sesión en vivo: tu equipo entra desde VORAN Mobile con la clave de 6 cifras.'),
      h('label', {}, 'Relay ', relay),
      h('div', { class: 'ws-row' }, h('button', { type: 'button', class: 'primary', id: 'ws-start', on: { click: start } }, 'Abrir sesión'), iceButton()),
      error,
    ];
  }
  const pending = s.pending.map((g) => {
    const role = h('select', { 'aria-label': `Rol de ${g.name}` }, ...roleOptions(g.dev === 'mobile'));
    return h('li', { class: 'ws-guest', 'data-name': g.name },
      h('b', {}, g.name), ` ${g.dev === 'mobile' ? '📱' : '💻'}${g.link.kind === 'direct' ? ' 🔗 directo' : ''} `, role,
      h('button', { type: 'button', class: 'primary', on: { click: async () => {
        const why = await s.validate(g.id, role.value);
        if (why) toast(why);
        render();
      } } }, 'Validar'),
      h('button', { type: 'button', on: { click: () => s.reject(g.id) } }, 'Rechazar'));
  });
  const members = s.validated.map((g) => h('li', { class: 'ws-member' },
    h('b', {}, g.member!.name), ` · ${roleNames(rolesOf(g.member))} · ${g.lat} ms `,
    h('button', { type: 'button', on: { click: () => s.kick(g.id) } }, 'Expulsar')));
  const me = editor ? currentMember(editor.doc, null) : undefined;
  return [
    h('p', { class: 'ws-status', id: 'ws-status' }, s.status),
    h('p', {}, 'Clave de la sesión: ', h('strong', { class: 'ws-key', id: 'ws-key' }, s.key)),
    h('p', { class: 'dim' }, `Host: ${me?.name ?? 'Host'}`),
    h('h3', {}, 'Esperando validación'),
    pending.length ? h('ul', { id: 'ws-pending' }, ...pending) : h('p', { class: 'dim' }, 'Nadie espera.'),
    h('h3', {}, 'Conectados'),
    members.length ? h('ul', { id: 'ws-members' }, ...members) : h('p', { class: 'dim' }, 'Nadie conectado todavía.'),
    streamCard(s),
    directCard(s),
    h('div', { class: 'ws-row' },
      h('button', { type: 'button', on: { click: () => s.newKey() } }, 'Nueva clave'),
      iceButton(),
      h('button', { type: 'button', class: 'danger', id: 'ws-stop', on: { click: () => { stopHosting(s); render(); } } }, 'Detener')),
  ];
}

/**
 * The host user opened the condition/action dialog on an event (`path` from the top-level
 * event) or closed it (null): while hosting, that top-level event is reserved for the host's
 * member, so guests' changes to it are refused meanwhile. An event a guest holds is said.
 */
export function reserveEvent(sheetId: number, path: number[] | null): void {
  if (!host?.hosting || !editor) return;
  const doc = editor.doc;
  const me = currentMember(doc, savedMember(doc.pid));
  if (!me) return;
  const ev = path ? doc.sheets.find((x) => x.id === sheetId)?.events[path[0]] : undefined;
  const what = ev && typeof ev.id === 'string' && ev.id ? { sh: sheetId, ev: ev.id } : null;
  const { claims, heldBy } = reserve(doc.claims, { id: me.id, name: me.name }, 'event', what, Date.now());
  if (heldBy) toast(`Ese evento lo está editando ${heldBy.name}: sus cambios y los tuyos pueden pisarse`);
  doc.claims = claims;
}

/** "👥 Workspace" in the top bar. */
export function workspaceDialog(settleMs = 0): void {
  body = h('div', { class: 'ws-panel', id: 'ws-panel' });
  void dialog('Workspace en vivo', body, [{ label: 'Cerrar', value: true }], { wide: true, settleMs });
  render();
}

/**
 * The Workspace screen opened a project to host it: the panel opens on "Sesión" with the session
 * already starting on `address`, so the key is there to give at once.
 */
export function hostLive(address: string): void {
  page = 'session';
  // Opened by a click elsewhere on the screen: a double click must not close it at once.
  workspaceDialog(600);
  const s = hostSession();
  if (s.hosting) return;
  const why = begin(s, address);
  const error = document.getElementById('ws-error');
  if (why && error) error.textContent = why;
}

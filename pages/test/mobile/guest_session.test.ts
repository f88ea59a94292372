// The guest's state machine against a scripted host: the order of download and grant, operations
// that arrive early, a damaged download, the join's refusals and the lost-connection rules.
import { describe, expect, it } from 'vitest';
import { createEmptyProject, normalise } from '../../src/engine/doc';
import { chunksOf, sealSnapshot } from '../../src/common/workspace/snapshot';
import { GuestSession, KEY_REQUIRED, SERVER_SILENT } from '../../src/mobile/session/guest_session';
import { FakeSocket, ManualClock, until } from '../support/fake_relay';

function guest() {
  const clock = new ManualClock();
  const sockets: FakeSocket[] = [];
  const notices: string[] = [];
  let visible = true;
  const s = new GuestSession({
    socket: () => {
      const sock = new FakeSocket();
      sockets.push(sock);
      queueMicrotask(() => {
        sock.readyState = 1;
        sock.onopen?.({});
      });
      return sock;
    },
    clock, hires: () => clock.now(), ver: '1', build: 'b',
    prepare: (json) => normalise(JSON.parse(json)), upkeep: () => undefined, opened: () => undefined,
    applied: () => undefined, saveLocal: async () => undefined, notice: (t) => notices.push(t), update: () => undefined,
    visible: () => visible, translate: (_e, ctx) => `${ctx}: falló`,
  });
  const host = (m: unknown) => sockets[0].deliver({ t: 'd', d: m });
  return { s, clock, sockets, notices, host, hide: (v: boolean) => (visible = !v) };
}

async function snapshot() {
  const doc = createEmptyProject('Remoto');
  doc.layouts[0].objects.push({ id: 7, name: 'Nube', type: 'sprite', layer: doc.layouts[0].active, x: 1, y: 2, w: 3, h: 4, color: '#fff', anims: [] });
  const sealed = await sealSnapshot(JSON.stringify(doc));
  return { doc, sealed, chunks: chunksOf(sealed.cipher) };
}

const grant = (key: string) => ({ t: 'grant', key, base: 9_000_000, host: { name: 'PC' }, project: { name: 'Remoto', pid: 'p1' }, member: { id: 'u_1', name: 'Ana', roles: ['designer'] } });

async function joined() {
  const g = guest();
  expect(g.s.join('12-34 56', 'Ana', 'ws://127.0.0.1:1')).toBe('ws://127.0.0.1:1');
  await until(() => g.sockets[0]?.sent.length === 1);
  expect(JSON.parse(g.sockets[0].sent[0])).toEqual({ t: 'join', key: '123456' });
  g.sockets[0].deliver({ t: 'joined' });
  await until(() => g.s.phase === 'hello');
  g.host({ t: 'ack' });
  await until(() => g.s.phase === 'loading');
  return g;
}

describe('joining a Host', () => {
  it('wants exactly six digits, spaces and dashes aside', () => {
    const g = guest();
    expect(g.s.join('12345', 'Ana', 'ws://x')).toBe(KEY_REQUIRED);
    expect(g.s.join('1234567', 'Ana', 'ws://x')).toBe(KEY_REQUIRED);
    expect(g.s.join('', 'Ana', '')).toBe(KEY_REQUIRED);
    expect(g.s.join('123456', 'Ana', '')).toBe('Escribe la dirección del servidor');
  });

  it('gives up after 15 s without "joined", and shows the relay\'s reason', async () => {
    const g = guest();
    g.s.join('123456', 'Ana', 'ws://x');
    await until(() => g.sockets[0]?.sent.length === 1);
    g.clock.advance(15_000);
    expect([g.s.phase, g.s.status]).toEqual(['error', SERVER_SILENT]);
    const h = guest();
    h.s.join('123456', 'Ana', 'ws://x');
    await until(() => h.sockets[0]?.sent.length === 1);
    h.sockets[0].deliver({ t: 'err', reason: 'No hay ninguna sesión con esa clave' });
    await until(() => h.s.phase === 'error');
    expect(h.s.status).toBe('No hay ninguna sesión con esa clave');
  });

  it('opens as soon as the last chunk arrives when the grant came first, and applies early operations in order', async () => {
    const g = await joined();
    const { doc: sent, sealed, chunks } = await snapshot();
    g.host({ t: 'blob', iv: sealed.iv, size: sealed.cipher.length, n: chunks.length });
    g.host(grant(sealed.key));
    g.host({ t: 'op', k: 'ents', up: [{ key: `O:${sent.layouts[0].id}:7`, v: { id: 7, name: 'Nube', type: 'sprite', layer: 1, x: 50, y: 2, w: 3, h: 4, color: '#fff', $a: 1 } }], del: [] });
    g.host({ t: 'op', k: 'ents', up: [{ key: 'K:globals', v: [7] }], del: [] });
    chunks.forEach((d, i) => g.host({ t: 'chunk', i, d }));
    await until(() => g.s.status === 'Acceso validado. Terminando la descarga…' || g.s.phase !== 'loading');
    g.host({ t: 'blobEnd' });
    await until(() => g.s.phase === 'open', 'open');
    const doc = g.s.doc!;
    expect(doc.layouts[0].objects.find((o) => o.id === 7)!.x).toBe(50);
    expect(doc.globals).toEqual([7]);
    expect(doc.next).toBe(9_000_000);
    expect(g.s.received).toBe(2);
    expect(g.notices).toContain('Conectado como Designer');
  });

  it('waits after the download until the grant, and reports a damaged download', async () => {
    const g = await joined();
    const { sealed, chunks } = await snapshot();
    g.host({ t: 'blob', iv: sealed.iv, size: sealed.cipher.length, n: chunks.length });
    chunks.forEach((d, i) => g.host({ t: 'chunk', i, d }));
    g.host({ t: 'blobEnd' });
    await until(() => g.s.phase === 'waiting');
    expect(g.s.status).toBe('Proyecto descargado. Esperando a que el Host valide tu acceso…');
    g.host(grant(sealed.key.replace(/^./, (c) => (c === 'A' ? 'B' : 'A'))));
    await until(() => g.s.phase === 'error');
    expect(g.s.status).toBe('No se pudo abrir el proyecto: falló');
  });

  it('shows the denial with its reason', async () => {
    const g = await joined();
    g.host({ t: 'deny', reason: 'El Host rechazó tu acceso' });
    await until(() => g.s.phase === 'denied');
    expect(g.s.status).toBe('El Host rechazó la conexión: El Host rechazó tu acceso');
  });

  it('keeps the denial when the relay then says goodbye and closes', async () => {
    const g = await joined();
    g.host({ t: 'deny', reason: 'El Host rechazó tu acceso' });
    g.sockets[0].deliver({ t: 'bye' });
    await until(() => g.s.phase === 'denied');
    await new Promise((r) => setTimeout(r, 5));
    g.sockets[0].onclose?.({});
    expect([g.s.phase, g.s.status]).toEqual(['denied', 'El Host rechazó la conexión: El Host rechazó tu acceso']);
  });
});

describe('a lost connection', () => {
  async function open() {
    const g = await joined();
    const { sealed, chunks } = await snapshot();
    g.host({ t: 'blob', iv: sealed.iv, size: sealed.cipher.length, n: chunks.length });
    chunks.forEach((d, i) => g.host({ t: 'chunk', i, d }));
    g.host({ t: 'blobEnd' });
    g.host(grant(sealed.key));
    await until(() => g.s.phase === 'open');
    return g;
  }

  it('shows the overlay after 10 s of silence, recovers on the next receipt, and ends after a minute', async () => {
    const g = await open();
    g.clock.advance(10_300);
    expect(g.s.overlaySince).not.toBeNull();
    expect(g.s.overlayText()).toMatch(/^Intento 1 de 5 · quedan (59|60) s$/);
    g.host({ t: 'pong', ts: g.clock.now() });
    await until(() => g.s.overlaySince === null);
    expect(g.notices).toContain('Conexión con el Host recuperada');
    g.clock.advance(10_300);
    g.clock.advance(60_000);
    expect(g.s.phase).toBe('ended');
    expect(g.s.endReason).toBe('No se pudo reconectar con el Host en 1 minuto (5 intentos).');
  });

  it('counts silence from the wake-up after the phone slept', async () => {
    const g = await open();
    g.hide(true);
    g.clock.advance(120_000); // hidden: silence does not count
    expect(g.s.overlaySince).toBeNull();
    g.hide(false);
    g.s.woke();
    g.clock.advance(300);
    expect(g.s.overlaySince).toBeNull();
  });

  it('ends when the transport closes while the overlay shows', async () => {
    const g = await open();
    g.sockets[0].readyState = 3;
    g.clock.advance(300);
    expect(g.s.overlaySince).not.toBeNull();
    g.clock.advance(2_700);
    expect(g.s.phase).toBe('ended');
    expect(g.s.endReason).toBe('El Host cerró la sesión en línea o se perdió la conexión.');
  });
});

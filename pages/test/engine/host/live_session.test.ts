// A host and Mobile guests through the in-memory relay: the handshake, the encrypted download,
// validation, operations both ways and the host's refusals.
import { describe, expect, it } from 'vitest';
import { GuestSession } from '../../../src/mobile/session/guest_session';
import { BAD_ROLE, NEW_KEY_AFTER_GUESSES, WRONG_KEY } from '../../../src/engine/host';
import { harness, PIXEL, type Harness } from '../../support/live_session';
import { until } from '../../support/fake_relay';

const URL = 'ws://127.0.0.1:1';

async function hosted(h: Harness): Promise<void> {
  expect(h.host.start(URL)).toBe(URL);
  await until(() => h.host.connected, 'hosted');
}

/** A guest that joined, downloaded and waits for validation. */
async function waiting(h: Harness, name = 'Ana', key = h.host.key) {
  const g = h.guest(name);
  expect(g.session.join(key, name, URL)).toBe(URL);
  await until(() => g.session.phase === 'waiting' || g.session.phase === 'denied', `${name} waiting`);
  return g;
}

async function joined(h: Harness, name = 'Ana', role = 'designer') {
  const g = await waiting(h, name);
  const id = h.host.pending.find((p) => p.name === name)!.id;
  expect(await h.host.validate(id, role)).toBeNull();
  await until(() => g.session.phase === 'open', `${name} open`);
  return g;
}

const hero = (s: GuestSession | Harness) => ('host' in s ? s.doc : s.doc!).layouts[0].objects.find((o) => o.name === 'Hero')!;
const wall = (s: GuestSession | Harness) => ('host' in s ? s.doc : s.doc!).layouts[0].objects.find((o) => o.name === 'Wall')!;

/** Runs the guests' and the host's batch timers and lets the frames travel. */
async function settle(h: Harness): Promise<void> {
  h.clock.advance(800);
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 1));
}

describe('a live session through the relay', () => {
  it('downloads the encrypted project, waits for validation and opens it with the id base', async () => {
    const h = harness();
    await hosted(h);
    const g = await waiting(h, 'Ana', ` ${h.host.key.slice(0, 3)}-${h.host.key.slice(3)} `);
    expect(g.session.status).toBe('Proyecto descargado. Esperando a que el Host valide tu acceso…');
    expect(g.session.progress).toBe(100);
    expect(g.opened).toHaveLength(0);
    // A Mobile guest is always a Designer, whatever the host picked.
    const pending = h.host.pending[0];
    expect(await h.host.validate(pending.id, 'programmer')).toBeNull();
    await until(() => g.session.phase === 'open');
    const doc = g.opened[0];
    expect(hero(g.session).anims![0].frames).toHaveLength(20);
    expect(doc.next).toBe(4_000_000);
    expect(doc.hostPid).toBe(h.doc.pid);
    expect(g.session.grant!.member.roles).toEqual(['designer']);
    expect(h.doc.ws!.members.find((m) => m.name === 'Ana')!.roles).toEqual(['designer']);
    expect(g.notices).toContain('Conectado como Designer');
    expect(g.session.hostName).toBe('PC de Leo');
    // The second guest of the run gets the next million.
    const b = await joined(h, 'Bea');
    expect(b.opened[0].next).toBe(5_000_000);
  });

  it('sends one frame for a one-frame edit, applies it on the host and passes it on without echo', async () => {
    const h = harness();
    await hosted(h);
    const ana = await joined(h, 'Ana');
    const bea = await joined(h, 'Bea');
    const before = h.relay.sockets.map((s) => s.sent.length);
    hero(ana.session).anims![0].frames[7].d = PIXEL(777);
    await settle(h);
    const anaSocket = h.relay.sockets[1];
    const sent = anaSocket.frames().slice(before[1]).map((f) => f.d as Record<string, unknown>).filter((d) => d.t === 'op');
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ k: 'anim', o: 50, a: 60 });
    expect((sent[0].fr as unknown[]).length).toBe(1);
    await until(() => hero(h).anims![0].frames[7].d === PIXEL(777), 'host applied');
    await until(() => hero(bea.session).anims![0].frames[7].d === PIXEL(777), 'passed on');
    expect(h.applied).toBeGreaterThan(0);
    // Nobody sends it back: the host's and Bea's next batches are empty.
    const counts = h.relay.sockets.map((s) => s.sent.length);
    await settle(h);
    const ops = (i: number) => h.relay.sockets[i].frames().slice(counts[i]).filter((f) => (f.d as { t?: string } | undefined)?.t === 'op');
    expect(ops(0)).toEqual([]);
    expect(ops(2)).toEqual([]);
  });

  it("brings the host's changes to the guest, queued ones too, and never echoes them", async () => {
    const h = harness();
    await hosted(h);
    const g = await waiting(h);
    // Changed while the guest waits: held back, then sent after the grant.
    wall(h).x = 300;
    await settle(h);
    const id = h.host.pending[0].id;
    expect(await h.host.validate(id, 'designer')).toBeNull();
    await until(() => g.session.phase === 'open');
    await until(() => wall(g.session).x === 300, 'queued change');
    wall(h).color = '#123456';
    h.doc.layouts[0].objects.push({ ...JSON.parse(JSON.stringify(wall(h))), id: 2_345_700, x: 5, tp: 51 });
    await settle(h);
    await until(() => g.session.doc!.layouts[0].objects.some((o) => o.id === 2_345_700), 'new instance');
    const copy = g.session.doc!.layouts[0].objects.find((o) => o.id === 2_345_700)!;
    expect(copy.anims![0].frames[0].d).toBe(PIXEL(99));
    expect(wall(g.session).color).toBe('#123456');
    const guestSocket = h.relay.sockets[1];
    const n = guestSocket.sent.length;
    await settle(h);
    expect(guestSocket.frames().slice(n).filter((f) => (f.d as { t?: string }).t === 'op')).toEqual([]);
  });

  it("refuses a Designer's move with a correction, and accepts its change of appearance", async () => {
    const h = harness();
    await hosted(h);
    const g = await joined(h, 'Ana');
    wall(g.session).x = 999;
    await settle(h);
    await until(() => g.notices.some((t) => t.startsWith('🔒')), 'refusal');
    expect(g.notices).toContain('🔒 Tu perfil solo puede cambiar el aspecto de los objetos, no su posición ni propiedades');
    await until(() => wall(g.session).x === 100, 'jumped back');
    expect(wall(h).x).toBe(100);
    wall(g.session).hb = [{ id: 1, name: 'c', pts: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 0, y: 1 }] }];
    await settle(h);
    await until(() => Array.isArray(wall(h).hb) && wall(h).hb!.length === 1, 'appearance accepted');
  });

  it('tells the other guest that an animation is reserved', async () => {
    const h = harness();
    await hosted(h);
    const ana = await joined(h, 'Ana');
    const bea = await joined(h, 'Bea');
    ana.session.doc!.claims = [{ o: 50, a: 60, by: ana.session.grant!.member.id, name: 'Ana', t: h.clock.now() }];
    await settle(h);
    await until(() => Array.isArray(h.doc.claims) && (h.doc.claims as unknown[]).length === 1, 'claim stored');
    hero(bea.session).anims![0].frames[0].d = PIXEL(555);
    await settle(h);
    await until(() => bea.notices.some((t) => t.startsWith('🔒')));
    expect(bea.notices).toContain('🔒 Esa animación está reservada por Ana: tu cambio no se aplicó');
    await until(() => hero(bea.session).anims![0].frames[0].d === PIXEL(0), 'restored');
    expect(hero(h).anims![0].frames[0].d).toBe(PIXEL(0));
  });

  it('draws a new key after ten wrong ones and refuses the old key', async () => {
    const h = harness();
    await hosted(h);
    const first = h.host.key;
    // The relay pairs by the key it was given; the hello then carries another one (a guest that
    // typed an old key while the host moved, or a guesser on a direct connection).
    for (let i = 0; i < 10; i++) {
      const g = h.guest(`X${i}`);
      g.session.join(first, `X${i}`, URL);
      g.session.key = first === '111111' ? '222222' : '111111';
      await until(() => g.session.phase === 'denied', `X${i} denied`);
      expect(g.session.status).toBe(`El Host rechazó la conexión: ${WRONG_KEY}`);
    }
    expect(h.notices).toContain(NEW_KEY_AFTER_GUESSES);
    expect(h.host.key).not.toBe(first);
    // The relay moved the session to the new key: the old one finds nobody.
    const late = h.guest('Late');
    late.session.join(first, 'Late', URL);
    await until(() => late.session.phase === 'error');
    const ok = await waiting(h, 'Ok');
    expect(ok.session.phase).toBe('waiting');
  });

  it('refuses validation with an unknown or owner role, and a request that went away', async () => {
    const h = harness();
    await hosted(h);
    await waiting(h);
    const id = h.host.pending[0].id;
    h.host.guests.get(id)!.dev = '';
    expect(await h.host.validate(id, 'owner')).toBe(BAD_ROLE);
    expect(await h.host.validate(id, 'wizard')).toBe(BAD_ROLE);
    h.host.reject(id);
    expect(await h.host.validate(id, 'designer')).toBe('Esa solicitud ya no está disponible');
  });

  it('ends the guest with the host and tells it why', async () => {
    const h = harness();
    await hosted(h);
    const g = await joined(h);
    h.host.stop();
    await until(() => g.session.phase === 'ended');
    expect(g.session.endReason).toBe('El Host cerró la sesión');
  });
});

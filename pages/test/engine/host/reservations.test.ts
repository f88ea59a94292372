// Reservations of menus and events in a live session: a phone that opens a menu holds it and
// another phone's change to it is refused and undone; the host user editing an event holds it
// and a guest with the logic permission is refused; reservations expire after 12 hours.
import { describe, expect, it } from 'vitest';
import { RESERVATION_MS, reserve } from '../../../src/common/workspace/claims';
import { setMemberRoles } from '../../../src/engine/host';
import type { GuestSession } from '../../../src/mobile/session/guest_session';
import { demoProject, harness, random32, type Harness } from '../../support/live_session';
import { until } from '../../support/fake_relay';

const URL = 'ws://127.0.0.1:1';

const noticesOf = new Map<GuestSession, string[]>();

async function joined(h: Harness, name: string): Promise<GuestSession> {
  const g = h.guest(name);
  noticesOf.set(g.session, g.notices);
  g.session.join(h.host.key, name, URL);
  await until(() => g.session.phase === 'waiting', `${name} waiting`);
  expect(await h.host.validate(h.host.pending.find((p) => p.name === name)!.id, 'designer')).toBeNull();
  await until(() => g.session.phase === 'open', `${name} open`);
  return g.session;
}

async function settle(h: Harness): Promise<void> {
  h.clock.advance(800);
  for (let i = 0; i < 6; i++) await new Promise((r) => setTimeout(r, 1));
}

const menuOf = (doc: { menus?: Array<{ id: unknown; name?: unknown }> } | null) => doc!.menus!.find((m) => m.id === 7)!;

describe('reservations', () => {
  it('replaces the user\'s own reservation of a kind, keeps the others and reports who holds one', () => {
    const me = { id: 'u_me', name: 'Ana' };
    const claims = [
      { mn: 1, by: 'u_me', name: 'Ana', t: 0 },
      { o: 5, a: 6, by: 'u_me', name: 'Ana', t: 0 },
      { mn: 2, by: 'u_bea', name: 'Bea', t: 1_000 },
      { sh: 3, ev: 'v1', by: 'u_bea', name: 'Bea', t: 0 },
    ];
    const opened = reserve(claims, me, 'menu', { mn: '2' }, 5_000);
    expect(opened.heldBy?.name).toBe('Bea');
    expect(opened.claims).toEqual([claims[1], claims[2], claims[3], { mn: '2', by: 'u_me', name: 'Ana', t: 5_000 }]);
    expect(reserve(opened.claims, me, 'menu', null, 6_000).claims).toEqual([claims[1], claims[2], claims[3]]);
    expect(reserve(claims, me, 'event', { sh: 3, ev: 'v1' }, RESERVATION_MS - 1).heldBy?.name).toBe('Bea');
    expect(reserve(claims, me, 'event', { sh: 3, ev: 'v1' }, RESERVATION_MS).heldBy).toBeUndefined();
    expect(reserve('nonsense', me, 'event', null, 0).claims).toEqual([]);
  });

  it('refuses another phone\'s change to a menu a phone holds, and accepts the holder\'s', async () => {
    const doc = demoProject();
    doc.menus = [{ id: 7, name: 'Inicio', items: [], bg: '#000000', w: 1920, h: 1080 }];
    const h = harness(doc);
    h.host.start(URL);
    await until(() => h.host.connected, 'hosted');
    const ana = await joined(h, 'Ana');
    const bea = await joined(h, 'Bea');
    ana.doc!.claims = reserve(ana.doc!.claims, ana.grant!.member, 'menu', { mn: 7 }, h.clock.now()).claims;
    await settle(h);
    await until(() => Array.isArray(bea.doc!.claims) && (bea.doc!.claims as unknown[]).length === 1, 'Bea learns the reservation');
    expect(h.doc.claims).toMatchObject([{ mn: 7, by: ana.grant!.member.id, name: 'Ana' }]);

    menuOf(bea.doc).name = 'Bea lo cambió';
    await settle(h);
    await until(() => menuOf(bea.doc).name === 'Inicio', 'Bea corrected');
    expect(noticesOf.get(bea)).toContain('🔒 Ese menú está reservado por Ana');
    expect(menuOf(h.doc).name).toBe('Inicio');

    menuOf(ana.doc).name = 'Portada';
    await settle(h);
    await until(() => menuOf(h.doc).name === 'Portada', 'Ana\'s change applied');
    await until(() => menuOf(bea.doc).name === 'Portada', 'passed on to Bea');
  });

  it('holds an event the host user is editing against a guest allowed to edit logic', async () => {
    const h = harness();
    h.host.start(URL);
    await until(() => h.host.connected, 'hosted');
    const ana = await joined(h, 'Ana');
    const owner = h.doc.ws!.members[0];
    const anaMember = h.doc.ws!.members.find((m) => m.name === 'Ana')!;
    // Without the reservation this guest could edit logic once the host adds the Programmer role.
    expect(setMemberRoles({ doc: h.doc, actor: owner, now: 0, random32 }, anaMember.id, ['designer', 'programmer'])).toBeNull();
    const sheet = h.doc.sheets[0];
    sheet.events.push({ id: 'vEv1', conds: [], acts: [] } as never);
    h.doc.claims = reserve(h.doc.claims, owner, 'event', { sh: sheet.id, ev: 'vEv1' }, h.clock.now()).claims;
    await settle(h);
    await until(() => JSON.stringify(ana.doc!.claims ?? []).includes('vEv1'), 'Ana learns the host\'s reservation');

    // A guest's edit of that event (as an Engine guest would send it) is refused and undone.
    h.relay.sockets[1].send(JSON.stringify({ t: 'd', d: { t: 'op', k: 'ents', up: [{ key: `E:${sheet.id}:vEv1`, v: { id: 'vEv1', conds: [], acts: [{ id: 'x' }] } }], del: [] } }));
    await until(() => noticesOf.get(ana)!.includes('🔒 Ese evento lo está editando Propietario: tu cambio no se aplicó'), 'refused');
    const event = h.doc.sheets[0].events.find((e) => e.id === 'vEv1')!;
    expect(event.acts).toEqual([]);
  });
});

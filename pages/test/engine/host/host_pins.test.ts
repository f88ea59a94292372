// Pins in a hosted session, host and Mobile guests through the in-memory relay: who receives a
// pin, the sender's identity stamped by the host, taking a pin back, the host's own pins and
// the pins a guest validated later still gets.
import { describe, expect, it } from 'vitest';
import { PIN_NOBODY, hostPinTargets } from '../../../src/engine/host';
import { objectPin } from '../../../src/mobile/session/pins';
import { harness, type Harness } from '../../support/live_session';
import { until } from '../../support/fake_relay';

const URL = 'ws://127.0.0.1:1';

async function joined(h: Harness, name: string) {
  const g = h.guest(name);
  g.session.join(h.host.key, name, URL);
  await until(() => g.session.phase === 'waiting', `${name} waiting`);
  expect(await h.host.validate(h.host.pending.find((p) => p.name === name)!.id, 'designer')).toBeNull();
  await until(() => g.session.phase === 'open', `${name} open`);
  return g.session;
}

async function session(...names: string[]) {
  const h = harness();
  h.host.start(URL);
  await until(() => h.host.connected, 'hosted');
  const guests = [];
  for (const n of names) guests.push(await joined(h, n));
  return { h, guests };
}

const flush = async () => {
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 1));
};
const memberId = (h: Harness, name: string) => h.doc.ws!.members.find((m) => m.name === name)!.id;
const wall = { id: 51, name: 'Wall', lid: 0, template: false };

describe('pins in a hosted session', () => {
  it('passes a guest\'s pin to the host and the other guests, stamped with the sender\'s member', async () => {
    const { h, guests: [ana, bea] } = await session('Ana', 'Bea');
    wall.lid = h.doc.layouts[0].id;
    const pin = { ...objectPin(wall, 'mira', 'all', 5), by: 'u_forged', name: 'Jefe', extra: 'x'.repeat(10) };
    expect(ana.sendPin(pin)).toBeNull();
    await until(() => bea.pins.cards().length === 1, 'Bea got it');
    const got = bea.pins.cards()[0];
    expect(got).toMatchObject({ id: pin.id, k: 'o', oid: 51, on: 'Wall', text: 'mira', by: memberId(h, 'Ana'), name: 'Ana', age: 0 });
    expect(got).not.toHaveProperty('extra');
    expect(h.host.pins.board.cards().map((p) => p.name)).toEqual(['Ana']);
    expect(ana.pins.cards()).toEqual([]); // own pin: no card

    // A pin for Bea only never reaches Carla; only its author takes a pin back.
    const carla = await joined(h, 'Carla');
    const forBea = objectPin(wall, 'solo tú', [memberId(h, 'Bea')], 6);
    ana.sendPin(forBea);
    await until(() => bea.pins.cards().some((p) => p.id === forBea.id), 'for Bea');
    await flush();
    expect(carla.pins.all().map((p) => p.id)).toEqual([pin.id]); // caught up with the first one
    expect(h.host.pins.list().map((p) => p.id)).toEqual([pin.id]);
    bea.removePin(pin.id);
    await flush();
    expect(carla.pins.all().map((p) => p.id)).toEqual([pin.id]);
    ana.removePin(pin.id);
    await until(() => !carla.pins.all().length, 'taken back');
    expect(h.host.pins.list()).toEqual([]);
  });

  it('sends the host user\'s pin to the guests it is meant for, and refuses when nobody is connected', async () => {
    const { h } = await session();
    const targets = hostPinTargets(h.doc, h.doc.layouts[0].id, 51, null);
    expect(targets.map((t) => t.label)).toEqual(['Objeto «Wall»', 'Centro de la vista de «Layout 1» (960, 540)']);
    expect(h.host.pins.send({ ...targets[0].pin, id: 'n1abcd', text: 'hola', to: 'all' })).toBe(PIN_NOBODY);
    const ana = await joined(h, 'Ana');
    expect(h.host.pins.send({ ...targets[1].pin, id: 'n2abcd', text: 'aquí', to: 'all' })).toBeNull();
    await until(() => ana.pins.cards().length === 1, 'host pin');
    expect(ana.pins.cards()[0]).toMatchObject({ k: 'p', x: 960, y: 540, name: 'PC de Leo', text: 'aquí' });
    h.host.pins.remove('n2abcd');
    await until(() => !ana.pins.all().length, 'removed');
  });

  it('gives a guest validated later the pins still alive, with their age', async () => {
    const { h, guests: [ana] } = await session('Ana');
    ana.sendPin(objectPin(wall, 'viejo', 'all', 1));
    await until(() => h.host.pins.list().length === 1, 'host has it');
    h.clock.advance(61_000);
    ana.sendPin(objectPin(wall, 'nuevo', 'all', 2));
    await until(() => h.host.pins.list().length === 2, 'second');
    h.clock.advance(5_000);
    const bea = await joined(h, 'Bea');
    await flush();
    expect(bea.pins.all().map((p) => [p.text, p.age])).toEqual([['nuevo', 5_000]]);
  });
});

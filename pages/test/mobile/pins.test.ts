// Pins: who gets a card, at most three at a time, touched cards, when pins vanish, what "Ver"
// opens, and what a host passes on of a guest's pin.
import { describe, expect, it } from 'vitest';
import { cleanPin, pinPlace } from '../../src/common/workspace/pins';
import { PinBoard, objectPin, pinTitle, type Pin } from '../../src/mobile/session/pins';
import { ManualClock } from '../support/fake_relay';
import { demoProject } from '../support/live_session';

describe('pins', () => {
  it('shows cards for others\' pins to everybody or to me, never for quiet or own ones, three at most', () => {
    const clock = new ManualClock();
    const board = new PinBoard(clock);
    const pin = (id: string, extra = {}) => ({ id, k: 'o', on: 'Nave', by: 'u_b', name: 'Bea', to: 'all' as const, ...extra });
    board.receive(pin('a'), 'u_me', false);
    board.receive(pin('b', { to: ['u_other'] }), 'u_me', false);
    board.receive(pin('c', { q: 1 }), 'u_me', false);
    board.receive(pin('d', { by: 'u_me' }), 'u_me', false);
    board.receive(pin('e', { to: ['u_me'] }), 'u_me', false);
    expect(board.cards().map((p) => p.id)).toEqual(['a', 'e']);
    board.receive(pin('f'), 'u_me', false);
    board.receive(pin('g'), 'u_me', false);
    expect(board.cards().map((p) => p.id)).toEqual(['e', 'f', 'g']);
    expect(pinTitle(board.cards()[0])).toBe('Bea señaló «Nave»');
  });

  it('closes a card after 10 s, forgets seen pins 10 s later and unseen ones 60 s after they were made', () => {
    const clock = new ManualClock();
    const board = new PinBoard(clock);
    board.receive({ id: 'x', k: 'o', by: 'u_b', to: 'all' }, 'u_me', false);
    board.receive({ id: 'old', k: 'o', by: 'u_b', to: ['u_other'], age: 55_000 }, 'u_me', false);
    clock.advance(6_000);
    board.sweep();
    expect(board.all().map((p) => p.id)).toEqual(['x']); // "old" was made 61 s ago
    clock.advance(4_000);
    board.sweep();
    expect(board.cards()).toEqual([]);
    clock.advance(10_001);
    board.sweep();
    expect(board.all()).toEqual([]);
  });

  it('makes pin ids and cuts names and texts', () => {
    const p = objectPin({ id: 4, name: 'N'.repeat(50), lid: 2, template: false }, 't'.repeat(300), 'all', 1234, () => 0);
    expect(p).toEqual({ id: 'n12340000', k: 'o', oid: 4, on: 'N'.repeat(40), text: 't'.repeat(280), to: 'all', lid: 2 });
    expect(objectPin({ id: 4, name: 'A', template: true }, '', ['u_1'], 1, () => 0).tpl).toBe(1);
  });
});

describe('pin cards on a phone', () => {
  it('closes a touched card 8 s after the first touch and announces each new card once', () => {
    const clock = new ManualClock();
    const board = new PinBoard(clock);
    board.receive({ id: 'a', k: 'o', by: 'u_b', to: 'all' }, 'u_me', false);
    board.receive({ id: 'own', k: 'o', by: 'u_me', to: 'all' }, 'u_me', false);
    expect(board.takeNewCards().map((p) => p.id)).toEqual(['a']);
    expect(board.takeNewCards()).toEqual([]);
    clock.advance(1_000);
    board.touch('a');
    clock.advance(1_000);
    board.touch('a'); // only the first touch counts
    clock.advance(6_999);
    expect(board.sweep()).toBe(false);
    expect(board.cards()).toHaveLength(1);
    clock.advance(1);
    expect(board.sweep()).toBe(true);
    expect(board.cards()).toEqual([]);
    board.receive({ id: 'b', k: 'm', by: 'u_b', to: 'all', on: 'Inicio', name: 'Bea' }, 'u_me', false);
    expect(board.takeNewCards().map((p) => pinTitle(p))).toEqual(['Bea señaló el menú «Inicio»']);
  });
});

describe('what a pin points at', () => {
  const doc = demoProject();
  const lid = doc.layouts[0].id;
  doc.menus = [{ id: 7, name: 'Inicio' }];
  const sh = doc.sheets[0].id;
  it.each([
    ['a template object shows in its list', { k: 'o', oid: 50, tpl: 1 }, { view: 'object', oid: 50 }],
    ['a placed object opens its layout', { k: 'o', oid: 51, lid }, { view: 'layout', lid, oid: 51 }],
    ['an object whose layout id is stale is found where it is', { k: 'o', oid: 51, lid: 999 }, { view: 'layout', lid, oid: 51 }],
    ['a point opens its layout', { k: 'p', lid, x: 12, y: 30 }, { view: 'layout', lid, x: 12, y: 30 }],
    ['a menu', { k: 'm', mid: '7' }, { view: 'menu', mid: 7 }],
    ['an event', { k: 'e', sh, ev: 'v1' }, { view: 'event', sh, ev: 'v1' }],
    ['a deleted object', { k: 'o', oid: 4242, lid }, null],
    ['a deleted menu', { k: 'm', mid: 8 }, null],
    ['an unknown kind', { k: 'z' }, null],
  ])('%s', (_, pin, place) => {
    expect(pinPlace(doc, { id: 'n1', ...pin } as Pin)).toEqual(place);
  });
});

describe('a guest\'s pin as the host passes it on', () => {
  it.each([
    ['keeps known members and cuts texts', { id: 'n1abcd', k: 'o', oid: 3, lid: 1, on: 'N'.repeat(60), text: 't'.repeat(400), to: ['u_a', 7], q: true, by: 'u_x', name: 'Jefe', html: '<b>' },
      { id: 'n1abcd', k: 'o', oid: 3, lid: 1, on: 'N'.repeat(40), text: 't'.repeat(280), to: ['u_a'], q: 1 }],
    ['addresses everybody without a list', { id: 'n2', k: 'p', lid: 1, x: 4, y: Infinity, to: 'u_a' }, { id: 'n2', k: 'p', lid: 1, x: 4, text: '', to: 'all' }],
    ['refuses an unknown kind', { id: 'n3', k: 'x' }, null],
    ['refuses an id that is not a short word', { id: 'a b', k: 'o' }, null],
    ['refuses what is no object', ['n4'], null],
  ])('%s', (_, raw, clean) => {
    expect(cleanPin(raw)).toEqual(clean);
  });
});

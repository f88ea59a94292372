// Pins: who gets a card, at most three at a time, and when pins vanish.
import { describe, expect, it } from 'vitest';
import { PinBoard, objectPin, pinTitle } from '../../src/mobile/session/pins';
import { ManualClock } from '../support/fake_relay';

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

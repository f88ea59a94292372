// ICE settings: which servers a direct connection uses, the TURN entry the dialog edits, and how
// the reachability test reads gathered candidates.
import { describe, expect, it } from 'vitest';
import {
  DEFAULT_ICE, TURN_CREDENTIALS_NEEDED, TURN_PREFIX_NEEDED, chooseIceServers, listWithTurn, noteCandidate,
  reachabilityLines, readTurnForm, turnEntryOf, NOTHING_REACHED,
} from '../../../src/common/workspace/ice';

const TURN = { urls: ['turn:turn.example.org:3478', 'turns:turn.example.org:5349'], username: 'ana', credential: 's3cret' };

describe('ICE servers', () => {
  it.each([
    ['nothing saved', null, DEFAULT_ICE],
    ['not a list', { urls: 'stun:a' }, DEFAULT_ICE],
    ['an empty list', [], DEFAULT_ICE],
    ['only broken entries', [{ urls: 5 }, 'x', { urls: [] }], DEFAULT_ICE],
    ['a saved list', [{ urls: 'stun:mine:3478' }, { bad: 1 }], [{ urls: 'stun:mine:3478' }]],
  ])('%s', (_label, saved, expected) => {
    expect(chooseIceServers(saved)).toEqual(expected);
  });
});

describe('the TURN entry of the dialog', () => {
  it.each([
    ['no addresses means no TURN', '\n  \n', 'ana', 'x', '', { ok: true, entry: null }],
    ['every address needs the prefix', 'turn:a:3478\nstun:b:3478', 'ana', 'x', '', { ok: false, error: TURN_PREFIX_NEEDED }],
    ['a user is required', 'turn:a:3478', '  ', 'x', '', { ok: false, error: TURN_CREDENTIALS_NEEDED }],
    ['a password is required', 'turn:a:3478', 'ana', '', '', { ok: false, error: TURN_CREDENTIALS_NEEDED }],
    ['an empty password keeps the saved one', ' turn:a:3478 \r\nTURNS:b:5349\n', ' ana ', '', 'old', { ok: true, entry: { urls: ['turn:a:3478', 'TURNS:b:5349'], username: 'ana', credential: 'old' } }],
  ])('%s', (_label, addresses, user, password, keep, expected) => {
    expect(readTurnForm(addresses, user, password, keep)).toEqual(expected);
  });

  it('is saved beside the STUN servers and replaced, never duplicated', () => {
    const first = listWithTurn(null, TURN)!;
    expect(first).toEqual([...DEFAULT_ICE, { urls: TURN.urls, username: 'ana', credential: 's3cret' }]);
    expect(turnEntryOf(first)).toEqual(TURN);
    const mine = [{ urls: 'stun:mine:3478' }, ...first.slice(2)];
    const second = listWithTurn(mine, { urls: ['turn:c:3478'], username: 'leo', credential: 'p' })!;
    expect(second).toEqual([{ urls: 'stun:mine:3478' }, { urls: 'turn:c:3478', username: 'leo', credential: 'p' }]);
    // Taking the TURN entry away leaves own STUN servers, or nothing to save at all.
    expect(listWithTurn(second, null)).toEqual([{ urls: 'stun:mine:3478' }]);
    expect(listWithTurn(first, null)).toBeNull();
    expect(turnEntryOf(DEFAULT_ICE)).toBeNull();
  });
});

describe('the reachability test', () => {
  it('marks each kind of candidate and crosses what never came once it ends', () => {
    let r = NOTHING_REACHED;
    r = noteCandidate(r, 'candidate:1 1 udp 2122260223 abcd.local 51000 typ host generation 0');
    expect(reachabilityLines(r, false).map((l) => `${l.label} ${l.mark}`)).toEqual(['Red local ✓', 'Internet (STUN) …', 'Retransmisión (TURN) …']);
    r = noteCandidate(r, 'candidate:2 1 udp 1686052607 203.0.113.9 40000 typ srflx raddr 0.0.0.0 rport 0');
    r = noteCandidate(r, 'garbage');
    expect(reachabilityLines(r, true).map((l) => `${l.label} ${l.mark}`)).toEqual(['Red local ✓', 'Internet (STUN) ✓', 'Retransmisión (TURN) ✗']);
    expect(noteCandidate(NOTHING_REACHED, 'candidate:3 1 udp 41885439 198.51.100.4 3478 typ relay raddr 1.2.3.4').turn).toBe(true);
  });
});

import { describe, expect, it } from 'vitest';
import { asRecord, isNewer } from '../../src/common/update-notice/compare';
import { relayBase } from '../../src/common/update-notice/relay';

describe('update notice version order', () => {
  it.each([
    [['1.2.1', ''], ['1.2', ''], true],
    [['1.2', ''], ['1.2.0', ''], false],
    [['1.2.0', '2026.11.28'], ['1.2.0', '2026.11.27'], true],
    [['1.2.0', ''], ['1.2.0', '2026.11.27'], false],
    [['0.10.0', ''], ['0.9.9', 'z'], true],
    [['x.1', ''], ['0.0.9', ''], true],
  ])('%j newer than %j: %s', (a, b, newer) =>
    expect(isNewer({ ver: a[0], build: a[1] }, { ver: b[0], build: b[1] })).toBe(newer));

  it('normalises records to text', () => {
    expect(asRecord({ ver: 2 })).toEqual({ ver: '2', build: '' });
    expect(asRecord(undefined)).toEqual({ ver: '', build: '' });
  });
});

describe('relay base for version.json', () => {
  it.each([
    ['https:', 'https://voran.example', 'wss://ignored', 'https://voran.example'],
    ['file:', 'null', ' wss://relay.mine.net/// ', 'https://relay.mine.net'],
    ['file:', 'null', 'WS://10.0.0.2:8080', 'http://10.0.0.2:8080'],
    ['file:', 'null', '', 'https://relay.voran.app'],
    ['file:', 'null', 'wss://abc-def.trycloudflare.com', 'https://relay.voran.app'],
  ])('%s page with setting %j', (protocol, origin, saved, base) =>
    expect(relayBase(protocol, origin, saved)).toBe(base));
});

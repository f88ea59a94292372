import { describe, expect, it } from 'vitest';
import { fingerprint, fromBase64Url, toBase64Url } from '../../../src/common/workspace/codec';
import { GUEST_ADDRESS, HTTPS_NEEDS_WSS, hostAddressRules, normaliseRelayAddress } from '../../../src/common/workspace/relay_address';
import { chunksOf, openSnapshot, sealSnapshot } from '../../../src/common/workspace/snapshot';

describe('fingerprint', () => {
  it('is the length and the 32-bit FNV-1a of the UTF-16 units', () => {
    expect(fingerprint('')).toBe('0:2166136261');
    expect(fingerprint('a')).toBe('1:3826002220');
    // The length counts UTF-16 units: an astral character is two.
    expect(fingerprint('😀')).toMatch(/^2:\d+$/);
    expect(fingerprint('ab')).not.toBe(fingerprint('ba'));
  });
});

describe('base64url', () => {
  it('round-trips every length without padding and refuses foreign characters', () => {
    for (let n = 0; n < 7; n++) {
      const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 97 + 250) & 255);
      const text = toBase64Url(bytes);
      expect(text).not.toMatch(/[=+/]/);
      expect([...fromBase64Url(text)]).toEqual([...bytes]);
    }
    expect(() => fromBase64Url('ab+c')).toThrow();
    expect(() => fromBase64Url('abcde')).toThrow();
  });
});

describe('relay addresses', () => {
  const cases: Array<[string, string, string]> = [
    // typed, the Mobile result, the Engine result (page on http)
    ['relay.example.com', 'wss://relay.example.com', 'ws://relay.example.com'],
    ['  https://relay.example.com/// ', 'wss://relay.example.com', 'wss://relay.example.com'],
    ['http://10.0.0.5:17890/', 'ws://10.0.0.5:17890', 'ws://10.0.0.5:17890'],
    ['ws://127.0.0.1:17890', 'ws://127.0.0.1:17890', 'ws://127.0.0.1:17890'],
    ['', 'Escribe la dirección del servidor', 'Escribe la dirección del relay'],
    ['ws://exa mple', 'Dirección de servidor no válida', 'Dirección de relay no válida'],
  ];
  it.each(cases)('%j', (typed, guest, host) => {
    const g = normaliseRelayAddress(typed, GUEST_ADDRESS);
    const h = normaliseRelayAddress(typed, hostAddressRules('http:'));
    expect(g.ok ? g.url : g.error).toBe(guest);
    expect(h.ok ? h.url : h.error).toBe(host);
  });

  it('refuses a plain ws:// relay on another machine from an https page, but not localhost', () => {
    expect(normaliseRelayAddress('10.0.0.5:17890', hostAddressRules('https:'))).toEqual({ ok: false, error: HTTPS_NEEDS_WSS });
    expect(normaliseRelayAddress('localhost:17890', hostAddressRules('https:'))).toEqual({ ok: true, url: 'ws://localhost:17890' });
    expect(normaliseRelayAddress('127.0.0.9:1', hostAddressRules('https:'))).toEqual({ ok: true, url: 'ws://127.0.0.9:1' });
  });
});

describe('the encrypted snapshot', () => {
  it('opens with its key and IV, in 12,000-byte chunks', async () => {
    const json = JSON.stringify({ name: 'Demo', pad: 'x'.repeat(50_000), r: Array.from({ length: 3000 }, (_, i) => i * 7919 % 1000) });
    const sealed = await sealSnapshot(json);
    const chunks = chunksOf(sealed.cipher);
    expect(chunks.length).toBe(Math.ceil(sealed.cipher.length / 12_000));
    const joined = new Uint8Array(chunks.flatMap((c) => [...fromBase64Url(c)]));
    expect(await openSnapshot(joined, sealed.iv, sealed.key)).toBe(json);
  });

  it('refuses a tampered, truncated or wrongly keyed snapshot', async () => {
    const sealed = await sealSnapshot('{"a":1}');
    const tampered = sealed.cipher.slice();
    tampered[0] ^= 1;
    await expect(openSnapshot(tampered, sealed.iv, sealed.key)).rejects.toThrow();
    await expect(openSnapshot(sealed.cipher.slice(0, -3), sealed.iv, sealed.key)).rejects.toThrow();
    const other = await sealSnapshot('{"a":1}');
    await expect(openSnapshot(sealed.cipher, sealed.iv, other.key)).rejects.toThrow();
  });
});

import { describe, expect, it } from 'vitest';
import { fetchLatest, trustEnvelope, updateBase } from '../../src/launcher/update/envelope';
import { importTrustedKeys } from '../../src/launcher/update/keys';
import { envelope, future, newSigner } from './fixtures';

const signer = newSigner();
const other = newSigner();
const manifest = JSON.stringify({
  format: 1, product: 'engine', channel: 'stable', version: '1.4.0', seq: 1, file: 'engine-1.4.0.tar.gz',
  sha256: 'b'.repeat(64), size: 10, expires: future(),
});
const ctxFor = (pem: string) => ({
  productId: 'engine', launcherVersion: '0.0.1', storedSeq: 0, now: () => Date.now(),
  keys: () => importTrustedKeys(pem),
});

describe('trusted keys', () => {
  it('reports NOKEY for a text without a key block', async () => {
    await expect(importTrustedKeys('')).rejects.toThrow('NOKEY');
    await expect(importTrustedKeys('-----BEGIN PRIVATE KEY-----\nAA==\n-----END PRIVATE KEY-----\n')).rejects.toThrow('NOKEY');
  });

  it('reports NOSUPPORT for a block that is not an Ed25519 key', async () => {
    await expect(importTrustedKeys('-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n')).rejects.toThrow('NOSUPPORT');
  });

  it('imports every block of the text', async () => {
    expect(await importTrustedKeys(other.publicPem + signer.publicPem)).toHaveLength(2);
  });
});

describe('envelope checks', () => {
  it('trusts an envelope signed by any of the keys', async () => {
    const m = await trustEnvelope(envelope(signer, manifest), ctxFor(other.publicPem + signer.publicPem));
    expect(m.version).toBe('1.4.0');
  });

  it('accepts white space inside the Base64 signature', async () => {
    const env = envelope(signer, manifest);
    env.sig = env.sig.replace(/(.{10})/g, '$1\n ');
    await expect(trustEnvelope(env, ctxFor(signer.publicPem))).resolves.toBeTruthy();
  });

  it.each([
    ['an array', []],
    ['a missing sig', { manifest }],
    ['a manifest object instead of text', { manifest: JSON.parse(manifest), sig: 'AA==' }],
    ['null', null],
  ])('refuses %s as an invalid answer', async (_n, body) => {
    await expect(trustEnvelope(body, ctxFor(signer.publicPem))).rejects.toThrow('Respuesta de actualizaciones no válida');
  });

  it.each([
    ['a signature of another key', () => envelope(other, manifest)],
    ['a manifest altered by one byte', () => ({ ...envelope(signer, manifest), manifest: manifest.replace('1.4.0', '1.4.1') })],
    ['a signature that is not Base64', () => ({ manifest, sig: '***' })],
    ['a truncated signature', () => ({ manifest, sig: envelope(signer, manifest).sig.slice(0, 40) })],
  ])('refuses %s with the signature message', async (_n, make) => {
    await expect(trustEnvelope(make(), ctxFor(signer.publicPem))).rejects.toThrow('La firma de la actualización NO es válida: se ignoró.');
  });

  it('parses the manifest only after the signature: signed junk fails as JSON, unsigned junk as signature', async () => {
    await expect(trustEnvelope(envelope(signer, '{nope'), ctxFor(signer.publicPem))).rejects.toThrow(SyntaxError);
    await expect(trustEnvelope(envelope(other, '{nope'), ctxFor(signer.publicPem))).rejects.toThrow('NO es válida');
  });
});

describe('fetching latest.json', () => {
  const answer = (status: number, body: unknown) => async () => new Response(JSON.stringify(body), { status });
  const base = { ...ctxFor(signer.publicPem), base: 'http://x', timeoutMs: 5000 };

  it('treats 404 as nothing published and other failures as server errors', async () => {
    await expect(fetchLatest({ ...base, fetch: answer(404, {}) })).resolves.toBeNull();
    await expect(fetchLatest({ ...base, fetch: answer(503, {}) })).rejects.toThrow('El servidor de actualizaciones respondió 503');
  });

  it('asks for stable/{id}/latest.json without cache', async () => {
    let seen: [string, RequestInit | undefined] = ['', undefined];
    const fetchFn = (async (url: string, init?: RequestInit) => {
      seen = [url, init];
      return new Response(JSON.stringify(envelope(signer, manifest)));
    }) as typeof fetch;
    await fetchLatest({ ...base, fetch: fetchFn });
    expect(seen[0]).toBe('http://x/stable/engine/latest.json');
    expect(seen[1]?.cache).toBe('no-store');
  });

  it('removes trailing slashes of the base and falls back to the default', () => {
    expect(updateBase('http://h/u///', 'd')).toBe('http://h/u');
    expect(updateBase('', 'https://d/')).toBe('https://d');
    expect(updateBase(null, 'https://d')).toBe('https://d');
  });
});

import { describe, expect, it } from 'vitest';
import { BLOB_BODY_FROM, blobBodyFetch, vlRequest, vlRequestJson } from '../../../src/engine/bridge';
import { fakeLauncher, type Reply } from './fake_launcher';

const session = { vl: 1 as const, tok: 'T0K' };

describe('file-API request', () => {
  it('posts with the token first, then the extra headers', async () => {
    const f = fakeLauncher();
    expect(await vlRequest({ session, fetch: f.fetch }, '/__vl/fs/read', { 'x-vl-path': 'a%20b' })).toBe('ok');
    expect(f.sent[0].url).toBe('/__vl/fs/read');
    expect(f.sent[0].init.method).toBe('POST');
    expect(Object.entries(f.sent[0].init.headers!)).toEqual([['x-vl', 'T0K'], ['x-vl-path', 'a%20b']]);
  });

  // The status line shows these messages inside a sentence, so each is plain Spanish text.
  it.each<[string, Reply, boolean, string]>([
    ['server sentence', { status: 409, body: 'No se puede escribir en esa carpeta\n' }, false, 'No se puede escribir en esa carpeta'],
    ['empty error body', { status: 500, body: '' }, false, 'error 500'],
    ['blank error body', { status: 404, body: '  \n' }, false, 'error 404'],
    ['network failure', 'network-error', false, 'No se pudo conectar con VORAN Launcher'],
    ['malformed JSON', { status: 200, body: '{"path":' }, true, 'La respuesta de VORAN Launcher no es válida'],
    ['empty JSON body', { status: 200, body: '' }, true, 'La respuesta de VORAN Launcher no es válida'],
  ])('%s', async (_n, reply, json, message) => {
    const f = fakeLauncher();
    f.queue.push(reply);
    const call = json ? vlRequestJson : vlRequest;
    await expect(call({ session, fetch: f.fetch }, '/__vl/fs/x')).rejects.toThrow(new Error(message));
  });
});

describe('the page fetch of the transport', () => {
  it('hands large bodies over as text Blobs with the same bytes, keeps headers, small bodies as they are', async () => {
    const seen: RequestInit[] = [];
    const f = blobBodyFetch(async (_url, init) => (seen.push(init ?? {}), { ok: true, status: 200, text: async () => '' }));
    const big = `{"n":"ñ","x":"${'x'.repeat(BLOB_BODY_FROM)}"}`;
    await f('/__vl/fs/save', { method: 'POST', headers: { 'x-vl': 't', 'content-type': 'text/html' }, body: big });
    await f('/__vl/title', { method: 'POST', headers: { 'x-vl': 't' }, body: 'VORAN Engine' });
    await f('/__vl/fs/list', { method: 'POST', headers: { 'x-vl': 't' }, body: '' });
    const blob = seen[0].body as Blob;
    expect(blob).toBeInstanceOf(Blob);
    expect([blob.type, await blob.text()]).toEqual(['text/plain;charset=utf-8', big]);
    expect(seen[0].headers).toEqual({ 'x-vl': 't', 'content-type': 'text/html' });
    expect(seen[1].body).toBe('VORAN Engine');
    expect('body' in seen[2]).toBe(false);
  });
});

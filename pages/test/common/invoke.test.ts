// invoke(): where a command goes, what it sends, and how answers and refusals come back.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { commandUrl, invoke } from '../../src/common/invoke';

type Call = { url: string; init: RequestInit };

function answerWith(status: number, body: string): Call[] {
  const calls: Call[] = [];
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    calls.push({ url, init });
    return new Response(body, { status });
  });
  return calls;
}

afterEach(() => vi.unstubAllGlobals());

describe('commandUrl', () => {
  it.each([
    ['voran:', 'list_products', 'voran://app/__ipc/list_products'],
    ['http:', 'list_products', '/__ipc/list_products'],
    ['https:', 'launch_product', '/__ipc/launch_product'],
    ['http:', 'a/b?c', '/__ipc/a%2Fb%3Fc'],
  ])('on %s sends %s to %s', (protocol, command, url) => {
    expect(commandUrl(command, protocol)).toBe(url);
  });
});

describe('invoke', () => {
  it('posts the arguments as one JSON object and resolves with the answer', async () => {
    const calls = answerWith(200, 'null');
    await expect(invoke('launch_product', { id: 'engine' })).resolves.toBeNull();
    expect(calls[0].init.method).toBe('POST');
    expect((calls[0].init.headers as Record<string, string>)['content-type']).toBe('application/json');
    expect(calls[0].init.body).toBe('{"id":"engine"}');
  });

  it('sends a raw body with its x-vl headers for install_product', async () => {
    const calls = answerWith(200, '"1.0.1"');
    const body = new Uint8Array([1, 2, 3]);
    await expect(invoke('install_product', { body, headers: { 'X-VL-ID': 'engine', 'x-vl-ver': '1.0.1' } }))
      .resolves.toBe('1.0.1');
    const headers = calls[0].init.headers as Record<string, string>;
    expect(headers).toEqual({ 'content-type': 'application/octet-stream', 'x-vl-id': 'engine', 'x-vl-ver': '1.0.1' });
    expect(calls[0].init.body).toBe(body);
  });

  it('rejects with the Spanish sentence of a refusal', async () => {
    answerWith(400, '"Producto desconocido"');
    await expect(invoke('launch_product', { id: 'x' })).rejects.toBe('Producto desconocido');
  });

  it.each([
    [403, ''],
    [500, 'no es json'],
    [400, '{"not":"a sentence"}'],
  ])('rejects with a generic sentence when the answer is %i %j', async (status, body) => {
    answerWith(status, body);
    await expect(invoke('list_products')).rejects.toBe('No se pudo comunicar con VORAN Launcher.');
  });

  it('rejects with the generic sentence when the request cannot be sent', async () => {
    vi.stubGlobal('fetch', async () => { throw new TypeError('network'); });
    await expect(invoke('app_info')).rejects.toBe('No se pudo comunicar con VORAN Launcher.');
  });
});

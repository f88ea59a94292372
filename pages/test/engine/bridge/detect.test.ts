import { describe, expect, it } from 'vitest';
import { detectLauncher, launcherPort } from '../../../src/engine/bridge';
import { fakeLauncher } from './fake_launcher';

const HELLO = { status: 200, body: JSON.stringify({ vl: 1, tok: 'abc' }) };

describe('launcher origin', () => {
  it.each([
    ['http://127.0.0.1:17871/', 17871],
    ['http://127.0.0.1:4567/engine/', 4567],
    ['http://127.0.0.1:123/', null],
    ['http://127.0.0.1:123456/', null],
    ['http://127.0.0.1/', null],
    ['https://127.0.0.1:17871/', null],
    ['http://localhost:17871/', null],
    ['http://127.0.0.2:17871/', null],
    ['file:///home/u/engine.html', null],
    ['not a url', null],
  ])('%s → %s', (href, port) => {
    expect(launcherPort(href)).toBe(port);
  });
});

describe('detection', () => {
  const run = async (over: { href?: string; isTopLevel?: boolean; isGamePage?: boolean }, reply = HELLO) => {
    const f = fakeLauncher();
    f.queue.push(reply);
    const d = await detectLauncher({ href: 'http://127.0.0.1:17871/', isTopLevel: true, isGamePage: false, fetch: f.fetch, ...over });
    return { d, sent: f.sent };
  };

  it('probes hello without cache or token and keeps the session', async () => {
    const { d, sent } = await run({});
    expect(d).toEqual({ guards: true, session: { vl: 1, tok: 'abc' } });
    expect(sent).toEqual([{ url: '/__vl/hello', init: { method: 'GET', cache: 'no-store' } }]);
  });

  it.each([
    ['a framed page', { isTopLevel: false }, true],
    ['a game page', { isGamePage: true }, true],
    ['a web origin', { href: 'https://example.com/' }, false],
  ])('%s never probes', async (_n, over, guards) => {
    const { d, sent } = await run(over);
    expect(d).toEqual({ guards, session: null });
    expect(sent).toEqual([]);
  });

  it('installs the guards only on the launcher window ports', async () => {
    expect((await run({ href: 'http://127.0.0.1:5000/' })).d).toEqual({ guards: false, session: { vl: 1, tok: 'abc' } });
  });

  it.each([
    ['non-2xx', { status: 403, body: JSON.stringify({ vl: 1, tok: 'abc' }) }],
    ['not JSON', { status: 200, body: '<html>' }],
    ['empty body', { status: 200, body: '' }],
    ['vl other than 1', { status: 200, body: JSON.stringify({ vl: '1', tok: 'abc' }) }],
    ['empty token', { status: 200, body: JSON.stringify({ vl: 1, tok: '' }) }],
    ['token not a string', { status: 200, body: JSON.stringify({ vl: 1, tok: 5 }) }],
    ['an array', { status: 200, body: '[1]' }],
    ['network failure', 'network-error' as const],
  ])('%s leaves web-page mode silently', async (_n, reply) => {
    expect((await run({}, reply as typeof HELLO)).d.session).toBeNull();
  });
});

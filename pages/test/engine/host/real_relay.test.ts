// The host and a Mobile guest through a real voran-relay on loopback (the `ws` package as the
// WebSocket): pairing, the encrypted download, validation and an edit each way.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { normalise } from '../../../src/engine/doc';
import { HostSession } from '../../../src/engine/host';
import { GuestSession } from '../../../src/mobile/session/guest_session';
import { realClock, type SocketLike } from '../../../src/common/workspace/socket';
import { demoProject, PIXEL } from '../../support/live_session';
import { relayBinary, relayBuilt, startRelay, type RealRelay } from '../../support/real_relay';
import { until } from '../../support/fake_relay';

const socket = (url: string) => new WebSocket(url) as unknown as SocketLike;

describe.skipIf(!relayBuilt)(`a session through ${relayBinary}`, () => {
  let relay: RealRelay;
  beforeAll(async () => {
    relay = await startRelay();
  }, 60_000);
  afterAll(async () => {
    await relay?.stop();
  }, 30_000);

  it('pairs by key and carries the project and edits both ways', async () => {
    const doc = demoProject();
    const host = new HostSession({
      socket, clock: realClock, random32: () => (Math.random() * 2 ** 32) >>> 0, doc: () => doc, savedMember: () => null,
      applied: () => undefined, changed: () => undefined, hostName: () => 'PC', pageProtocol: 'http:', ver: '1', build: 'b',
      notice: () => undefined, update: () => undefined,
    });
    host.start(relay.url);
    await until(() => host.connected, 'hosted');
    const guest = new GuestSession({
      socket, clock: realClock, hires: () => performance.now(), ver: '1', build: 'b',
      prepare: (json) => normalise(JSON.parse(json)), upkeep: () => undefined, opened: () => undefined, applied: () => undefined,
      saveLocal: async () => undefined, notice: () => undefined, update: () => undefined, visible: () => true,
      translate: (e) => String(e),
    });
    try {
      guest.join(host.key, 'Ana', relay.url);
      await until(() => host.pending.length === 1, 'pending');
      expect(await host.validate(host.pending[0].id, 'designer')).toBeNull();
      await until(() => guest.phase === 'open', 'open');
      const heroOf = (d: typeof doc) => d.layouts[0].objects.find((o) => o.name === 'Hero')!;
      heroOf(guest.doc!).anims![0].frames[3].d = PIXEL(333);
      await until(() => heroOf(doc).anims![0].frames[3].d === PIXEL(333), 'guest edit on the host');
      heroOf(doc).anims![0].frames[4].d = PIXEL(444);
      await until(() => heroOf(guest.doc!).anims![0].frames[4].d === PIXEL(444), 'host edit on the guest');
      host.stop();
      await until(() => guest.phase === 'ended', 'ended');
      expect(guest.endReason).toBe('El Host cerró la sesión');
    } finally {
      guest.leave();
      host.stop();
    }
  });
});

// A guest that reaches the host directly (hand-exchanged codes, a data channel instead of the
// relay) runs the same session: download, validation, edits both ways, refusals, the host leaving.
// Stream Play rides on the same links.
import { describe, expect, it } from 'vitest';
import { normalise, type Project } from '../../../src/engine/doc';
import { HostSession, NOT_ACCEPTING, WRONG_KEY } from '../../../src/engine/host';
import type { DirectAnswer } from '../../../src/engine/host/guest_link';
import type { ViewerPeer } from '../../../src/engine/host/stream_play';
import { GuestSession } from '../../../src/mobile/session/guest_session';
import { StreamPlayGuest, STREAM_ENDED, type StreamViewer } from '../../../src/mobile/session/stream_play';
import { DirectChannel } from '../../../src/common/workspace/data_channel';
import { directSocket } from '../../../src/common/workspace/direct_socket';
import { BOARD_CODE, GUEST_TOO_SLOW, offerCode, readHostAnswer } from '../../../src/common/workspace/direct_codes';
import { encodeCode } from '../../../src/common/workspace/connection_code';
import { FakeRelay, ManualClock, until } from '../../support/fake_relay';
import { channelPair, type FakeChannel } from '../../support/fake_channel';
import { demoProject, random32 } from '../../support/live_session';

const URL = 'ws://127.0.0.1:1';

interface Pending {
  sdp: string;
  open(): FakeChannel;
  closed: boolean;
}

function setup() {
  const relay = new FakeRelay();
  const clock = new ManualClock();
  const doc = demoProject();
  const notices: string[] = [];
  const offers: Pending[] = [];
  const host = new HostSession({
    socket: relay.connect, clock, random32, doc: () => doc, savedMember: () => null,
    applied: () => undefined, changed: () => undefined, hostName: () => 'PC de Leo', pageProtocol: 'http:',
    ver: '0.0.1', build: 'b1', notice: (t) => notices.push(t), update: () => undefined,
    direct: async (sdp) => {
      const [hostEnd, guestEnd] = channelPair();
      let resolve: (c: FakeChannel) => void = () => undefined;
      const channel = new Promise<FakeChannel>((r) => (resolve = r));
      const p: Pending = { sdp, closed: false, open: () => (resolve(hostEnd), guestEnd) };
      offers.push(p);
      const answer: DirectAnswer = { sdp: `answer to ${sdp}`, channel, close: () => void (p.closed = true) };
      return answer;
    },
  });
  return { relay, clock, doc, notices, offers, host };
}

type Setup = ReturnType<typeof setup>;

/** A Mobile guest with Stream Play wired in, as the page wires it. */
function guest(s: Setup, name: string) {
  const notices: string[] = [];
  const opened: Project[] = [];
  const viewers: Array<{ offer: string; closed: boolean }> = [];
  let stream: StreamPlayGuest;
  const session = new GuestSession({
    socket: s.relay.connect, clock: s.clock, hires: () => s.clock.now(), ver: '0.0.1', build: 'b1',
    prepare: (json) => normalise(JSON.parse(json)), upkeep: () => undefined,
    opened: (d) => opened.push(d), applied: () => undefined, saveLocal: async () => undefined,
    notice: (t) => notices.push(t), update: () => undefined, visible: () => true,
    translate: (err, context) => `${context}: ${String(err)}`,
    stream: (m) => stream.receive(m),
  });
  stream = new StreamPlayGuest({
    send: (m) => session.sendStream(m),
    viewer: (): StreamViewer => {
      const v = { offer: '', closed: false };
      viewers.push(v);
      return { answer: async (sdp) => ((v.offer = sdp), `answer to ${sdp}`), close: () => void (v.closed = true) };
    },
    notice: (t) => notices.push(t), update: () => undefined,
  });
  return { session, stream, notices, opened, viewers };
}

async function hosting(s: Setup) {
  s.host.start(URL);
  await until(() => s.host.connected, 'hosted');
}

/** The guest's code goes to the host, the host's answer comes back and the channel opens. */
async function connectDirect(s: Setup, g: ReturnType<typeof guest>, name: string, key = s.host.key) {
  const mine = `offer of ${name}`;
  const reply = await s.host.acceptDirect(offerCode(mine));
  if (!('code' in reply)) throw new Error(reply.error);
  const read = readHostAnswer(reply.code, mine);
  expect(read).toEqual({ ok: true, sdp: `answer to ${mine}` });
  const end = s.offers.find((o) => o.sdp === mine)!.open();
  const channel = new DirectChannel(end, async () => undefined, () => 'z');
  expect(g.session.joinDirect(key, name, () => directSocket(channel))).toBeNull();
  return end;
}

async function settle(s: Setup) {
  s.clock.advance(800);
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 1));
}

const wall = (doc: Project) => doc.layouts[0].objects.find((o) => o.name === 'Wall')!;

describe('a direct session', () => {
  it('downloads, is validated and carries edits both ways without the relay', async () => {
    const s = setup();
    await hosting(s);
    const ana = guest(s, 'Ana');
    await connectDirect(s, ana, 'Ana');
    await until(() => ana.session.phase === 'waiting', 'waiting');
    const pending = s.host.pending[0];
    expect(pending).toMatchObject({ name: 'Ana', dev: 'mobile' });
    expect(pending.id).toMatch(/^c[0-9a-z]{6}$/);
    expect(pending.link.kind).toBe('direct');
    expect(await s.host.validate(pending.id, 'designer')).toBeNull();
    await until(() => ana.session.phase === 'open', 'open');
    expect(ana.opened[0].next).toBe(4_000_000);
    // Only the host's own socket ever reached the relay.
    expect(s.relay.sockets).toHaveLength(1);

    wall(s.doc).color = '#abcdef';
    await settle(s);
    await until(() => wall(ana.session.doc!).color === '#abcdef', 'host change');
    wall(ana.session.doc!).x = 5;
    await settle(s);
    await until(() => ana.notices.includes('🔒 Tu perfil solo puede cambiar el aspecto de los objetos, no su posición ni propiedades'), 'refusal');
    await until(() => wall(ana.session.doc!).x === 100, 'correction');
  });

  it('refuses codes and keys it must refuse', async () => {
    const s = setup();
    expect(await s.host.acceptDirect(offerCode('x'))).toEqual({ error: NOT_ACCEPTING });
    await hosting(s);
    expect(await s.host.acceptDirect(encodeCode({ t: 'o', sdp: 'x', app: 'wb' }))).toEqual({ error: BOARD_CODE });
    const ana = guest(s, 'Ana');
    const end = await connectDirect(s, ana, 'Ana', s.host.key === '123456' ? '654321' : '123456');
    await until(() => ana.session.phase === 'denied', 'denied');
    expect(ana.session.status).toBe(`El Host rechazó la conexión: ${WRONG_KEY}`);
    expect(s.host.wrongKeys).toBe(1);
    s.clock.advance(250);
    await until(() => end.readyState === 'closed', 'closed');
    expect(s.host.guests.size).toBe(0);
  });

  it('drops an answer never pasted after five minutes', async () => {
    const s = setup();
    await hosting(s);
    const reply = await s.host.acceptDirect(offerCode('slow'));
    expect('code' in reply).toBe(true);
    s.clock.advance(299_000);
    expect(s.offers[0].closed).toBe(false);
    s.clock.advance(1_000);
    expect(s.offers[0].closed).toBe(true);
    expect(s.notices).toContain(GUEST_TOO_SLOW);
    s.offers[0].open();
    for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 1));
    expect(s.host.guests.size).toBe(0);
  });

  it('says goodbye to direct guests when hosting stops and forgets one that goes', async () => {
    const s = setup();
    await hosting(s);
    const ana = guest(s, 'Ana');
    const bea = guest(s, 'Bea');
    await connectDirect(s, ana, 'Ana');
    const beaEnd = await connectDirect(s, bea, 'Bea');
    await until(() => s.host.pending.length === 2, 'two pending');
    for (const p of [...s.host.pending]) expect(await s.host.validate(p.id, 'designer')).toBeNull();
    await until(() => ana.session.phase === 'open' && bea.session.phase === 'open', 'open');
    beaEnd.close();
    await until(() => s.host.validated.length === 1, 'Bea forgotten');
    expect((s.doc.journal!.entries as Array<{ text?: string }>).some((e) => e.text === 'Bea se desconectó')).toBe(true);
    s.host.stop();
    await until(() => ana.session.phase === 'ended', 'ended');
    expect(ana.session.endReason).toBe('El Host cerró la sesión');
  });
});

describe('Stream Play', () => {
  function viewerPeers() {
    const made: Array<{ accepted: string; closed: boolean }> = [];
    const factory = (): ViewerPeer => {
      const p = { accepted: '', closed: false };
      made.push(p);
      return { offer: async () => `stream offer ${made.length}`, accept: async (sdp) => void (p.accepted = sdp), close: () => void (p.closed = true) };
    };
    return { made, factory };
  }

  it('invites, offers, counts viewers, forgets a guest that goes and ends for everybody', async () => {
    const s = setup();
    await hosting(s);
    const ana = guest(s, 'Ana');
    const bea = guest(s, 'Bea');
    await connectDirect(s, ana, 'Ana');
    await until(() => s.host.pending.length === 1);
    await s.host.validate(s.host.pending[0].id, 'designer');
    await until(() => ana.session.phase === 'open');

    const peers = viewerPeers();
    s.host.stream.start(peers.factory);
    await until(() => ana.stream.asking, 'Ana invited');
    expect(ana.stream).toMatchObject({ invited: true, host: 'PC de Leo' });

    // A direct guest validated while Stream Play runs is invited at once.
    await connectDirect(s, bea, 'Bea');
    await until(() => s.host.pending.length === 1);
    await s.host.validate(s.host.pending[0].id, 'designer');
    await until(() => bea.stream.asking, 'Bea invited');

    ana.stream.join();
    expect(ana.stream.status).toBe('Conectando con el Host…');
    await until(() => peers.made[0]?.accepted === 'answer to stream offer 1', 'answer reached the host');
    expect(ana.viewers[0].offer).toBe('stream offer 1');
    await until(() => ana.stream.viewers === 1, 'count');
    bea.stream.join();
    await until(() => ana.stream.viewers === 2 && bea.stream.viewers === 2, 'two viewers');
    bea.stream.leave();
    await until(() => peers.made[1].closed && ana.stream.viewers === 1, 'Bea left');

    bea.stream.join();
    await until(() => s.host.stream.viewers.size === 2, 'Bea back');
    const beaGuest = s.host.validated.find((g) => g.name === 'Bea')!;
    s.host.kick(beaGuest.id);
    await until(() => s.host.stream.viewers.size === 1 && ana.stream.viewers === 1, 'kicked viewer forgotten');

    s.host.stop();
    await until(() => ana.notices.includes(STREAM_ENDED), 'ended');
    expect(ana.stream.watching).toBe(false);
    expect(ana.viewers[0].closed).toBe(true);
    expect(peers.made.every((p) => p.closed)).toBe(true);
  });

  it('reaches relay guests too: invited when it starts, not when validated later', async () => {
    const s = setup();
    await hosting(s);
    const ana = guest(s, 'Ana');
    expect(ana.session.join(s.host.key, 'Ana', URL)).toBe(URL);
    await until(() => s.host.pending.length === 1);
    await s.host.validate(s.host.pending[0].id, 'designer');
    await until(() => ana.session.phase === 'open');
    const peers = viewerPeers();
    s.host.stream.start(peers.factory);
    await until(() => ana.stream.asking, 'invited through the relay');
    ana.stream.join();
    await until(() => peers.made[0]?.accepted === 'answer to stream offer 1', 'answer through the relay');

    const bea = guest(s, 'Bea');
    bea.session.join(s.host.key, 'Bea', URL);
    await until(() => s.host.pending.length === 1);
    await s.host.validate(s.host.pending[0].id, 'designer');
    await until(() => bea.session.phase === 'open');
    await settle(s);
    expect(bea.stream.invited).toBe(false);
  });

  it('answers a join after it stopped with its end, and ignores what a pending guest sends', async () => {
    const s = setup();
    await hosting(s);
    const ana = guest(s, 'Ana');
    await connectDirect(s, ana, 'Ana');
    await until(() => s.host.pending.length === 1);
    const peers = viewerPeers();
    s.host.stream.start(peers.factory);
    // Not validated yet: not invited, and a join it sends is ignored.
    ana.session.phase = 'open';
    expect(ana.session.sendStream({ k: 'join' })).toBe(true);
    ana.session.phase = 'waiting';
    await settle(s);
    expect(ana.stream.invited).toBe(false);
    expect(s.host.stream.viewers.size).toBe(0);
    s.host.stream.stop();
    await s.host.validate(s.host.pending[0].id, 'designer');
    await until(() => ana.session.phase === 'open');
    ana.stream.watching = true; // a player left open from an earlier invitation
    expect(ana.session.sendStream({ k: 'join' })).toBe(true);
    await until(() => ana.notices.includes(STREAM_ENDED), 'told it ended');
    expect(peers.made).toHaveLength(0);
  });
});

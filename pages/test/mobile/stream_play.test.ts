// Watching the Host's Stream Play on the phone: the invitation's chip and dialog, answering the
// offer of the current peer only, and the ways it ends.
import { describe, expect, it } from 'vitest';
import { CONNECTING, STREAM_ENDED, StreamPlayGuest } from '../../src/mobile/session/stream_play';
import type { JsonObject } from '../../src/common/workspace/frames';

function guest(online = true) {
  const sent: JsonObject[] = [];
  const notices: string[] = [];
  const peers: Array<{ offer: string; closed: boolean; answer: (sdp: string) => void }> = [];
  const sp = new StreamPlayGuest({
    send: (m) => (online ? (sent.push(m), true) : false),
    viewer: () => {
      const p = { offer: '', closed: false, answer: (_: string) => undefined as void };
      peers.push(p);
      return {
        answer: (sdp) => new Promise<string>((resolve) => { p.offer = sdp; p.answer = resolve; }),
        close: () => void (p.closed = true),
      };
    },
    notice: (t) => notices.push(t),
    update: () => undefined,
  });
  return { sp, sent, notices, peers };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

describe('Stream Play on the phone', () => {
  it('asks once per invitation and keeps the chip after "Ahora no"', () => {
    const { sp } = guest();
    sp.receive({ t: 'stm', k: 'inv', host: 'PC de Leo' });
    expect(sp).toMatchObject({ invited: true, asking: true, host: 'PC de Leo' });
    sp.decline();
    expect(sp).toMatchObject({ invited: true, asking: false });
    sp.receive({ t: 'stm', k: 'lv', n: 3 });
    expect(sp.asking).toBe(false);
    sp.receive({ t: 'stm', k: 'inv' });
    expect(sp).toMatchObject({ asking: true, host: 'Host' });
  });

  it('answers only the offer of the peer it still has, and "Salir" tells the Host', async () => {
    const { sp, sent, peers } = guest();
    sp.receive({ t: 'stm', k: 'offer', sdp: 'ignored: not watching' });
    expect(peers).toHaveLength(0);
    sp.receive({ t: 'stm', k: 'inv', host: 'Leo' });
    sp.join();
    expect(sent).toEqual([{ t: 'stm', k: 'join' }]);
    expect(sp).toMatchObject({ watching: true, asking: false, status: CONNECTING });
    sp.receive({ t: 'stm', k: 'offer', sdp: 'first' });
    sp.receive({ t: 'stm', k: 'offer', sdp: 'second' });
    expect(peers[0].closed).toBe(true);
    peers[0].answer('late answer');
    peers[1].answer('answer 2');
    await tick();
    expect(sent.slice(1)).toEqual([{ t: 'stm', k: 'answer', sdp: 'answer 2' }]);
    sp.playing();
    expect(sp.status).toBe('');
    sp.leave();
    expect(sent.at(-1)).toEqual({ t: 'stm', k: 'leave' });
    expect(sp.watching).toBe(false);
    expect(peers[1].closed).toBe(true);
  });

  it('ends with its notice when the Host stops, and quietly when the session is gone', () => {
    const a = guest();
    a.sp.receive({ t: 'stm', k: 'inv' });
    a.sp.join();
    a.sp.receive({ t: 'stm', k: 'end' });
    expect(a.sp).toMatchObject({ watching: false, invited: false, asking: false });
    expect(a.notices).toEqual([STREAM_ENDED]);
    const b = guest();
    b.sp.receive({ t: 'stm', k: 'end' });
    b.sp.receive({ t: 'stm', k: 'inv' });
    b.sp.reset();
    expect(b.sp.invited).toBe(false);
    expect(b.notices).toEqual([]);
    // Offline, joining opens nothing.
    const c = guest(false);
    c.sp.receive({ t: 'stm', k: 'inv' });
    c.sp.join();
    expect(c.sp.watching).toBe(false);
  });
});

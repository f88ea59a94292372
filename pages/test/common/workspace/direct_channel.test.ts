// Session messages over a direct data channel (pieces, order, the sender's buffer waits) and the
// connection codes each side reads.
import { describe, expect, it } from 'vitest';
import { DirectChannel } from '../../../src/common/workspace/data_channel';
import { encodeCode, DAMAGED_CODE, NO_PREFIX } from '../../../src/common/workspace/connection_code';
import {
  BOARD_ANSWER, BOARD_CODE, NOT_A_PEER_REQUEST, NOT_HOST_ANSWER, OWN_OFFER, answerCode, offerCode, readGuestOffer, readHostAnswer,
} from '../../../src/common/workspace/direct_codes';
import type { JsonObject } from '../../../src/common/workspace/frames';
import { until } from '../../support/fake_relay';
import { channelPair } from '../../support/fake_channel';

const tick = () => new Promise<void>((r) => setTimeout(r, 0));

function pair() {
  const [a, b] = channelPair();
  let n = 0;
  const ids = () => `p${n++}`;
  const sender = new DirectChannel(a, () => tick(), ids);
  const receiver = new DirectChannel(b, () => tick(), ids);
  const got: JsonObject[] = [];
  receiver.onMessage = (m) => got.push(m);
  return { a, b, sender, receiver, got };
}

describe('a direct channel', () => {
  it('sends long messages in pieces, keeps the order and joins them on arrival', async () => {
    const { a, sender, got } = pair();
    const big = 'x'.repeat(95_000);
    void sender.send({ t: 'chunk', i: 0, d: big });
    void sender.send({ t: 'blobEnd' });
    await until(() => got.length === 2);
    expect(got[0]).toEqual({ t: 'chunk', i: 0, d: big });
    expect(got[1]).toEqual({ t: 'blobEnd' });
    expect(a.sent).toHaveLength(5); // four pieces of 30,000 characters, then the short message
    expect(a.sent.slice(0, 4).every((t) => JSON.parse(t).z === 'p0')).toBe(true);
  });

  it('waits for a full buffer after ten pieces and goes on once it fell to 500,000 bytes', async () => {
    const { a, sender, got } = pair();
    a.bufferedAmount = 2_500_000;
    void sender.send({ t: 'huge', d: 'y'.repeat(12 * 30_000) });
    await until(() => a.sent.length === 10);
    for (let i = 0; i < 5; i++) await tick();
    expect(a.sent).toHaveLength(10);
    a.bufferedAmount = 600_000;
    for (let i = 0; i < 5; i++) await tick();
    expect(a.sent).toHaveLength(10);
    a.bufferedAmount = 400_000;
    await until(() => got.length === 1);
    expect((got[0].d as string).length).toBe(360_000);
  });

  it('drops sends once closed and tells both ends once', async () => {
    const { a, sender, receiver } = pair();
    let ends = 0;
    sender.onClose = () => (ends += 1);
    receiver.onClose = () => (ends += 10);
    receiver.close();
    await until(() => ends === 11);
    await sender.send({ t: 'late' });
    expect(a.sent).toHaveLength(0);
    expect(sender.open).toBe(false);
  });
});

describe('connection codes of a direct session', () => {
  const offer = offerCode('v=0 offer');
  it.each([
    ['a guest offer', `  mira: ${offer.slice(0, 20)}\n${offer.slice(20)}. ¡gracias!`, { ok: true, sdp: 'v=0 offer' }],
    ['a board offer', encodeCode({ t: 'o', sdp: 'x', app: 'wb' }), { ok: false, error: BOARD_CODE }],
    ['an answer', answerCode('v=0 answer'), { ok: false, error: NOT_A_PEER_REQUEST }],
    ['an offer without a description', encodeCode({ t: 'o', app: 'vw' }), { ok: false, error: NOT_A_PEER_REQUEST }],
    ['text without a code', 'hola', { ok: false, error: NO_PREFIX }],
    ['a cut code', offer.slice(0, offer.length - 9), { ok: false, error: DAMAGED_CODE }],
  ])('the host reads %s', (_label, text, expected) => {
    expect(readGuestOffer(text)).toEqual(expected);
  });

  it.each([
    ['the host answer', answerCode('v=0 answer'), { ok: true, sdp: 'v=0 answer' }],
    ['its own offer', offer, { ok: false, error: OWN_OFFER }],
    ['another offer', offerCode('v=0 other'), { ok: false, error: NOT_HOST_ANSWER }],
    ['a board answer', encodeCode({ t: 'a', sdp: 'x', app: 'wb' }), { ok: false, error: BOARD_ANSWER }],
  ])('the guest reads %s', (_label, text, expected) => {
    expect(readHostAnswer(text, 'v=0 offer')).toEqual(expected);
  });
});

// ZozuRivoz: connection codes, exact pixel patches, long messages in pieces, and a Host with two
// guests drawing at once over paired in-memory channels.
import { describe, expect, it } from 'vitest';
import { DAMAGED_CODE, NO_PREFIX, decodeCode, encodeCode } from '../../../src/common/workspace/connection_code';
import { PieceJoiner, splitMessage } from '../../../src/common/workspace/message_pieces';
import { BoardGuest, BoardHost, WRONG_ROOM, type RawChannel } from '../../../src/mobile/zozu/board_room';
import { applyPatch, decodePatch, diffImages, encodePatch, invertPatch, type Image } from '../../../src/mobile/zozu/patch';
import { ManualClock, until } from '../../support/fake_relay';

const image = (w: number, h: number, fill = 255): Image => ({ w, h, data: new Uint8ClampedArray(w * h * 4).fill(fill) });
const paint = (img: Image, x: number, y: number, rgba: number[]) => img.data.set(rgba, (y * img.w + x) * 4);

describe('connection codes', () => {
  it('round-trip through noise around them and stop at the first foreign character', () => {
    const code = encodeCode({ t: 'o', sdp: 'v=0\r\n'.repeat(50), app: 'wb' });
    expect(code.startsWith('VWC1.')).toBe(true);
    const pasted = `Mi código:\n${code.slice(0, 20)}\n  ${code.slice(20)} ¡gracias!`;
    expect(decodeCode(pasted)).toEqual({ ok: true, code: { t: 'o', sdp: 'v=0\r\n'.repeat(50), app: 'wb' } });
  });

  it.each([
    ['hola', NO_PREFIX],
    ['VWC1.', DAMAGED_CODE],
    ['VWC1.abcdef', DAMAGED_CODE],
  ])('%j is refused', (text, error) => {
    expect(decodeCode(text)).toEqual({ ok: false, error });
  });

  it('refuses a truncated code', () => {
    const code = encodeCode({ t: 'a', sdp: 'x'.repeat(400), app: 'wb' });
    expect(decodeCode(code.slice(0, -10))).toEqual({ ok: false, error: DAMAGED_CODE });
  });
});

describe('patches', () => {
  it('cover the changed pixels only, and undo with the inverse', () => {
    const before = image(10, 8);
    const after = image(10, 8);
    paint(after, 2, 3, [255, 0, 0, 255]);
    paint(after, 6, 5, [0, 0, 255, 255]);
    const p = diffImages(before, after)!;
    expect([p.x, p.y, p.w, p.h]).toEqual([2, 3, 5, 3]);
    expect([...p.mask].filter(Boolean)).toHaveLength(2);
    const wire = decodePatch({ x: p.x, y: p.y, w: p.w, h: p.h, d: encodePatch(p) }, { w: 10, h: 8 })!;
    const copy = image(10, 8);
    applyPatch(copy, wire);
    expect(copy.data).toEqual(after.data);
    applyPatch(copy, invertPatch(p, before));
    expect(copy.data).toEqual(before.data);
    expect(diffImages(before, image(10, 8))).toBeNull();
  });

  it('refuses a rectangle outside the board and data of the wrong size', () => {
    const p = diffImages(image(4, 4), (() => { const i = image(4, 4); paint(i, 3, 3, [0, 0, 0, 0]); return i; })())!;
    const d = encodePatch(p);
    expect(decodePatch({ x: 3, y: 3, w: 1, h: 1, d }, { w: 4, h: 4 })).not.toBeNull();
    expect(decodePatch({ x: 4, y: 3, w: 1, h: 1, d }, { w: 4, h: 4 })).toBeNull();
    expect(decodePatch({ x: -1, y: 0, w: 1, h: 1, d }, { w: 4, h: 4 })).toBeNull();
    expect(decodePatch({ x: 0, y: 0, w: 2, h: 1, d }, { w: 4, h: 4 })).toBeNull();
    expect(decodePatch({ x: 0, y: 0, w: 1, h: 1, d: 'x!' }, { w: 4, h: 4 })).toBeNull();
  });
});

describe('long messages', () => {
  it('travel in 30,000-character pieces and are joined in any order', () => {
    const message = { t: 'welcome', snap: 'q'.repeat(70_000) };
    const texts = splitMessage(message, () => 'abc123');
    expect(texts).toHaveLength(3);
    const joiner = new PieceJoiner();
    expect(joiner.receive(texts[2])).toBeUndefined();
    expect(joiner.receive(texts[0])).toBeUndefined();
    expect(joiner.receive(texts[1])).toEqual(message);
    expect(splitMessage({ t: 'ping' }, () => 'x')).toEqual(['{"t":"ping"}']);
  });
});

/** Two ends of an in-memory data channel; delivery is asynchronous like the real one. */
function pair(): [RawChannel, RawChannel] {
  const make = (): RawChannel & { other?: RawChannel; open: boolean } => ({
    open: true, onmessage: null, onclose: null,
    send(text) {
      if (!this.open) throw new Error('closed');
      const other = this.other!;
      queueMicrotask(() => other.onmessage?.(text));
    },
    close() {
      if (!this.open) return;
      this.open = false;
      const other = this.other as RawChannel & { open: boolean };
      other.open = false;
      queueMicrotask(() => {
        this.onclose?.();
        other.onclose?.();
      });
    },
  });
  const a = make(), b = make();
  a.other = b;
  b.other = a;
  return [a, b];
}

function room(w = 64, h = 48) {
  const clock = new ManualClock();
  const notices: string[] = [];
  const host = new BoardHost('123456', { name: 'Lluvia de ideas', w, h, bg: '#ffffff' }, image(w, h), 'Leo', { clock, random: Math.random, notice: (t) => notices.push(t), changed: () => undefined });
  const join = (name: string, key = '123 456') => {
    const [hostEnd, guestEnd] = pair();
    const ended: string[] = [];
    const g = new BoardGuest(guestEnd, { key, name }, { clock, random: Math.random, welcomed: () => undefined, changed: () => undefined, ended: (r) => ended.push(r) });
    host.addGuest(hostEnd);
    g.opened();
    return { g, ended };
  };
  return { clock, host, join, notices };
}

describe('a shared board', () => {
  it('welcomes guests and ends with identical pixels after both draw at once', async () => {
    const r = room();
    const a = r.join('Ana');
    const b = r.join('Bea');
    await until(() => !!a.g.master && !!b.g.master);
    expect(r.notices).toEqual(['Ana se unió a la pizarra', 'Bea se unió a la pizarra']);
    expect(a.g.you!.color).toBe('#4dabf7');
    expect(b.g.you!.color).toBe('#51cf66');
    const stroke = (g: BoardGuest, x: number, colour: number[]) => {
      const before = g.visible()!;
      const after: Image = { ...before, data: new Uint8ClampedArray(before.data) };
      for (let y = 0; y < 10; y++) paint(after, x, y, colour);
      g.draw(diffImages(before, after)!);
    };
    stroke(a.g, 5, [255, 0, 0, 255]);
    stroke(b.g, 5, [0, 255, 0, 255]); // the same column: the Host's order decides
    stroke(b.g, 20, [0, 0, 255, 255]);
    const hostPatch = diffImages(r.host.master, (() => { const i = { ...r.host.master, data: new Uint8ClampedArray(r.host.master.data) }; paint(i, 40, 40, [9, 9, 9, 255]); return i; })())!;
    r.host.draw(hostPatch);
    // Before confirmation Ana still sees her own stroke on top.
    expect([...a.g.visible()!.data.subarray((2 * 64 + 5) * 4, (2 * 64 + 5) * 4 + 4)]).toEqual([255, 0, 0, 255]);
    await until(() => a.g.seq === 4 && b.g.seq === 4 && !a.g.pending.length && !b.g.pending.length, 'confirmed');
    expect(a.g.master!.data).toEqual(r.host.master.data);
    expect(b.g.master!.data).toEqual(r.host.master.data);
    expect([...r.host.master.data.subarray(5 * 4, 5 * 4 + 4)]).toEqual([0, 255, 0, 255]);
  });

  it('refuses a wrong room id, and a patch outside the board changes nothing', async () => {
    const r = room();
    const wrong = r.join('Intruso', '654321');
    await until(() => wrong.ended.length === 1);
    expect(wrong.ended).toEqual([WRONG_ROOM]);
    const a = r.join('Ana');
    await until(() => !!a.g.master);
    const before = new Uint8ClampedArray(r.host.master.data);
    (a.g as unknown as { channel: { send(m: unknown): void } }).channel.send({ t: 'px', id: 'x', x: 60, y: 0, w: 8, h: 1, d: encodePatch({ x: 0, y: 0, w: 8, h: 1, mask: new Uint8Array(8).fill(1), rgba: new Uint8Array(32) }) });
    await new Promise((res) => setTimeout(res, 5));
    expect(r.host.seq).toBe(0);
    expect(r.host.master.data).toEqual(before);
  });

  it('sends a 1280 × 720 board in pieces that the guest joins', async () => {
    const r = room(1280, 720);
    for (let i = 0; i < r.host.master.data.length; i += 4) r.host.master.data[i] = (i * 2654435761) >>> 24;
    const a = r.join('Ana');
    await until(() => !!a.g.master || a.ended.length > 0);
    expect(a.ended).toEqual([]);
    // Compared as bytes: a deep equality over 3.6 million elements would take the test's time.
    expect(Buffer.compare(Buffer.from(a.g.master!.data), Buffer.from(r.host.master.data))).toBe(0);
  });

  it('ends a guest whose Host stops answering, or closes the room', async () => {
    const r = room();
    const a = r.join('Ana');
    await until(() => !!a.g.master);
    r.host.close();
    await until(() => a.ended.length === 1);
    expect(a.ended).toEqual(['El Host cerró la pizarra.']);
    const r2 = room();
    const b = r2.join('Bea');
    await until(() => !!b.g.master);
    (r2.host as unknown as { peers: Set<unknown> }).peers.clear(); // a Host that went silent
    // A phone that slept two minutes: its timers did not run, so waking is not the Host's silence.
    const timers = (r2.clock as unknown as { timers: Map<number, { at: number }> }).timers;
    r2.clock.t += 120_000;
    for (const timer of timers.values()) timer.at += 120_000;
    r2.clock.advance(3_000);
    expect(b.ended).toEqual([]);
    r2.clock.advance(12_000);
    expect(b.ended).toEqual(['El Host dejó de responder.']);
  });
});

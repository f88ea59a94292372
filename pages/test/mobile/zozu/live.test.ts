// What keeps a live board honest over time: the resume marker, others' pointers fading, the
// pointer throttle, the pending guest's 5 minutes, and the bridge between the editor and the room
// (undo travels as the inverse patch and leaves others' pixels alone).
import { describe, expect, it } from 'vitest';
import type { Animation } from '../../../src/engine/doc/index';
import { bitmapFromDataUrl } from '../../../src/common/pixels/png';
import { SpriteModel } from '../../../src/common/sprite/model';
import { BoardGuest, BoardHost, type RawChannel } from '../../../src/mobile/zozu/board_room';
import { BoardSync } from '../../../src/mobile/zozu/board_sync';
import { GUEST_FAILED, GUEST_SLOW, GuestConnectWatch, PENDING_FAILING, PENDING_TIMED_OUT, PendingGuest } from '../../../src/mobile/zozu/connect_watch';
import { PointerTable, PointerThrottle } from '../../../src/mobile/zozu/pointers';
import { RESUME_KEY, takeMarker, writeMarker } from '../../../src/mobile/zozu/resume';
import { cleanText, textSize } from '../../../src/mobile/zozu/text_size';
import { ManualClock, until } from '../../support/fake_relay';

function memoryStorage() {
  const map = new Map<string, string>();
  return { map, getItem: (k: string) => map.get(k) ?? null, setItem: (k: string, v: string) => void map.set(k, v), removeItem: (k: string) => void map.delete(k) };
}

describe('the resume marker', () => {
  const now = 10_000_000;
  it.each([
    ['a Host\'s fresh marker', { role: 'host', pid: 'p1', key: '123456', name: 'Leo', t: now - 60_000 }, { role: 'host', pid: 'p1', key: '123456', name: 'Leo', t: now - 60_000 }],
    ['a waiting guest\'s', { role: 'join', key: '654321', name: 'Ana', t: now - 44 * 60_000 }, { role: 'join', key: '654321', name: 'Ana', t: now - 44 * 60_000 }],
    ['one older than 45 minutes', { role: 'host', pid: 'p1', key: '123456', name: 'Leo', t: now - 45 * 60_000 }, null],
    ['one without a six-digit id', { role: 'join', key: '12345', name: 'Ana', t: now }, null],
    ['one of no known role', { role: 'spy', key: '123456', t: now }, null],
  ])('%s', (_, stored, expected) => {
    const s = memoryStorage();
    s.setItem(RESUME_KEY, JSON.stringify(stored));
    expect(takeMarker(s, now)).toEqual(expected);
    expect(s.map.has(RESUME_KEY)).toBe(expected !== null);
  });

  it('is written with its time and survives damaged storage text', () => {
    const s = memoryStorage();
    writeMarker(s, { role: 'join', name: 'Ana', key: '111222' }, 42);
    expect(JSON.parse(s.map.get(RESUME_KEY)!)).toEqual({ role: 'join', name: 'Ana', key: '111222', t: 42 });
    s.setItem(RESUME_KEY, '{oops');
    expect(takeMarker(s, 50)).toBeNull();
    expect(s.map.size).toBe(0);
  });
});

describe('pointers', () => {
  it('fade after 4 s, never below 15 %, and are gone after 8 s or when taken off', () => {
    const t = new PointerTable();
    t.set('g1', 10, 20, 0);
    t.set('g2', 5, 5, 0);
    t.set('g2', null, null, 100);
    const opacity = (now: number) => t.shown(now).map((p) => Math.round(p.opacity * 100));
    expect(t.shown(3_000)).toEqual([{ id: 'g1', x: 10, y: 20, opacity: 1 }]);
    expect(t.shown(6_000)[0].opacity).toBeCloseTo(0.575);
    expect(opacity(7_999)).toEqual([15]);
    expect(opacity(8_001)).toEqual([]);
  });

  it('are sent at most every 90 ms and the last position is never lost', () => {
    const clock = new ManualClock();
    const sent: Array<[number | null, number | null]> = [];
    const th = new PointerThrottle(clock, (x, y) => sent.push([x, y]));
    th.move(1, 1);
    th.move(2, 2);
    th.move(3, 3);
    clock.advance(50);
    expect(sent).toEqual([[1, 1]]);
    clock.advance(40);
    expect(sent).toEqual([[1, 1], [3, 3]]);
    clock.advance(500);
    th.move(null, null);
    expect(sent.at(-1)).toEqual([null, null]);
  });
});

describe('waiting for a connection', () => {
  it('drops a pending guest after 5 minutes; a failure meanwhile only changes the status', () => {
    const clock = new ManualClock();
    const status: string[] = [];
    let dropped = 0;
    const p = new PendingGuest(clock, (t) => status.push(t), () => dropped++);
    clock.advance(60_000);
    p.failed();
    expect([status.at(-1), dropped]).toEqual([PENDING_FAILING, 0]);
    clock.advance(240_000);
    expect([status.at(-1), dropped]).toEqual([PENDING_TIMED_OUT, 1]);
    const ok = new PendingGuest(clock, () => undefined, () => dropped++);
    ok.settle();
    clock.advance(300_000);
    expect(dropped).toBe(1);
  });

  it('tells a guest it is slow, then after 20 s that it failed, unless it connected', () => {
    const clock = new ManualClock();
    const status: string[] = [];
    const w = new GuestConnectWatch(clock, (t) => status.push(t));
    w.failed();
    clock.advance(19_999);
    expect(status).toEqual([GUEST_SLOW]);
    clock.advance(1);
    expect(status).toEqual([GUEST_SLOW, GUEST_FAILED]);
    const late = new GuestConnectWatch(clock, (t) => status.push(t));
    late.failed();
    late.open();
    clock.advance(30_000);
    expect(status.at(-1)).toBe(GUEST_SLOW);
  });
});

describe('the text tool', () => {
  it('remembers only its own sizes and keeps one line of at most 200 characters', () => {
    expect([textSize('48'), textSize('13'), textSize(null)]).toEqual([48, 20, 20]);
    expect(cleanText('  hola\n  mundo ')).toBe('hola mundo');
    expect([...cleanText('ñ'.repeat(250))]).toHaveLength(200);
  });
});

/** Two ends of an in-memory data channel, delivering asynchronously. */
function pair(): [RawChannel, RawChannel] {
  const make = (): RawChannel & { other?: RawChannel } => ({
    onmessage: null, onclose: null,
    send(text) { const o = this.other!; queueMicrotask(() => o.onmessage?.(text)); },
    close() { /* not needed here */ },
  });
  const a = make(), b = make();
  a.other = b;
  b.other = a;
  return [a, b];
}

/** A sprite editor's model on a board, bridged to a room like the page does it. */
function editorOn(w: number, h: number, clock: ManualClock) {
  let next = 100;
  const anim: Animation = { id: 1, name: 'Pizarra', fps: 8, loop: true, cw: w, ch: h, frames: [] };
  const model = SpriteModel.fromAnimation(anim, () => next++, bitmapFromDataUrl, 4096);
  const cel = () => model.cel(model.activeFrame, model.activeLayer.id);
  const sync = new BoardSync({ read: cel, write: (d) => model.setCelPixels(d), busy: () => model.stroking, shown: () => undefined }, clock);
  const line = (colour: [number, number, number, number], x0: number, y0: number, x1: number, y1: number) => {
    model.primary = colour;
    model.begin('pencil', x0, y0);
    model.drag(x1, y1);
    model.end();
    sync.edited();
  };
  const at = (x: number, y: number) => [...cel().data.subarray((y * w + x) * 4, (y * w + x) * 4 + 4)];
  return { model, sync, line, at };
}

describe('drawing on a shared board with the sprite editor', () => {
  it('undo goes out as the inverse patch, leaves the rest of the Host\'s stroke alone, and both sides agree', async () => {
    const clock = new ManualClock();
    const w = 40, h = 30;
    const hostSide = editorOn(w, h, clock);
    const host = new BoardHost('123456', { name: 'Pizarra', w, h, bg: '#ffffff' }, { w, h, data: new Uint8ClampedArray(w * h * 4) }, 'Leo', {
      clock, random: Math.random, notice: () => undefined, changed: () => hostSide.sync.changed(),
    });
    hostSide.sync.room = host;
    const guestSide = editorOn(w, h, clock);
    const [a, b] = pair();
    const guest = new BoardGuest(b, { key: '123456', name: 'Ana' }, {
      clock, random: Math.random, welcomed: () => undefined, changed: () => guestSide.sync.changed(), ended: () => undefined,
    });
    guestSide.sync.room = guest;
    host.addGuest(a);
    guest.opened();
    await until(() => !!guest.master);

    guestSide.line([255, 0, 0, 255], 0, 5, 39, 5); // a red row across the board
    await until(() => guest.pending.length === 0);
    hostSide.line([0, 0, 255, 255], 10, 0, 10, 29); // the Host's blue column crosses it
    await until(() => guest.seq === 2);
    clock.advance(100); // the guest's canvas follows the master
    expect(guestSide.at(10, 5)).toEqual([0, 0, 255, 255]);

    guestSide.model.undo();
    guestSide.sync.edited();
    await until(() => guest.seq === 3 && guest.pending.length === 0);
    clock.advance(100);
    // The inverse patch puts back what the red row covered (the crossing too); the rest of the
    // Host's column is untouched.
    for (const side of [guestSide, hostSide]) {
      expect([side.at(3, 5), side.at(10, 5), side.at(10, 0), side.at(10, 29)]).toEqual([[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 255, 255], [0, 0, 255, 255]]);
    }
    expect(Buffer.compare(Buffer.from(guest.master!.data), Buffer.from(host.master.data))).toBe(0);
    expect(Buffer.compare(Buffer.from(guestSide.model.cel(guestSide.model.activeFrame, guestSide.model.activeLayer.id).data), Buffer.from(host.master.data))).toBe(0);

    guestSide.model.redo();
    guestSide.sync.edited();
    await until(() => guest.seq === 4);
    expect([...host.master.data.subarray(5 * w * 4, 5 * w * 4 + 4)]).toEqual([255, 0, 0, 255]);
  });

  it('never replaces the canvas while a stroke is in progress', async () => {
    const clock = new ManualClock();
    const side = editorOn(8, 8, clock);
    const shown = { w: 8, h: 8, data: new Uint8ClampedArray(8 * 8 * 4).fill(7) };
    side.sync.room = { draw: () => undefined, visible: () => shown };
    side.model.begin('pencil', 1, 1);
    side.sync.changed();
    clock.advance(500);
    expect(side.at(5, 5)).toEqual([0, 0, 0, 0]);
    side.model.end();
    side.sync.edited();
    clock.advance(100);
    expect(side.at(5, 5)).toEqual([7, 7, 7, 7]);
  });
});

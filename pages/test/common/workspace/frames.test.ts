import { describe, expect, it } from 'vitest';
import {
  isKeyInUse,
  operationFrames,
  parseFrame,
  randomPieceId,
  sixDigits,
  withoutPrivateMembers,
  type PageToRoom,
} from '../../../src/common/workspace/frames';

describe('operationFrames', () => {
  it('sends an operation of up to 900,000 characters as one rm.op', () => {
    const op = { t: 'op', k: 'ents', pad: 'x'.repeat(900_000 - 30) };
    expect(JSON.stringify(op).length).toBe(900_000);
    expect(operationFrames(op, () => 'abc123')).toEqual([{ t: 'rm.op', op }]);
  });

  it('splits a 2,000,000-character operation into three pieces that join back', () => {
    const op = { t: 'op', k: 'anim', fr: 'y'.repeat(2_000_000 - 29) };
    const text = JSON.stringify(op);
    expect(text.length).toBe(2_000_000);
    const frames = operationFrames(op, () => 'q1w2e3') as Extract<PageToRoom, { t: 'rm.opx' }>[];
    expect(frames.map((f) => [f.t, f.id, f.i, f.n, f.d.length])).toEqual([
      ['rm.opx', 'q1w2e3', 0, 3, 700_000],
      ['rm.opx', 'q1w2e3', 1, 3, 700_000],
      ['rm.opx', 'q1w2e3', 2, 3, 600_000],
    ]);
    expect(frames.map((f) => f.d).join('')).toBe(text);
  });
});

describe('frame helpers', () => {
  it.each([
    ['123456', '123456'],
    ['123 456', '123456'],
    ['12-34-56', '123456'],
    ['12345', null],
    ['1234567', null],
  ])('sixDigits(%j) is %j', (input, expected) => expect(sixDigits(input)).toBe(expected));

  it('parses only JSON objects with a text type', () => {
    expect(parseFrame('{"t":"rm.ack","s":4}')).toEqual({ t: 'rm.ack', s: 4 });
    for (const bad of ['nope', '[1]', '{"s":1}', '{"t":3}', 'null']) expect(parseFrame(bad)).toBeNull();
  });

  it('knows the relay refusal that means retry', () => {
    expect(isKeyInUse('La clave 123456 está en uso')).toBe(true);
    expect(isKeyInUse('No hay ninguna sesión abierta con la clave 123456')).toBe(false);
  });

  it('drops members whose names begin with an underscore at every depth', () => {
    expect(withoutPrivateMembers({ a: 1, _b: 2, c: { _d: 3, e: [{ _f: 1, g: 2 }] } })).toEqual({
      a: 1,
      c: { e: [{ g: 2 }] },
    });
  });

  it('makes piece ids of six base-36 characters', () => {
    expect(randomPieceId()).toMatch(/^[0-9a-z]{6}$/);
    expect(randomPieceId(() => 0.9999)).toBe('zzzzzz');
  });
});

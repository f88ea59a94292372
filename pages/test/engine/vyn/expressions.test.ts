import { describe, expect, it } from 'vitest';
import { createEmptyWorld, evaluateText, type VynContext } from '../../../src/engine/vyn';

const empty = (): VynContext => ({ W: createEmptyWorld(), sol: null, self: null });
const ev = (src: string) => evaluateText(src, empty());

describe('operators', () => {
  it.each([
    // precedence and associativity
    ['2 + 3 * 4 ^ 2', 50],
    ['2 ^ 3 ^ 2', 512],
    ['-2 ^ 2', 4],
    ['10 - 4 - 3', 3],
    ['100 / 10 / 2', 5],
    ['(2 + 3) * 4', 20],
    ['1 + 2 = 3', 1],
    ['1 = 1 & 0', 0],
    ['0 or 1 and 0', 0],
    ['1 | 0 & 1', 1],
    ['!0 + 1', 2],
    ['- -3', 3],
    ['.5 + 12.', 12.5],
    // joining
    ['"a" & 1', 'a1'],
    ['2 & 0', 0],
    ['2 & 3', 1],
    ['"Puntos: " + 5', 'Puntos: 5'],
    ['1 + "1"', '11'],
    ['"x" & 1 + 2', 'x3'],
    // comparisons
    ['"5" = 5', 1],
    ['"5" == 5', 1],
    ['3 <> 4', 1],
    ['3 != 3', 0],
    ['"abc" < "abd"', 1],
    ['"10" < "9"', 1],
    ['10 < "9"', 0],
    ['2 >= 2', 1],
    ['2 <= 1', 0],
    // logic
    ['not 0', 1],
    ['NOT 5', 0],
    ['1 and 0', 0],
    ['1 AND 2', 1],
    ['0 or ""', 0],
    ['"" | "a"', 1],
    ['!""', 1],
    ['!"0"', 0],
    // remainder
    ['-1 % 5', -1],
    ['7 % 3', 1],
    ['mod(-1, 5)', 4],
    ['mod(1, -5)', -4],
    ['mod(3, 0)', 0],
    // strings
    ['"a""b"', 'a"b'],
    ["'it'", 'it'],
    ["'sin \"\" escape'", 'sin "" escape'],
    // ternary
    ['1 ? 2 : 3', 2],
    ['0 ? 2 : 3', 3],
    ['0 ? 1 : 0 ? 2 : 3', 3],
    ['"" ? 1 : "no"', 'no'],
    // division by zero is not an error
    ['1 / 0', Infinity],
  ])('%s → %j', (src, expected) => {
    expect(ev(src)).toEqual(expected);
  });

  it('0/0 is NaN and NaN is falsy', () => {
    expect(ev('0 / 0')).toBeNaN();
    expect(ev('(0 / 0) ? 1 : 2')).toBe(2);
  });

  it('short-circuits && and || but evaluates both sides of & and |', () => {
    let calls = 0;
    const W = createEmptyWorld({
      callFunction: () => {
        calls++;
        return 1;
      },
    });
    const ctx = { W, sol: null, self: null };
    evaluateText('0 && f()', ctx);
    evaluateText('1 || f()', ctx);
    expect(calls).toBe(0);
    evaluateText('0 & f()', ctx);
    evaluateText('1 | f()', ctx);
    expect(calls).toBe(2);
  });

  it('only evaluates the chosen branch of a ternary', () => {
    expect(ev('1 ? 5 : nadie')).toBe(5);
    expect(() => ev('0 ? 5 : nadie')).toThrow('variable o expresión desconocida: nadie');
  });
});

describe('system values', () => {
  it.each([
    ['pi', Math.PI],
    ['PI', Math.PI],
    ['infinity', Infinity],
    ['newline', '\n'],
    ['viewportwidth', 1920],
    ['originalviewportheight', 1080],
    ['viewportleft', 0],
    ['viewportbottom', 1080],
    ['timescale', 1],
    ['fps', 0],
    ['true', 1],
    ['FALSE', 0],
    ['loopindex', 0],
  ])('%s', (src, expected) => {
    expect(ev(src)).toEqual(expected);
  });

  it('reads the clock, camera and layout from the world', () => {
    const W = createEmptyWorld({ dt: 0.02, time: 3, tickCount: 7, cameraX: 1000, cameraY: 600, layoutName: 'L', objectCount: () => 4 });
    const c = { W, sol: null, self: null };
    expect(['dt', 'wallclockdt', 'time', 'tickcount', 'fps', 'scrollx', 'viewportright', 'viewporttop', 'layoutname', 'objectcount'].map((s) => evaluateText(s, c))).toEqual([
      0.02, 0.02, 3, 7, 50, 1000, 1960, 60, 'L', 4,
    ]);
  });

  it('a global variable shadows a system value of the same name', () => {
    const W = createEmptyWorld({ globals: new Map([['time', 'mía']]) });
    expect(evaluateText('time', { W, sol: null, self: null })).toBe('mía');
  });
});

import { describe, expect, it } from 'vitest';
import { builtin, compile, createEmptyWorld, evaluateText, parse, registerFunction } from '../../../src/engine/vyn';

const seq = (values: number[]) => {
  let i = 0;
  return () => values[i++ % values.length];
};
const ev = (src: string, random = seq([0.5])) => evaluateText(src, { W: createEmptyWorld({ random }), sol: null, self: null });

describe('built-in functions', () => {
  it.each([
    // arithmetic
    ['abs(-3)', 3],
    ['min(4, 2, 8)', 2],
    ['max(4, 2, 8)', 8],
    ['max()', 0],
    ['floor(-1.5)', -2],
    ['round(2.5)', 3],
    ['ceil(1.1)', 2],
    ['sqrt(16)', 4],
    ['sign(-7)', -1],
    ['exp(0)', 1],
    ['ln(1)', 0],
    ['log10(1000)', 3],
    ['log(100)', 2],
    ['pow(2, 10)', 1024],
    ['clamp(15, 0, 10)', 10],
    ['clamp(-5, 0, 10)', 0],
    ['int("12.7abc")', 12],
    ['int(-3.9)', -3],
    ['int("abc")', 0],
    ['float("2.5kg")', 2.5],
    ['float("x")', 0],
    ['roundtodp(3.14159, 2)', 3.14],
    ['mod(-7, 3)', 2],
    ['mod(7, -3)', -2],
    ['"3" * "4"', 12],
    ['"abc" * 2', 0],
    // trigonometry (degrees)
    ['sin(90)', 1],
    ['cos(180)', -1],
    ['round(tan(45) * 1000)', 1000],
    ['asin(1)', 90],
    ['acos(1)', 0],
    ['atan(1)', 45],
    ['atan2(1, 0)', 90],
    ['atan2(0, -1)', 180],
    // geometry and interpolation
    ['dist(0, 0, 3, 4)', 5],
    ['distance(1, 1, 4, 5)', 5],
    ['distance3d(0, 0, 0, 2, 3, 6)', 7],
    ['angle(0, 0, 0, -1)', 270],
    ['angle(0, 0, 1, 0)', 0],
    ['angle(0, 0, -1, 0)', 180],
    ['lerp(10, 20, 0.25)', 12.5],
    ['unlerp(10, 20, 15)', 0.5],
    ['qarp(0, 10, 20, 0.5)', 10],
    ['cubic(0, 10, 20, 30, 0.5)', 15],
    ['cosp(0, 10, 0)', 0],
    ['cosp(0, 10, 1)', 10],
    ['anglediff(350, 10)', 20],
    ['anglediff(10, 350)', 20],
    ['anglediff(0, 180)', 180],
    ['anglelerp(350, 10, 0.5)', 360],
    ['anglerotate(0, 90, 10)', 10],
    ['anglerotate(0, 270, 10)', -10],
    ['anglerotate(85, 90, 10)', 90],
    // bits
    ['getbit(5, 0)', 1],
    ['getbit(5, 1)', 0],
    ['setbit(5, 1, 1)', 7],
    ['setbit(5, 0, 0)', 4],
    ['togglebit(5, 2)', 1],
    ['getbit(-1, 31)', 1],
    // text
    ['str(1.5)', '1.5'],
    ['len("hola")', 4],
    ['left("hola", 2)', 'ho'],
    ['left("hola", 0)', ''],
    ['left("hola", -1)', ''],
    ['right("hola", 3)', 'ola'],
    ['right("hola", 0)', ''],
    ['right("hola", 10)', 'hola'],
    ['mid("abcdef", 2, 3)', 'cde'],
    ['mid("abcdef", 2, -1)', 'cdef'],
    ['find("Hola Mundo", "MUNDO")', 5],
    ['find("Hola", "x")', -1],
    ['findcase("Hola Mundo", "mundo")', -1],
    ['findcase("Hola Mundo", "Mundo")', 5],
    ['replace("a.b.c", ".", "--")', 'a--b--c'],
    ['replace("abc", "", "x")', 'abc'],
    ['replace("a+b", "+", "$&")', 'a$&b'],
    ['lowercase("ÁB")', 'áb'],
    ['uppercase("ñu")', 'ÑU'],
    ['trim("  x  ")', 'x'],
    ['tokenat("a,b,c", 1, ",")', 'b'],
    ['tokenat("a,b,c", 5, ",")', ''],
    ['tokencount("a,b,c", ",")', 3],
    ['zeropad(7, 3)', '007'],
    ['zeropad(-7.9, 3)', '-007'],
    ['zeropad(1234, 2)', '1234'],
    ['stringsub("{0} de {1} {2}", "uno", 2)', 'uno de 2 {2}'],
    ['mmss(125)', '2:05'],
    ['mmss(-5)', '0:00'],
    ['mmss(59.9)', '0:59'],
    ['hms(3725)', '1:02:05'],
    ['hms(0)', '0:00:00'],
    // random family, with a fixed generator
    ['random()', 0.5],
    ['random(10)', 5],
    ['random(10, 20)', 15],
    ['choose("a", "b", "c")', 'b'],
    ['chooseindex(1, "a", "b", "c")', 'b'],
    ['chooseindex(9, "a", "b")', 'b'],
    ['chooseindex(-2, "a", "b")', 'a'],
    ['chooseindex(0)', ''],
    // tilemap functions answer "no tilemap" without the tilemap module
    ['tileat(0, 0)', -1],
    ['tilecell(0, 0)', -1],
    ['tilesolid(0, 0)', 0],
    ['tilex(3)', 0],
    // names in any case
    ['ABS(-1) + Max(1, 2)', 3],
    // numbers read from texts and missing or extra arguments, whatever the argument count
    ['abs()', 0],
    ['abs(-1, 5)', 1],
    ['abs("-4")', 4],
    ['max("3", 2)', 3],
    ['min(1, "x")', 0],
    ['clamp("15", 0, 10)', 10],
    ['clamp(5)', 0],
    ['lerp("10", 20, "0.5")', 15],
    ['atan2("1", 0)', 90],
  ])('%s → %j', (src, expected) => {
    const v = ev(src);
    if (typeof expected === 'number' && typeof v === 'number') expect(v).toBeCloseTo(expected, 9);
    else expect(v).toEqual(expected);
  });

  it('choose needs values', () => {
    expect(() => ev('choose()')).toThrow('choose necesita valores');
  });

  it('choose never picks past the end even when the generator gives its largest value', () => {
    expect(ev('choose(1, 2, 3)', () => 0.9999999999)).toBe(3);
  });

  it('evaluates arguments left to right before calling', () => {
    expect(ev('random(10) & "/" & random(10)', seq([0.1, 0.2]))).toBe('1/2');
  });

  it.each([
    ['tileAt', 'tileat(1, 0)', -1, 101],
    ['ABS', 'abs(1)', 1, 101],
    ['max', 'max(1, 2)', 2, 101],
  ])('lets a module register %s, overriding a default in calls already compiled', (name, src, before, after) => {
    const W = createEmptyWorld();
    const call = compile(parse(src));
    expect(call({ W, sol: null, self: null })).toBe(before);
    const original = builtin(name.toLowerCase())!;
    registerFunction(name, (a) => Number(a[0]) + 100);
    try {
      expect(call({ W, sol: null, self: null })).toBe(after);
    } finally {
      registerFunction(name, original);
    }
    expect(call({ W, sol: null, self: null })).toBe(before);
  });

  it('turns a result too large for memory into a VYN error', () => {
    expect(() => ev('zeropad(1, 999999999)')).toThrow('El resultado de la expresión es demasiado grande');
  });
});

// Whatever text reaches the language, the answer is a value or a VYN error with a Spanish message
// and a range inside the source — never a JavaScript TypeError, a hang or a stack overflow.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { evaluateText, fieldValue, interpolate, MAX_TEXT, textFieldValue, TOO_LARGE, VynError } from '../../../src/engine/vyn';
import { ctxOf, testWorld } from './world';

const ATOMS = [
  '1', '2.5', '.5', '0', '"a"', "'b'", '""', 'score', 'Nombre', 'dt', 'pi', 'Jugador.X', 'Enemigo(1).X',
  'Enemigo(-1).Y', 'Jugador.Platform.Speed', 'Tabla.At(1)', 'Inventario.Get("espada")', 'Tabla.Count',
  'Mouse.X', 'Self.X', 'nadie', 'Nadie.X', 'abs(', 'max(', 'choose(', 'zeropad(', 'mid(', 'f(', ')', '(',
  ',', '.', '?', ':', '+', '-', '*', '/', '%', '^', '&', '|', '=', '<>', '<=', '!', 'and', 'or', 'not', '#',
  '"', "'", ' ', 'ñ', '😀', '{', '}', 'constructor', '__proto__', 'toString', 'Tabla.', 'Jugador.', 'Inventario.',
];

const soup = fc.array(fc.constantFrom(...ATOMS), { maxLength: 24 }).map((parts) => parts.join(''));
const text = fc.oneof(soup, fc.string({ maxLength: 40 }), fc.string({ unit: 'binary', maxLength: 40 }));

function checkOutcome(src: string, run: () => unknown): void {
  try {
    const v = run();
    expect(['number', 'string']).toContain(typeof v);
  } catch (e) {
    if (!(e instanceof VynError)) throw new Error(`${JSON.stringify(src)} threw ${String(e)}`);
    expect(e.message.length).toBeGreaterThan(0);
    const [a, z] = e.at;
    expect(Number.isInteger(a) && Number.isInteger(z)).toBe(true);
    expect(0 <= a && a <= z && z <= src.length).toBe(true);
  }
}

describe('names that are also JavaScript object members', () => {
  it.each([
    ['constructor', 'variable o expresión desconocida: constructor'],
    ['toString(1)', 'La función «toString» no existe o su event sheet no está incluida en esta hoja'],
    ['Jugador.constructor', 'Jugador no tiene la propiedad o variable «constructor»'],
    ['Jugador.__proto__.X', 'Jugador no tiene el comportamiento «__proto__»'],
    ['Tabla.constructor(1)', '«Tabla» no tiene el método «constructor». Opciones: At(), IndexOf(), Contains(), Join()'],
    ['Inventario.hasOwnProperty', '«Inventario» es un diccionario y no tiene «hasOwnProperty». Opciones: Count, CurKey, CurValue, Get(), GetOr(), Has(), KeyAt(), ValueAt(), Keys()'],
    ['Mouse.constructor', 'Mouse no tiene la propiedad o variable «constructor»'],
  ])('%s', (src, message) => {
    expect(() => evaluateText(src, ctxOf())).toThrow(message);
  });

  it('reads a global or an instance variable called like one', () => {
    const W = testWorld();
    W.globals.set('constructor', 5);
    (W.instances[0].iv as Record<string, unknown>)['toString'] = 'iv';
    expect(evaluateText('constructor + 1', ctxOf(W))).toBe(6);
    expect(evaluateText('Jugador.toString', ctxOf(W))).toBe('iv');
  });
});

describe('bad input', () => {
  it('any text evaluates to a value or raises a ranged VYN error', () => {
    const W = testWorld();
    fc.assert(
      fc.property(text, (src) => {
        checkOutcome(src, () => evaluateText(src, ctxOf(W)));
        checkOutcome(src, () => evaluateText(src, ctxOf(W, { self: W.instances[1] })));
      }),
      { numRuns: 3000 },
    );
  });

  it('field rules and interpolation never throw anything but VYN errors', () => {
    const W = testWorld();
    fc.assert(
      fc.property(text, (src) => {
        for (const raw of [src, '=' + src]) {
          try {
            const v = fieldValue(raw, ctxOf(W));
            textFieldValue(raw, ctxOf(W));
            expect(v === raw || ['number', 'string'].includes(typeof v)).toBe(true);
          } catch (e) {
            expect(e).toBeInstanceOf(VynError);
            const [a, z] = (e as VynError).at;
            expect(0 <= a && a <= z && z <= raw.length).toBe(true);
          }
        }
        expect(typeof interpolate(`<{${src}}>`, W)).toBe('string');
      }),
      { numRuns: 1500 },
    );
  });

  it('pathological nesting fails with a VYN message', () => {
    const W = testWorld();
    for (const src of [
      'abs('.repeat(5000) + '1' + ')'.repeat(5000),
      '!'.repeat(100_000) + '1',
      '1' + ' & "x"'.repeat(20_000),
      'Enemigo('.repeat(3000) + '0' + ').X'.repeat(3000),
      '1 ? '.repeat(3000) + '1' + ' : 0'.repeat(3000),
    ]) {
      checkOutcome(src, () => evaluateText(src, ctxOf(W)));
    }
  });
});

describe('huge results', () => {
  const run = (src: string) => evaluateText(src, ctxOf());
  const refused = (src: string) => {
    try {
      run(src);
    } catch (e) {
      expect(e).toBeInstanceOf(VynError);
      return (e as VynError).message;
    }
    return 'built';
  };

  it.each([
    'replace(zeropad(0, 140000000), "0", "")',
    'tokencount(zeropad(0, 140000000), "0")',
    'tokenat(zeropad(0, 140000000), 3, "0")',
    'zeropad(1, 1/0)',
    `replace(zeropad(0, 1000000), "0", zeropad(0, 100))`,
    `stringsub("{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}", zeropad(0, 1000000))`,
    'Tabla.Join(zeropad(0, 16000000))',
  ])('%s is refused as too large before it is built', (src) => {
    expect(refused(src)).toBe(TOO_LARGE);
  });

  it('splits and replaces texts with millions of pieces without one array entry per piece', () => {
    expect(run('tokencount(zeropad(0, 16000000), "0")')).toBe(16_000_001);
    expect(run('tokenat(zeropad(0, 16000000) & "x", 16000000, "0")')).toBe('x');
    expect(run('len(replace(zeropad(0, 16000000), "0", ""))')).toBe(0);
    expect(run(`len(zeropad(7, ${MAX_TEXT}))`)).toBe(MAX_TEXT);
    expect(refused(`zeropad(-7, ${MAX_TEXT})`)).toBe(TOO_LARGE);
    expect(run(`len(zeropad(-7, ${MAX_TEXT - 1}))`)).toBe(MAX_TEXT);
  });

  it('string functions given huge counts answer a bounded text or the too-large error, never a crash', () => {
    const count = fc.oneof(
      fc.integer({ min: -5, max: 50 }),
      fc.integer({ min: MAX_TEXT - 2, max: MAX_TEXT + 2 }),
      fc.constantFrom(2 ** 31, 2 ** 53, 1e308, 140_000_000, Infinity, -Infinity, NaN),
    );
    const lit = (v: number) => (Number.isNaN(v) ? '(0/0)' : v === Infinity ? '(1/0)' : v === -Infinity ? '(-1/0)' : `(${v})`);
    const piece = fc.constantFrom('"0"', '""', '"00"', '"ab"', '","');
    const call = fc.oneof(
      fc.tuple(count, count).map(([a, b]) => `zeropad(${lit(a)}, ${lit(b)})`),
      fc.tuple(count, piece, piece).map(([k, f, r]) => `replace(zeropad(0, ${lit(k)}), ${f}, ${r})`),
      fc.tuple(count, count, piece).map(([k, r, f]) => `replace(zeropad(0, ${lit(k)}), ${f}, zeropad(0, ${lit(r)}))`),
      fc.tuple(count, piece).map(([k, s]) => `tokencount(zeropad(0, ${lit(k)}), ${s})`),
      fc.tuple(count, count, piece).map(([k, i, s]) => `tokenat(zeropad(0, ${lit(k)}), ${lit(i)}, ${s})`),
      fc.tuple(count, count).map(([k, r]) => `stringsub("{0}{0}{1}", zeropad(0, ${lit(k)}), zeropad(0, ${lit(r)}))`),
      fc.tuple(count, count, count).map(([k, i, j]) => `len(mid(zeropad(0, ${lit(k)}), ${lit(i)}, ${lit(j)})) + len(left("ab", ${lit(i)}) & right("ab", ${lit(j)}))`),
      fc.tuple(count, piece).map(([k, s]) => `Tabla.Join(replace(${s}, "", "") & zeropad(0, ${lit(k)}))`),
    );
    fc.assert(
      fc.property(call, (src) => {
        try {
          const v = run(src);
          expect(typeof v === 'number' || v.length <= MAX_TEXT).toBe(true);
        } catch (e) {
          if (!(e instanceof VynError)) throw new Error(`${src} threw ${String(e)}`);
        }
      }),
      { numRuns: 150 },
    );
  });

  it('token and replace functions keep the split-and-join answers on ordinary texts', () => {
    const s = fc.string({ unit: fc.constantFrom('a', 'b', ',', ' '), maxLength: 12 });
    const q = (x: string) => JSON.stringify(x);
    fc.assert(
      fc.property(s, s, s, fc.integer({ min: -2, max: 8 }), (text, sep, repl, i) => {
        expect(run(`tokencount(${q(text)}, ${q(sep)})`)).toBe(text.split(sep).length);
        expect(run(`tokenat(${q(text)}, ${i}, ${q(sep)})`)).toBe(text.split(sep)[i] ?? '');
        expect(run(`replace(${q(text)}, ${q(sep)}, ${q(repl)})`)).toBe(sep === '' ? text : text.split(sep).join(repl));
      }),
      { numRuns: 500 },
    );
  });
});

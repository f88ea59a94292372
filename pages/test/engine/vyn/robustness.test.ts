// Whatever text reaches the language, the answer is a value or a VYN error with a Spanish message
// and a range inside the source — never a JavaScript TypeError, a hang or a stack overflow.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { evaluateText, fieldValue, interpolate, textFieldValue, VynError } from '../../../src/engine/vyn';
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

import { describe, expect, it } from 'vitest';
import { compare, convert, fieldValue, instanceNumber, interpolate, textFieldValue, VynError, type VynInstance } from '../../../src/engine/vyn';
import { ctxOf, testWorld } from './world';

describe('field value', () => {
  it.each([
    [12, 12],
    [true, true],
    ['Jugador.X + 10', 110],
    ['Jugador.X+10', 110],
    ['abs(-3)', 3],
    ['score', 7],
    ['SCORE', 7],
    ['Hola mundo', 'Hola mundo'],
    ['Nadie.X', 'Nadie.X'],
    ['Jugador.Name', 'Jugador.Name'],
    ['desconocida', 'desconocida'],
    ['score * 2', 14],
    ['score @ 2', 'score @ 2'],
    ['=score & "!"', '7!'],
    ['=Jugador.Name', 'Jugador'],
    ['= 1 + 1', 2],
    ['12', '12'],
    ['1 + 1', '1 + 1'],
    ['score / 0', 'score / 0'],
    ['', ''],
  ])('%j → %j', (raw, expected) => {
    expect(fieldValue(raw, ctxOf())).toEqual(expected);
  });

  it('prefers a function parameter and skips globals that hold objects', () => {
    const W = testWorld();
    W.globals.set('lista', { a: 1 });
    W.frame = { name: 'f', params: [{ name: 'Vel', kind: 'value', value: 5 }] };
    expect(fieldValue('vel', ctxOf(W))).toBe(5);
    expect(fieldValue('lista', ctxOf(W))).toBe('lista');
    expect(fieldValue('activo', ctxOf(W))).toBe(true);
  });

  it.each([
    ['field', fieldValue, '=1 + nada', [5, 9]],
    ['text field', textFieldValue, '=1 + nada', [5, 9]],
    ['text field', textFieldValue, '   =1 + nada ', [8, 12]],
    ['field', fieldValue, '=1 +', [4, 4], 'La expresión está incompleta: falta un valor al final'],
  ] as Array<[string, typeof fieldValue, string, [number, number], string?]>)('lets errors after = propagate in a %s, ranged inside the whole field: %j', (_kind, rule, raw, at, message = 'variable o expresión desconocida: nada') => {
    // Twice: the second read goes through the field's remembered rule.
    for (let i = 0; i < 2; i++) {
      try {
        rule(raw, ctxOf());
        expect.unreachable();
      } catch (e) {
        expect(e).toBeInstanceOf(VynError);
        expect((e as VynError).message).toBe(message);
        expect((e as VynError).at).toEqual(at);
      }
    }
  });
});

describe('text field value', () => {
  it.each([
    ['   ', ''],
    [' =Jugador.Name ', 'Jugador'],
    ['Jugador.Name', 'Jugador'],
    ['Inventario.Get("escudo")', 'roto'],
    ['Jugador.Nada', 'Jugador.Nada'],
    ['score', 7],
    ['-12.5', -12.5],
    [' 3 ', 3],
    ['1e3', '1e3'],
    ['Hola', 'Hola'],
    ['hola mundo', 'hola mundo'],
  ])('%j → %j', (raw, expected) => {
    expect(textFieldValue(raw, ctxOf())).toEqual(expected);
  });
});

describe('type conversion and comparison', () => {
  it.each([
    ['number', '12', 12],
    ['number', 'abc', 0],
    ['number', '', 0],
    ['number', true, 1],
    ['bool', 'Sí', true],
    ['bool', 'VERDADERO', true],
    ['bool', 'si', true],
    ['bool', 1, true],
    ['bool', true, true],
    ['bool', 'no', false],
    ['bool', 2, false],
    ['text', 5, '5'],
    ['text', false, 'false'],
  ])('%s(%j) → %j', (type, value, expected) => {
    expect(convert(type, value)).toEqual(expected);
  });

  it.each([
    ['5', '=', 5, true],
    [5, '≠', '5', false],
    [1, '<', 2, true],
    ['b', '>', 'a', true],
    [2, '≤', 2, true],
    [1, '≥', 2, false],
    [1, '==', 1, false],
    [1, '<=', 1, false],
  ])('%j %s %j → %s', (a, op, b, expected) => {
    expect(compare(a, op, b)).toBe(expected);
  });
});

describe('text interpolation', () => {
  it.each([
    ['Puntos: {score}', 'Puntos: 7'],
    ['{Nombre} y {activo}', 'Zoe y true'],
    ['{score / 3}', '2.333'],
    ['{Jugador.X + 1}', '101'],
    ['{Jugador.vidas}', '3'],
    ['{pi}', '3.142'],
    ['{0 / 0}', '{0 / 0}'],
    ['{nadie}', '{nadie}'],
    ['{a {b} c}', '{a {b} c}'],
    ['{hola mundo}', '{hola mundo}'],
    ['{}', '{}'],
    ['sin llaves', 'sin llaves'],
    ['{"x" & score}', 'x7'],
  ])('%j → %j', (text, expected) => {
    expect(interpolate(text, testWorld())).toBe(expected);
  });

  it('falls back to the instance variable of the first instance with that name', () => {
    const W = testWorld();
    W.typesByName.delete('Jugador');
    expect(interpolate('{Jugador.vidas}', W)).toBe('3');
  });
});

describe('direct instance reads', () => {
  // Whenever the direct reader answers, it answers what the field rule gives as a number.
  const raws = ['Self.X', '=Self.Y', 'self.width', '=SELF.h', 'Self.spdx', '=Self.spdx', 'Self.Spdx', 'Self.vx', 'Self.Opacity', 'Self.X + 1', '=Self(0).X', 'Jugador.X', 'spdx', '12'];
  const values: unknown[] = [3.5, -0, 0, NaN, Infinity, '7', '', true, null, undefined];
  it.each(raws)('%s', (raw) => {
    const W = testWorld();
    const direct = instanceNumber(raw);
    for (const v of values) {
      const inst = { ...W.instances[0], x: v, y: v, w: v, h: v, iv: { spdx: v } } as unknown as VynInstance;
      let byRule: unknown;
      try {
        byRule = fieldValue(raw, ctxOf(W, { self: inst }));
      } catch (e) {
        byRule = e;
      }
      const n = direct?.(inst);
      if (n !== undefined) expect([raw, v, n]).toEqual([raw, v, byRule]);
    }
    expect(direct === null).toBe(!/^=?\s*self\.(x|y|width|h|spdx)$/i.test(raw));
  });
});

import { describe, expect, it } from 'vitest';
import {
  clearParseCache,
  parse,
  parseCacheSize,
  parseUncached,
  tokenize,
  MAX_NESTING,
  VynError,
  PARSE_CACHE_LIMIT,
  createEmptyWorld,
  evaluateText,
} from '../../../src/engine/vyn';

function failure(src: string): { message: string; at: [number, number] } {
  try {
    parseUncached(src);
  } catch (e) {
    expect(e).toBeInstanceOf(VynError);
    const err = e as VynError;
    return { message: err.message, at: err.at };
  }
  throw new Error(`${src} parsed`);
}

describe('tokenizer', () => {
  it('reads numbers, identifiers with Unicode letters, both quotings and word operators', () => {
    const toks = tokenize(' 12. .5 añoÑ_2 "a""b" \'c\' and OR Not <> == <=');
    expect(toks.map((t) => [t.t, t.v, t.a, t.z])).toEqual([
      ['n', 12, 1, 4],
      ['n', 0.5, 5, 7],
      ['id', 'añoÑ_2', 8, 14],
      ['s', 'a"b', 15, 21],
      ['s', 'c', 22, 25],
      ['op', '&&', 26, 29],
      ['op', '||', 30, 32],
      ['op', '!', 33, 36],
      ['op', '!=', 37, 39],
      ['op', '==', 40, 42],
      ['op', '<=', 43, 45],
    ]);
  });

  it('accepts letters and digits of other scripts in identifiers', () => {
    expect(tokenize('变量١ + Ωmega').map((t) => t.v)).toEqual(['变量١', '+', 'Ωmega']);
  });

  it('does not read a sign, exponent or hexadecimal form as part of a number', () => {
    expect(tokenize('1e5').map((t) => t.v)).toEqual([1, 'e5']);
    expect(tokenize('0x1F').map((t) => t.v)).toEqual([0, 'x1F']);
  });
});

describe('parse errors', () => {
  it.each([
    ['1 # 2', 'Carácter no válido «#»', [2, 3]],
    ['a 😀', 'Carácter no válido «😀»', [2, 4]],
    ['1 ? 2', 'Falta «:» en el operador  condición ? si_cierto : si_falso', [5, 5]],
    ['1 ? 2 3', 'Falta «:» en el operador  condición ? si_cierto : si_falso', [6, 7]],
    ['(1 + 2', 'Falta cerrar el paréntesis «)»', [6, 6]],
    ['(1 + 2 3', 'Falta cerrar el paréntesis «)»', [7, 8]],
    ['', 'La expresión está incompleta: falta un valor al final', [0, 0]],
    ['1 +', 'La expresión está incompleta: falta un valor al final', [3, 3]],
    ['-', 'La expresión está incompleta: falta un valor al final', [1, 1]],
    ['* 2', 'No se esperaba «*» aquí', [0, 1]],
    ['1 + )', 'No se esperaba «)» aquí', [4, 5]],
    ['2 + and', 'No se esperaba «and» aquí', [4, 7]],
    ['max(1, 2', 'Falta «)» o «,» en la llamada a max(…)', [8, 8]],
    ['max(1 2)', 'Falta «)» o «,» en la llamada a max(…)', [6, 7]],
    ['Tabla.At(1', 'Falta «)» o «,» en la llamada a Tabla.At(…)', [10, 10]],
    ['Jugador.', 'Falta un nombre después del punto', [7, 8]],
    ['Jugador. 5', 'Falta un nombre después del punto', [7, 8]],
    ['Enemigo(1).', 'Falta un nombre después del punto', [10, 11]],
    ["'a' 'b'", "Sobra «'b'» (¿falta un operador como + - * / entre valores?)", [4, 7]],
    ['1 2', 'Sobra «2» (¿falta un operador como + - * / entre valores?)', [2, 3]],
    ['f(1, 2).X', 'Sobra «.» (¿falta un operador como + - * / entre valores?)', [7, 8]],
    ['f(1)(2)', 'Sobra «(» (¿falta un operador como + - * / entre valores?)', [4, 5]],
    ['"abc', 'Falta cerrar las comillas «"»', [0, 4]],
  ] as Array<[string, string, [number, number]]>)('%j', (src, message, at) => {
    expect(failure(src)).toEqual({ message, at });
  });

  it('refuses nesting deeper than the limit with a VYN error instead of overflowing', () => {
    const deep = '('.repeat(100_000) + '1' + ')'.repeat(100_000);
    expect(failure(deep).message).toMatch(/demasiados niveles/);
    expect(failure('2' + '^2'.repeat(50_000)).message).toMatch(/demasiados niveles/);
    expect(failure('-'.repeat(50_000) + '1').message).toMatch(/demasiados niveles/);
    expect(() => parseUncached('(' .repeat(MAX_NESTING / 4) + '1' + ')'.repeat(MAX_NESTING / 4))).not.toThrow();
  });

  // The limit the message names is the real one, for each kind of nesting; a flat chain is not
  // nesting at all, however long.
  const value = (src: string) => evaluateText(src, { W: createEmptyWorld(), sol: null, self: null });
  const nest = (open: string, close: string, n: number) => open.repeat(n) + '1' + close.repeat(n);
  it.each([
    ['parentheses', (n: number) => nest('(', ')', n), 1],
    ['1 + ( … )', (n: number) => nest('1+(', ')', n), (n: number) => n + 1],
    ['function calls', (n: number) => nest('abs(', ')', n), 1],
    ['unary minus', (n: number) => '-'.repeat(n) + '1', (n: number) => (n % 2 ? -1 : 1)],
    ['powers', (n: number) => '1' + '^1'.repeat(n), 1],
    ['ternaries', (n: number) => '1 ? '.repeat(n) + '1' + ' : 0'.repeat(n), 1],
  ] as Array<[string, (n: number) => string, number | ((n: number) => number)]>)('%s: %i levels are accepted, one more is refused', (_k, make, expected) => {
    const ok = make(MAX_NESTING);
    expect(value(ok)).toBe(typeof expected === 'function' ? expected(MAX_NESTING) : expected);
    expect(failure(make(MAX_NESTING + 1)).message).toBe('La expresión tiene demasiados niveles anidados (el máximo es 200)');
  });

  it('parses and evaluates long flat chains of any operator', () => {
    expect(value('1' + '+1'.repeat(249))).toBe(250);
    expect(value('1' + '+1'.repeat(50_000))).toBe(50_001);
    expect(value('100000' + '-1'.repeat(20_000))).toBe(80_000);
    expect(value('"a"' + ' & "b"'.repeat(10_000))).toBe('a' + 'b'.repeat(10_000));
    expect(value('1' + ' && 1'.repeat(10_000) + ' && 0')).toBe(0);
    expect(value('0' + ' || 0'.repeat(10_000) + ' || 2')).toBe(1);
    expect(value('(1+2)*3' + '+(4-1)*2'.repeat(1000))).toBe(9 + 6000);
    expect(value(nest('(', ')', 100))).toBe(1);
  });

  const literal = (v: number | string): string => {
    if (typeof v === 'string') return JSON.stringify(v);
    if (Number.isFinite(v)) return `(${v})`;
    return v > 0 ? '(1/0)' : v < 0 ? '(-1/0)' : '(0/0)';
  };
  // `^` is left out: it groups right to left, so it never forms a long left chain.
  it('evaluates a long chain like the same operators one at a time', () => {
    const terms = [3, '"7"', 0, 2.5, '"a"', 1, '""', 4, 9, -2];
    for (const op of ['+', '-', '*', '/', '%', '&', '|', '&&', '||', '=', '!=', '<', '>', '<=', '>=']) {
      let expected = value(String(terms[0]));
      for (const t of terms.slice(1)) expected = value(`${literal(expected)} ${op} ${t}`);
      expect([op, value(terms.join(` ${op} `))]).toEqual([op, expected]);
    }
  });
});

describe('tree', () => {
  it('builds the documented nodes with ranges', () => {
    expect(parseUncached('a == -b')).toEqual({
      k: 'bin',
      op: '=',
      oa: [2, 4],
      at: [0, 7],
      l: { k: 'ref', path: ['a'], ps: [[0, 1]], at: [0, 1] },
      r: { k: 'un', op: '-', at: [5, 7], e: { k: 'ref', path: ['b'], ps: [[6, 7]], at: [6, 7] } },
    });
    expect(parseUncached('f(1, "x")')).toEqual({
      k: 'call',
      f: 'f',
      fa: [0, 1],
      at: [0, 9],
      a: [
        { k: 'n', v: 1, at: [2, 3] },
        { k: 'n', v: 'x', at: [5, 8] },
      ],
    });
    expect(parseUncached('Enemigo(-1).X')).toMatchObject({
      k: 'ref',
      path: ['Enemigo', 'X'],
      ps: [
        [0, 7],
        [12, 13],
      ],
      idx: { k: 'un', op: '-' },
      at: [0, 13],
    });
    expect(parseUncached('Jugador.Platform.Speed')).toMatchObject({ k: 'ref', path: ['Jugador', 'Platform', 'Speed'] });
    expect(parseUncached('Tabla.At(1, 2)')).toMatchObject({ k: 'mcall', path: ['Tabla', 'At'], a: [{ v: 1 }, { v: 2 }], at: [0, 14] });
  });

  it('nests a ? b : c ? d : e to the right', () => {
    const t = parseUncached('a ? b : c ? d : e');
    expect(t).toMatchObject({ k: 'tern', c: { path: ['a'] }, a: { path: ['b'] }, b: { k: 'tern', c: { path: ['c'] } } });
  });

  it('stores == as = and <> as !=', () => {
    expect(parseUncached('1 <> 2')).toMatchObject({ op: '!=' });
    expect(parseUncached('1 == 2')).toMatchObject({ op: '=' });
  });
});

describe('parse cache', () => {
  it('returns the same tree for the same text and is emptied once above the limit', () => {
    clearParseCache();
    const first = parse('1 + 1');
    expect(parse('1 + 1')).toBe(first);
    for (let i = 0; i < PARSE_CACHE_LIMIT; i++) parse(`${i} + 0`);
    expect(parseCacheSize()).toBe(PARSE_CACHE_LIMIT + 1);
    parse('x + 0');
    expect(parseCacheSize()).toBe(1);
    const again = parse('1 + 1');
    expect(again).not.toBe(first);
    expect(again).toEqual(first);
  });

  it('remembers parse errors and raises them again', () => {
    expect(() => parse('1 +')).toThrow('La expresión está incompleta');
    expect(() => parse('1 +')).toThrow('La expresión está incompleta');
  });
});

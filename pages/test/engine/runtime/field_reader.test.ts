// The runtime's per-parameter readers must give exactly what the language's field rule gives for
// the same text, including the failures: a table of field texts is read both ways.
import { describe, expect, it } from 'vitest';
import { fieldReader } from '../../../src/engine/runtime/field_reader';
import { fieldValue } from '../../../src/engine/vyn/fields';
import { Runner, num, obj, project } from './fixture';

const outcome = (fn: () => unknown) => {
  try {
    return { value: fn() };
  } catch (e) {
    return { error: (e as Error).message, at: (e as { at?: unknown }).at };
  }
};

describe('field readers', () => {
  const r = new Runner(project({ objects: [obj(1, 'Caja', 40, 50, { ivars: [{ id: 5, name: 'vx', type: 'number', v: '7' }] })], vars: [num(1, 'vida', '3'), { id: 2, name: 'nombre', type: 'text', v: 'Ana' }] })).step();
  const w = r.rs.world!;
  const self = r.live('Caja')[0];
  const texts: unknown[] = [
    12, 0, true, null, '', ' ', '0', '60', '-3.5', 'hola', 'hola mundo', '#ff0000', 'ArrowLeft',
    'vida', 'VIDA', 'nombre', 'desconocida', 'Self.vx', 'Self.X + 1', 'Caja.X * 2', 'Self.nada', 'vida + 1', 'nombre + 1',
    'Fantasma.X', 'a.b(', 'max(1, 2)', '=1 + 2', '=vida * 2', '=Self.vx', '="a" & "b"', '=1 +', '=Fantasma.X', '=', '=(',
    'floor(random(1))', 'Self.X, 3', 'Self.X / 0',
  ];
  it.each(texts.map((t) => [JSON.stringify(t), t]))('%s reads the same as the field rule', (_n, raw) => {
    for (const s of [self, null]) {
      const ctx = { W: w, sol: null, self: s };
      expect(outcome(() => fieldReader(raw).read(ctx))).toEqual(outcome(() => fieldValue(raw, ctx)));
    }
  });
});

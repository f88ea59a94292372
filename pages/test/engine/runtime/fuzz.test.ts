// Whatever the events say, a run never throws: random event trees built from every registered
// definition, with real and dangling references and junk parameters, run to the end.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { runHeadless } from '../../../src/engine/runtime/headless';
import { catalogue } from '../../../src/engine/modules';
import { LAYER, num, obj, project, type J } from './fixture';

const ids = [...catalogue.definitions.keys()];
const junk = fc.oneof(
  fc.constantFrom('0', '1', '-5', '=1/0', '=Self.X', '=A.Count', '=(', 'Hola', '=random(3)', '=A(7).X', '=score + 1', '', '=Nada.X', '=Baja(1)'),
  fc.integer({ min: -2, max: 12 }),
  fc.constant(null),
);
const item = fc.record({
  id: fc.oneof(fc.constantFrom(...ids), fc.constant('inventado')),
  o: fc.option(fc.constantFrom(1, 2, 3, 99, 40), { nil: undefined }),
  neg: fc.boolean(),
  p: fc.dictionary(fc.constantFrom('x', 'y', 'value', 'var', 'ivar', 'other', 'obj', 'lay', 'grp', 'fn', 'sec', 'key', 'text', 'data', 'layout', 'a0', 'op', 'n', 'idx', 'ref', 'min', 'max'), junk),
});
const event: fc.Memo<J> = fc.memo((d) =>
  fc.record({
    conds: fc.array(fc.oneof(item, item.map((i) => ({ ...i, or: [{ id: 'tick', p: {} }, { id: 'keyDown', p: { key: 'KeyA' } }] }))), { maxLength: 3 }),
    acts: fc.array(item, { maxLength: 3 }),
    subs: d > 1 ? fc.array(event(d - 1), { maxLength: 2 }) : fc.constant([]),
    else: fc.boolean(),
    grp: fc.constantFrom(undefined, undefined, 1),
    gid: fc.constant(50),
    fn: fc.constantFrom(undefined, undefined, undefined, 1),
    fid: fc.constant(40),
    name: fc.constant('Baja'),
    params: fc.constant([{ id: 41, name: 'k', type: 'number', v: '0' }]),
  }),
);

describe('robustness', () => {
  it('random event sheets never make a run throw', () => {
    fc.assert(
      fc.property(fc.array(event(3), { maxLength: 6 }), fc.integer({ min: 0, max: 2 ** 32 - 1 }), (events, seed) => {
        const p = project({
          objects: [obj(1, 'A', 0, 0, { ivars: [{ id: 7, name: 'hp', type: 'number', v: '3' }] }), obj(2, 'A', 90, 0, { tp: 1 }), obj(3, 'B', 50, 0)],
          layers: [{ id: LAYER, name: 'L0', vis: true }, { id: 11, name: 'L1', vis: false }],
          vars: [num(4, 'score')],
          data: [{ id: 5, name: 'Lista', kind: 'array', w: 3, h: 1, d: [1, 2, 3] }, { id: 6, name: 'Dic', kind: 'dict', e: [['a', 1]] }],
          events,
        });
        const out = runHeadless(p, { catalogue, ticks: 20, seed, input: [{ tick: 2, down: ['KeyA'] }, { tick: 5, up: ['KeyA'] }] });
        // Failures stay inside their event: nothing reaches the frame loop's last-resort guard.
        expect(out.warnings.filter((w) => /^⚠ (antes del paso|eventos|después del paso|cámara|cambio de layout):/.test(w))).toEqual([]);
        expect(JSON.parse(JSON.stringify(out)).tick).toBeLessThanOrEqual(20); // restarts reset the tick counter
      }),
      { numRuns: 150 },
    );
  });
});

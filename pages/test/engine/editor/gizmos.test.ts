// Behaviour gizmos: what is drawn for a selected object follows the parameters the game will use.
import { describe, expect, it } from 'vitest';
import { drawGizmos } from '../../../src/engine/editor/views/gizmos';

type Call = [string, ...number[]];

function recorder() {
  const calls: Call[] = [];
  const rec = (name: string) => (...args: number[]) => void calls.push([name, ...args.map((a) => Math.round(a * 1000) / 1000)]);
  const ctx = new Proxy({}, {
    get: (_t, k: string) => (['moveTo', 'lineTo', 'arc', 'ellipse', 'fillRect'].includes(k) ? rec(k) : () => undefined),
    set: () => true,
  });
  return { ctx: ctx as unknown as CanvasRenderingContext2D, calls };
}

const obj = (bhv: unknown[], extra: Record<string, unknown> = {}) => ({ id: 1, name: 'A', x: 100, y: 200, w: 40, h: 40, rot: 0, bhv, ...extra }) as never;
const shapes = (calls: Call[]) => calls.filter((c) => c[0] !== 'fillRect');

describe('behaviour gizmos', () => {
  it.each([
    ['a horizontal sine spans its magnitude each way', [{ t: 'sine', p: { prop: 0, mag: 30 } }], {}, [['moveTo', 70, 200], ['lineTo', 130, 200]]],
    ['a vertical sine with a bad magnitude uses the default 50', [{ t: 'sine', p: { prop: 1, mag: 'mucho' } }], {}, [['moveTo', 100, 150], ['lineTo', 100, 250]]],
    ['a sight cone opens around the angle', [{ t: 'los', p: { range: 300, cone: 90 } }], { rot: 90 },
      [['moveTo', 100, 200], ['arc', 100, 200, 300, Math.round((Math.PI / 4) * 1000) / 1000, Math.round(((3 * Math.PI) / 4) * 1000) / 1000]]],
    ['a turret shows its reach all round', [{ t: 'turret', p: { range: 250 } }], {}, [['arc', 100, 200, 250, 0, Math.round(Math.PI * 2 * 1000) / 1000]]],
    ['switched-off and unknown behaviours draw nothing', [{ t: 'sine', on: false, p: {} }, { t: 'platform', p: {} }, { t: 'nada' }, null], {}, []],
  ])('%s', (_name, bhv, extra, want) => {
    const { ctx, calls } = recorder();
    drawGizmos(ctx, [obj(bhv as unknown[], extra as Record<string, unknown>)], 1);
    expect(shapes(calls)).toEqual(want);
  });
});

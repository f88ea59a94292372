// The view-only layout preview of a pin: the layout fitted to the screen, hidden layers and
// templates left out, upper layers drawn last, the pinned object and point marked.
import { describe, expect, it } from 'vitest';
import type { DocObject, Layout } from '../../src/engine/doc';
import { layoutPreview } from '../../src/mobile/session/pin_preview';

const obj = (id: number, layer: number, extra: Partial<DocObject> = {}) =>
  ({ id, name: `O${id}`, type: 'sprite', layer, x: 100, y: 50, w: 20, h: 10, color: '#123456', ...extra }) as DocObject;

describe('layout preview of a pin', () => {
  const layout = {
    id: 1, name: 'Nivel', w: 400, h: 200, bg: '#000', sheet: null, active: 2,
    layers: [{ id: 2, name: 'Fondo', vis: true, lock: false }, { id: 3, name: 'Arriba', vis: true, lock: false }, { id: 4, name: 'Oculta', vis: false, lock: false }],
    objects: [
      obj(10, 3),
      obj(11, 2, { anims: [{ id: 1, name: 'a', fps: 8, loop: true, frames: [{ id: 1, d: 'data:image/png;base64,AA' }] }], cur: 1 }),
      obj(12, 4),
      obj(13, 2, { ptpl: true }),
      obj(14, 2, { tp: 11, name: 'O11' }),
    ],
  } as unknown as Layout;

  it('fits the layout, orders by layer and marks the pinned object', () => {
    const p = layoutPreview(layout, 216, 216, { oid: 10 });
    expect(p.scale).toBe(0.5);
    expect([p.x, p.y, p.w, p.h]).toEqual([8, 58, 200, 100]);
    expect(p.boxes.map((b) => [b.name, b.marked])).toEqual([['O11', false], ['O11', false], ['O10', true]]);
    expect(p.boxes[0]).toMatchObject({ x: 8 + 90 * 0.5, y: 58 + 45 * 0.5, w: 10, h: 5, image: 'data:image/png;base64,AA' });
    expect(p.boxes[1].image).toBe('data:image/png;base64,AA'); // an instance shows its representative's frame
    expect(p.boxes[2].image).toBeNull();
    expect(p.point).toBeNull();
  });

  it('places a pinned point on the screen', () => {
    expect(layoutPreview(layout, 416, 216, { x: 400, y: 0 }).point).toEqual({ x: 408, y: 8 });
  });
});

// Painting tilemaps in the layout editor, driven like the pointer would: strokes, tools, undo
// steps, and how a tilemap is picked.
import { describe, expect, it } from 'vitest';
import { LayoutTool } from '../../../src/engine/editor/model/layout_tool';
import { createObject } from '../../../src/engine/editor/model/objects';
import { TilePaint } from '../../../src/engine/editor/model/tile_paint';
import { doc, session } from './fixture';

// A new tilemap (60 × 34 cells of 32 px from the layout origin, floor in rows 32–33), selected.
function setup() {
  const t = session(doc([]));
  const map = createObject(t.s.doc, t.s.layout, 'tilemap');
  t.s.select([map.id]);
  const paint = new TilePaint(t.s);
  const at = (col: number, row: number): [number, number] => [col * 32 + 16, row * 32 + 16];
  const cells = () => (t.s.layout.objects.find((o) => o.id === map.id)!.tm as { d: number[] }).d;
  const count = (tile: number) => cells().filter((x) => x === tile).length;
  return { ...t, map, paint, at, cells, count };
}

describe('painting strokes', () => {
  it('the brush joins pointer jumps with a line of cells; the whole stroke is one undo step', () => {
    const { s, paint, at, cells, count } = setup();
    paint.tile = 4;
    expect(paint.down(...at(2, 3), 0)).toBe(true);
    paint.move(...at(9, 3));
    paint.move(...at(9, 6));
    paint.up();
    expect(count(4)).toBe(8 + 3);
    expect(cells()[3 * 60 + 5]).toBe(4);
    expect(s.history.undoCount).toBe(1);
    s.undo();
    expect(count(4)).toBe(0);
  });

  it('the rectangle fills on release, the right button erases, the fill floods one region', () => {
    const { s, paint, at, count } = setup();
    paint.tool = 'rect';
    paint.tile = 9;
    paint.down(...at(1, 1), 0);
    paint.move(...at(4, 3));
    expect(count(9)).toBe(0);
    paint.up();
    expect(count(9)).toBe(12);
    paint.down(...at(1, 1), 2);
    paint.move(...at(2, 1));
    paint.up();
    expect(count(9)).toBe(10);
    paint.tool = 'fill';
    paint.tile = 13;
    paint.down(...at(40, 10), 0);
    expect(count(13)).toBe(60 * 32 - 10);
    expect(s.history.undoCount).toBe(3);
  });

  it('a stroke that changes nothing leaves no undo step; painting off leaves the pointer to the layout tool', () => {
    const { s, paint, at } = setup();
    paint.tool = 'erase';
    paint.down(...at(5, 5), 0);
    paint.up();
    expect(s.history.undoCount).toBe(0);
    paint.painting = false;
    expect(paint.down(...at(5, 5), 0)).toBe(false);
    expect(paint.down(-100, -100, 0)).toBe(false);
  });
});

describe('picking tilemaps', () => {
  it('an unselected map is picked only where it has a tile; its corners never resize it', () => {
    const { s, map, at } = setup();
    s.select([]);
    const tool = new LayoutTool(s, () => 1);
    tool.down(...at(20, 10), {});
    tool.up();
    expect(s.selection.ids()).toEqual([]);
    tool.down(...at(20, 33), {});
    tool.up();
    expect(s.selection.ids()).toEqual([map.id]);
    // Dragging from its top-left corner moves the map instead of resizing it.
    tool.down(0, 0, {});
    tool.move(64, 32, {});
    tool.up();
    const o = s.layout.objects.find((x) => x.id === map.id)!;
    expect([o.w, o.h, o.x - o.w / 2, o.y - o.h / 2]).toEqual([1920, 1088, 64, 32]);
  });
});

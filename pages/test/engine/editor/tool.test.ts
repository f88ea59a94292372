// Pointer gestures and keyboard nudges of the layout editor, driven like a user would.
import { describe, expect, it } from 'vitest';
import { nudge } from '../../../src/engine/editor/model/edits';
import { LayoutTool } from '../../../src/engine/editor/model/layout_tool';
import { box, doc, obj, session } from './fixture';

function setup(objects = [box(1, 'A', 500, 500), box(2, 'B', 650, 500)], grid: Record<string, unknown> = { sg: 0 }) {
  const t = session(doc(objects, { grid: { w: 32, h: 32, ...grid } }));
  const tool = new LayoutTool(t.s, () => 1);
  const drag = (from: [number, number], to: [number, number], mods = {}) => {
    tool.down(from[0], from[1], mods);
    tool.move((from[0] + to[0]) / 2, (from[1] + to[1]) / 2, mods);
    tool.move(to[0], to[1], mods);
    tool.up();
  };
  return { ...t, tool, drag };
}

describe('pointer gestures', () => {
  it('a corner handle of the selected object wins over the object under it and resizes from it', () => {
    // B's left edge meets A's top-right corner area: (550, 450) is A's corner and inside B.
    const { s, tool, drag } = setup([box(1, 'A', 500, 500), box(2, 'B', 600, 500)]);
    s.select([1]);
    drag([548, 452], [598, 402]);
    expect(tool.kind).toBe('idle');
    expect(s.selection.ids()).toEqual([1]);
    // The bottom-left corner (450, 550) stays.
    expect(obj(s, 'A')).toMatchObject({ w: 148, h: 148, x: 524, y: 476 });
    expect(obj(s, 'B')).toMatchObject({ x: 600, y: 500 });
    expect(s.history.undoCount).toBe(1);
  });

  it('resizing keeps at least 8 px and the start aspect with Shift', () => {
    const { s, drag } = setup([box(1, 'A', 500, 500, 200, 100)]);
    s.select([1]);
    drag([600, 550], [300, 300]);
    expect(obj(s, 'A')).toMatchObject({ w: 8, h: 8, x: 404, y: 454 });
    s.undo();
    s.select([1]);
    drag([600, 550], [700, 560], { shift: true });
    expect(obj(s, 'A')).toMatchObject({ w: 300, h: 150 });
  });

  it('dragging moves one object with a single undo step; snapping and Alt', () => {
    const { s, drag, p } = setup([box(1, 'A', 500, 500, 40, 40)], { sg: 0, snap: 1 });
    drag([500, 500], [572, 500]);
    // Left edge 552 → 544 with 32-px cells.
    expect(obj(s, 'A').x).toBe(564);
    expect(s.history.undoCount).toBe(1);
    expect(p.edits).toBe(1);
    drag([564, 500], [571.4, 503], { alt: true });
    expect(obj(s, 'A')).toMatchObject({ x: 571, y: 503 });
    s.undo();
    expect(obj(s, 'A').x).toBe(564);
  });

  it('Alt also switches the smart guides off', () => {
    const { s, drag, tool } = setup([box(1, 'A', 500, 500), box(2, 'B', 700, 800)], { sg: 1 });
    tool.down(500, 500, {});
    tool.move(553, 500, {}); // right edge 603 → 650 (B's left edge) is too far; B's centre 700 no
    tool.move(747, 500, {}); // left edge 697, B's centre 700: pulled 3 px
    expect(obj(s, 'A').x).toBe(750);
    expect(tool.guides.map((g) => g.label)).toContain('B');
    tool.up();
    drag([750, 500], [747, 500], { alt: true });
    expect(obj(s, 'A').x).toBe(747);
  });

  it('a group moves together; clicking a member of an editor group selects the whole group', () => {
    const { s, drag } = setup([box(1, 'A', 500, 500, 100, 100, { gid: 9 }), box(2, 'B', 650, 500, 100, 100, { gid: 9 }), box(3, 'C', 900, 900)]);
    drag([500, 500], [520, 530]);
    expect(s.selection.ids().sort()).toEqual([1, 2]);
    expect([obj(s, 'A').x, obj(s, 'B').x, obj(s, 'B').y]).toEqual([520, 670, 530]);
  });

  it('shift toggles, ctrl-click toggles without moving, ctrl-drag duplicates the selection', () => {
    const { s, tool, drag } = setup();
    tool.down(500, 500, {});
    tool.up();
    tool.down(650, 500, { shift: true });
    tool.up();
    expect(s.selection.ids()).toEqual([1, 2]);
    tool.down(650, 500, { ctrl: true });
    tool.up();
    expect(s.selection.ids()).toEqual([1]);
    drag([500, 500], [500, 700], { ctrl: true });
    const copies = s.layout.objects.filter((o) => o.name === 'A');
    expect(copies).toHaveLength(2);
    expect(copies[1]).toMatchObject({ tp: 1, x: 500, y: 700 });
    expect(s.selection.ids()).toEqual([copies[1].id]);
    s.undo();
    expect(s.layout.objects.filter((o) => o.name === 'A')).toHaveLength(1);
  });

  it('a marquee selects what it meets, adds with Shift, and a click on empty canvas clears', () => {
    const { s, tool, drag } = setup([box(1, 'A', 500, 500), box(2, 'B', 650, 500), box(3, 'C', 1000, 1000)]);
    drag([400, 400], [560, 460]);
    expect(s.selection.ids()).toEqual([1]);
    drag([980, 980], [990, 990], { shift: true });
    expect(s.selection.ids()).toEqual([1, 3]);
    tool.down(1500, 200, {});
    tool.up();
    expect(s.selection.ids()).toEqual([]);
    expect(s.history.undoCount).toBe(0);
  });
});

describe('keyboard nudges', () => {
  it('ten quick presses are one undo step; a pause starts another', () => {
    const { s } = setup();
    s.select([1]);
    for (let i = 0; i < 10; i++) nudge(s, 1, 0, 1000 + i * 100);
    expect(obj(s, 'A').x).toBe(600);
    expect(s.history.undoCount).toBe(1);
    nudge(s, 0, 1, 1900 + 700);
    expect(s.history.undoCount).toBe(2);
    s.undo();
    s.undo();
    expect(obj(s, 'A')).toMatchObject({ x: 500, y: 500 });
  });

  it('with snapping a press moves one cell and lands on the grid', () => {
    const { s } = setup([box(1, 'A', 505, 500, 40, 40)], { snap: 1, sg: 0 });
    s.select([1]);
    nudge(s, -1, 0, 0);
    // 505 − 32 = 473; left edge 453 → 448.
    expect(obj(s, 'A').x).toBe(468);
  });
});

// Camera, hit testing, grid snapping and smart guides of the layout editor.
import { describe, expect, it } from 'vitest';
import { fitCamera, toCanvas, toLayout, wheelZoom } from '../../../src/engine/editor/model/camera';
import { GRID_DEFAULTS, gridOf, snapCentre, type GridSettings } from '../../../src/engine/editor/model/grid';
import { guideTargets, smartGuides } from '../../../src/engine/editor/model/guides';
import { boxOf, hitTest, marqueePick } from '../../../src/engine/editor/model/hit';
import { BOTTOM, TOP, box, doc } from './fixture';

describe('camera', () => {
  it.each([
    [4, true, 4],
    [0.05, false, 0.05],
    [1, true, 1.1],
    [1, false, 0.9],
  ])('zoom %s with wheel up=%s gives %s', (z, up, want) => {
    expect(wheelZoom(z, up)).toBeCloseTo(want);
  });

  it('fits a layout at 90 % of the view and maps points both ways', () => {
    const cam = fitCamera({ w: 1920, h: 1080 }, 960, 540);
    expect(cam).toEqual({ x: 960, y: 540, z: 0.45 });
    const p = toLayout(cam, 960, 540, 480 + 45, 270);
    expect(p.x).toBeCloseTo(1060);
    expect(toCanvas(cam, 960, 540, p.x, p.y).x).toBeCloseTo(525);
    expect(fitCamera({ w: 0, h: 0 }, 960, 540).z).toBe(0.3);
  });
});

describe('hit test', () => {
  const overlap = () => doc([box(1, 'Abajo', 500, 500), box(2, 'Arriba', 520, 520, 100, 100, { layer: TOP })]);

  it('takes the upper layer first, the lower one when the upper is locked or hidden', () => {
    const d = overlap();
    const layout = d.layouts[0];
    expect(hitTest(layout, 510, 510)?.name).toBe('Arriba');
    layout.layers[1].lock = true;
    expect(hitTest(layout, 510, 510)?.name).toBe('Abajo');
    layout.layers[1].lock = false;
    layout.layers[1].vis = false;
    expect(hitTest(layout, 510, 510)?.name).toBe('Abajo');
    expect(hitTest(layout, 900, 900)).toBeNull();
  });

  it('within a layer the last drawn wins; the box ignores rotation; designer templates are skipped', () => {
    const d = doc([box(1, 'A', 0, 0, 100, 100, { rot: 45 }), box(2, 'B', 10, 10), box(3, 'T', 10, 10, 100, 100, { dz: true })]);
    expect(hitTest(d.layouts[0], 5, 5)?.name).toBe('B');
    expect(hitTest(d.layouts[0], -49, -49)?.name).toBe('A');
  });

  it('marquee takes objects meeting the rectangle on unlocked visible layers', () => {
    const d = overlap();
    d.layouts[0].layers[1].lock = true;
    const names = marqueePick(d.layouts[0], { x0: 540, y0: 540, x1: 600, y1: 600 }).map((o) => o.name);
    expect(names).toEqual(['Abajo']);
  });
});

describe('grid snap', () => {
  const grid = (over: Partial<GridSettings>): GridSettings => ({ ...GRID_DEFAULTS, snap: true, ...over });
  it.each([
    // mode, centre x of a 40-wide object, expected centre x
    ['tl', 90, 84], // left edge 70 → 64
    ['tl', 60, 52], // left edge 40 → 32
    ['c', 90, 96],
    ['c', 79, 64],
  ] as const)('mode %s moves centre %s to %s', (mode, x, want) => {
    expect(snapCentre({ x, y: 16, w: 40, h: 40 }, grid({ mode }), true).x).toBe(want);
  });

  it('honours the offset and rounds to whole pixels when not snapping', () => {
    expect(snapCentre({ x: 90, y: 0, w: 40, h: 40 }, grid({ mode: 'c', ox: 5 }), true).x).toBe(101);
    expect(snapCentre({ x: 90.4, y: 10.6, w: 40, h: 40 }, grid({}), false)).toEqual({ x: 90, y: 11 });
  });

  it('fills in defaults and keeps cells at least 1 px', () => {
    expect(gridOf({ grid: { w: 0, h: -3 } })).toMatchObject({ w: 1, h: 1, show: true, snap: false, sg: true, mode: 'tl', major: 4, op: 10 });
    expect(gridOf({ grid: { w: 16, h: 16, snap: 1, mode: 'c' } })).toMatchObject({ w: 16, snap: true, mode: 'c' });
  });
});

describe('smart guides', () => {
  it('a layout edge beats an object edge at the same distance and only its label is shown', () => {
    // The other object's right edge is at 8; the dragged object's left edge is at 4 (zoom 1).
    const d = doc([box(1, 'Drag', 54, 500), box(2, 'Otro', -42, 200)]);
    const layout = d.layouts[0];
    const g = smartGuides(boxOf(layout.objects[0]), guideTargets(layout, new Set([1])), 1);
    expect(g.dx).toBe(-4);
    expect(g.lines.filter((l) => l.axis === 'x').map((l) => l.label)).toEqual(['borde izquierdo del layout']);
  });

  it('pulls onto another object within 6 screen pixels and names it; not beyond', () => {
    const d = doc([box(1, 'Drag', 400, 700), box(2, 'Pared', 600, 300)]);
    const layout = d.layouts[0];
    const targets = guideTargets(layout, new Set([1]));
    // Right edge 450 vs the wall's left edge 550: far. Moved to 545: 5 px away.
    const near = smartGuides({ x0: 445, y0: 650, x1: 545, y1: 750 }, targets, 1);
    expect(near.dx).toBe(5);
    expect(near.lines.map((l) => l.label)).toContain('Pared');
    const far = smartGuides({ x0: 443, y0: 650, x1: 543, y1: 750 }, targets, 1);
    expect(far.dx).toBe(0);
    // At zoom 0.5 the reach is 12 layout units.
    expect(smartGuides({ x0: 443, y0: 650, x1: 543, y1: 750 }, targets, 0.5).dx).toBe(7);
  });

  it('ignores hidden layers, tilemaps and particle emitters as targets', () => {
    const d = doc([
      box(1, 'Drag', 400, 700),
      box(2, 'Mapa', 600, 300, 100, 100, { type: 'tilemap' }),
      box(3, 'Chispas', 600, 300, 100, 100, { type: 'particles' }),
      box(4, 'Oculto', 600, 300, 100, 100, { layer: TOP }),
    ]);
    d.layouts[0].layers[1].vis = false;
    const labels = guideTargets(d.layouts[0], new Set([1])).map((t) => t.label);
    expect(labels.filter((l) => !l.includes('layout'))).toEqual([]);
    void BOTTOM;
  });
});

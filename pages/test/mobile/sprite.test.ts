import { describe, expect, test } from 'vitest';
import type { Animation } from '../../src/engine/doc/index';
import { getPixel, type Rgba } from '../../src/common/pixels/bitmap';
import { bitmapFromDataUrl } from '../../src/common/pixels/png';
import { GestureTracker, type GestureAction } from '../../src/mobile/editors/sprite/gestures';
import { LAYER_LOCKED, SpriteModel } from '../../src/common/sprite/model';
import { ParticleSim, looks, settingsOf } from '../../src/mobile/editors/particles/sim';

const RED: Rgba = [255, 0, 0, 255];
function fresh(w = 4, h = 4) {
  let next = 1000;
  const anim: Animation = { id: 1, name: 'Idle', fps: 8, loop: true, cw: w, ch: h, frames: [] };
  const m = SpriteModel.fromAnimation(anim, () => next++, bitmapFromDataUrl);
  return { m, anim };
}
const px = (m: SpriteModel, x: number, y: number) => getPixel(m.flatFrame(), x, y);

describe('sprite model', () => {
  test('pencil, fill, undo and redo', () => {
    const { m } = fresh();
    m.primary = RED;
    m.begin('pencil', 0, 0);
    m.drag(3, 0);
    m.end();
    expect(px(m, 3, 0)).toEqual(RED);
    m.primary = [0, 0, 255, 255];
    m.begin('fill', 0, 2);
    m.end();
    expect(px(m, 2, 3)).toEqual([0, 0, 255, 255]);
    expect(px(m, 1, 0)).toEqual(RED);
    m.undo();
    expect(px(m, 2, 3)).toEqual([0, 0, 0, 0]);
    m.undo();
    expect(px(m, 3, 0)).toEqual([0, 0, 0, 0]);
    expect(m.undo()).toBe(false);
    m.redo();
    expect(px(m, 3, 0)).toEqual(RED);
  });

  test('shapes preview while dragging and leave one step; a cancelled stroke leaves nothing', () => {
    const { m } = fresh(5, 5);
    m.primary = RED;
    m.begin('rect', 0, 0);
    m.drag(4, 4);
    m.drag(2, 2);
    m.end();
    expect(px(m, 4, 4)).toEqual([0, 0, 0, 0]);
    expect(px(m, 2, 2)).toEqual(RED);
    m.begin('pencil', 4, 4);
    m.cancel();
    expect(px(m, 4, 4)).toEqual([0, 0, 0, 0]);
    m.undo();
    expect(px(m, 2, 2)).toEqual([0, 0, 0, 0]);
  });

  test('locked layers refuse strokes; layers blend; frames and layers undo as steps', () => {
    const { m } = fresh(2, 1);
    m.primary = [100, 100, 100, 255];
    m.begin('fill', 0, 0); m.end();
    m.addLayer();
    expect(m.layers.map((l) => l.name)).toEqual(['Capa 1', 'Capa 2']);
    m.primary = [200, 200, 200, 255];
    m.begin('pencil', 0, 0); m.end();
    m.setLayer(1, { bl: 'multiply' });
    expect(px(m, 0, 0)[0]).toBe(Math.round((100 * 200) / 255));
    m.setLayer(1, { op: 0 });
    expect(px(m, 0, 0)[0]).toBe(100);
    m.setLayer(1, { lock: true });
    expect(m.begin('pencil', 1, 0)).toBe(LAYER_LOCKED);
    m.addFrame();
    expect(m.frames).toHaveLength(2);
    expect(m.frame).toBe(1);
    expect(px(m, 0, 0)).toEqual([0, 0, 0, 0]);
    m.undo();
    expect(m.frames).toHaveLength(1);
    m.undo(); m.undo(); m.undo();
    expect(m.layers[1]).toMatchObject({ bl: 'normal', op: 100, lock: false });
  });

  test('selection limits drawing; the magic wand selects a region; move shifts it', () => {
    const { m } = fresh(4, 1);
    m.primary = RED;
    m.begin('select', 1, 0); m.drag(2, 0); m.end();
    m.begin('pencil', 0, 0); m.drag(3, 0); m.end();
    expect([0, 1, 2, 3].map((x) => px(m, x, 0)[3])).toEqual([0, 255, 255, 0]);
    m.clearSelection();
    m.begin('wand', 1, 0); m.end();
    expect([...m.selection!]).toEqual([0, 1, 1, 0]);
    m.begin('move', 1, 0); m.drag(2, 0); m.end();
    expect([0, 1, 2, 3].map((x) => px(m, x, 0)[3])).toEqual([0, 0, 255, 255]);
    expect([...m.selection!]).toEqual([0, 0, 1, 1]);
  });

  test('writing keeps layers, cels and the flattened frame; reading it back gives the same pixels', () => {
    const { m, anim } = fresh(3, 3);
    m.primary = RED;
    m.begin('pencil', 1, 1); m.end();
    m.addLayer();
    m.setLayer(1, { op: 50, bl: 'screen' });
    m.addFrame(true);
    m.setFrameMs(250);
    m.writeTo(anim);
    expect(anim.layers).toEqual([expect.objectContaining({ name: 'Capa 1' }), expect.objectContaining({ name: 'Capa 2', op: 50, bl: 'screen' })]);
    expect(anim.frames).toHaveLength(2);
    expect(anim.frames[1].ms).toBe(250);
    expect(Object.keys(anim.frames[0].cels as object)).toHaveLength(2);
    expect(getPixel(bitmapFromDataUrl(anim.frames[0].d)!, 1, 1)).toEqual(RED);
    let next = 5000;
    const again = SpriteModel.fromAnimation(anim, () => next++, bitmapFromDataUrl);
    expect(again.layers.map((l) => l.bl)).toEqual(['normal', 'screen']);
    expect(getPixel(again.flatFrame(again.frames[1]), 1, 1)).toEqual(RED);
  });

  test('an animation made elsewhere (frames with only a picture) loads into one layer', () => {
    const { m, anim } = fresh(2, 2);
    m.primary = RED;
    m.begin('pencil', 0, 0); m.end();
    m.writeTo(anim);
    const bare: Animation = { id: 2, name: 'x', fps: 8, loop: true, frames: [{ id: 3, d: anim.frames[0].d }] };
    const loaded = SpriteModel.fromAnimation(bare, () => 9, bitmapFromDataUrl);
    expect([loaded.w, loaded.h, loaded.layers.length]).toEqual([2, 2, 1]);
    expect(getPixel(loaded.flatFrame(), 0, 0)).toEqual(RED);
  });

  test('the automatic hitbox wraps the drawn pixels', () => {
    const { m } = fresh(4, 4);
    m.begin('pencil', 1, 1); m.drag(2, 2); m.end();
    expect(m.autoHitbox()).toEqual([{ x: -0.25, y: -0.25 }, { x: 0.25, y: -0.25 }, { x: 0.25, y: 0.25 }, { x: -0.25, y: 0.25 }]);
  });
});

describe('gestures', () => {
  const opts = { penOnly: false, twoUndo: true, rotGesture: true };
  type Ev = ['down' | 'move' | 'up', number, number, number, string?, number?];
  function run(events: Ev[], o = opts): string[] {
    const g = new GestureTracker(o);
    const out: GestureAction[] = [];
    for (const [kind, id, x, y, type = 'touch', t = 0] of events) out.push(...g[kind]({ id, x, y, type, t }));
    return out.map((a) => (a.kind === 'view' ? `view:${a.scale.toFixed(1)}:${Math.round(a.rotate)}:${a.dx}` : a.kind));
  }
  test.each([
    ['one finger draws', [['down', 1, 0, 0], ['move', 1, 5, 0], ['up', 1, 5, 0]], opts, ['draw-start', 'draw-move', 'draw-end']],
    ['two-finger tap undoes', [['down', 1, 0, 0], ['down', 2, 50, 0, 'touch', 40], ['up', 1, 0, 0, 'touch', 120], ['up', 2, 50, 0, 'touch', 130]], opts, ['draw-start', 'draw-cancel', 'undo']],
    ['three-finger tap redoes', [['down', 1, 0, 0], ['down', 2, 50, 0], ['down', 3, 90, 0], ['up', 1, 0, 0], ['up', 2, 0, 0], ['up', 3, 0, 0, 'touch', 100]], opts, ['draw-start', 'draw-cancel', 'redo']],
    ['taps do nothing when switched off', [['down', 1, 0, 0], ['down', 2, 50, 0], ['up', 1, 0, 0], ['up', 2, 50, 0]], { ...opts, twoUndo: false }, ['draw-start', 'draw-cancel']],
    ['a slow two-finger touch is no tap', [['down', 1, 0, 0], ['down', 2, 50, 0], ['up', 1, 0, 0], ['up', 2, 50, 0, 'touch', 900]], opts, ['draw-start', 'draw-cancel']],
    ['pinch zooms', [['down', 1, 0, 0], ['down', 2, 100, 0], ['move', 2, 200, 0], ['up', 1, 0, 0], ['up', 2, 0, 0]], opts, ['draw-start', 'draw-cancel', 'view:2.0:0:50']],
    ['two fingers rotate', [['down', 1, 0, 0], ['down', 2, 100, 0], ['move', 2, 0, 100]], opts, ['draw-start', 'draw-cancel', 'view:1.0:90:-50']],
    ['rotation can be switched off', [['down', 1, 0, 0], ['down', 2, 100, 0], ['move', 2, 0, 100]], { ...opts, rotGesture: false }, ['draw-start', 'draw-cancel', 'view:1.0:0:-50']],
    ['pen-only: a finger pans', [['down', 1, 0, 0], ['move', 1, 30, 0]], { ...opts, penOnly: true }, ['view:1.0:0:30']],
    ['pen-only: the pen draws', [['down', 1, 0, 0, 'pen'], ['move', 1, 30, 0, 'pen']], { ...opts, penOnly: true }, ['draw-start', 'draw-move']],
  ] as Array<[string, Ev[], typeof opts, string[]]>)('%s', (_n, events, o, expected) => {
    expect(run(events, o)).toEqual(expected);
  });
});

describe('particle preview', () => {
  test('births follow the rate with fractions carried, capped by max, dying at life', () => {
    const s = settingsOf({ rate: 10, life: 1, max: 5, gravity: 0, speed: 100, angle: 0, spread: 0 });
    const sim = new ParticleSim(0, 0, () => 0.5);
    sim.step(s, 0.15);
    expect(sim.particles).toHaveLength(1);
    sim.step(s, 0.1);
    expect(sim.particles).toHaveLength(2);
    for (let i = 0; i < 10; i++) sim.step(s, 0.05);
    expect(sim.particles).toHaveLength(5);
    expect(sim.particles[0].vx).toBeCloseTo(100);
    sim.step({ ...s, rate: 0 }, 1);
    expect(sim.particles).toHaveLength(0);
    expect(settingsOf({})).toMatchObject({ angle: -90, spread: 40 });
    expect(looks(s, { x: 0, y: 0, vx: 0, vy: 0, age: 0.5 })).toEqual({ mix: 0.5, alpha: 0.5, radius: 6 });
  });
});

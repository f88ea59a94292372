// The sprite tab's writes into the project: a drawn stroke becomes the frame's PNG and its layers,
// shared with every instance of the type, as one undo step; the animation's own fields; the
// sprite tab among the open tabs.
import { describe, expect, it } from 'vitest';
import { createBitmap, getPixel, setPixel, type Rgba } from '../../../src/common/pixels/bitmap';
import { bitmapFromDataUrl, pngDataUrl } from '../../../src/common/pixels/png';
import { SpriteModel } from '../../../src/common/sprite/model';
import { buildBaseline, buildBatch } from '../../../src/common/workspace/sync';
import { allocId, type Animation, type Project } from '../../../src/engine/doc';
import { deleteSelection } from '../../../src/engine/editor/model/edits';
import {
  canvasSide, deleteAnimation, editAnimation, LAST_ANIMATION, shareWithInstances, ensureAnimation, findSprite, newAnimation, renameAnimation, resizeAnimation, setAnimationFps,
} from '../../../src/engine/editor/model/sprite_edits';
import { box, doc, session } from './fixture';

const RED: Rgba = [255, 0, 0, 255];
const idle = (): Animation => ({ id: 70, name: 'Idle', fps: 8, loop: true, frames: [] });

/** A sprite with an instance of its type in the same layout and one in a second layout. */
function project(): Project {
  const d = doc([box(1, 'Heroe', 100, 100, 64, 64, { anims: [idle()], cur: 70 }), box(2, 'Heroe', 300, 100, 64, 64, { tp: 1, anims: [idle()], cur: 70 })]);
  d.layouts.push({ ...structuredClone(d.layouts[0]), id: 40, name: 'Layout 2', sheet: null, objects: [box(3, 'Heroe', 0, 0, 64, 64, { tp: 1, anims: [idle()], cur: 70 })] });
  return d;
}

function modelOf(d: Project, id = 1, animId = 70): SpriteModel {
  const anim = findSprite(d, id)!.obj.anims!.find((a) => a.id === animId)!;
  return SpriteModel.fromAnimation(anim, () => allocId(d), bitmapFromDataUrl);
}

const pixel = (url: string, x: number, y: number) => getPixel(bitmapFromDataUrl(url)!, x, y);

describe('committing the drawing', () => {
  it('writes the flattened PNG and the layers, shares them with every instance, as one undo step', () => {
    const { s } = session(project());
    const m = modelOf(s.doc);
    m.primary = RED;
    m.begin('pencil', 2.5, 3.5);
    m.end();
    const commit = () => s.step((d) => void editAnimation(d, 1, 70, (a) => m.writeTo(a)));
    commit();
    const frames = findSprite(s.doc, 1)!.obj.anims![0].frames;
    expect(frames).toHaveLength(1);
    expect(pixel(frames[0].d, 2, 3)).toEqual(RED);
    expect(pixel(frames[0].d, 3, 3)[3]).toBe(0);
    const cels = Object.values(frames[0].cels as unknown as Record<string, string>);
    expect(cels).toHaveLength(1);
    expect(pixel(cels[0], 2, 3)).toEqual(RED);
    for (const id of [2, 3]) {
      const copy = findSprite(s.doc, id)!.obj.anims!;
      expect(copy[0].frames[0].d).toBe(frames[0].d);
      expect(copy).not.toBe(findSprite(s.doc, 1)!.obj.anims);
    }

    m.addFrame();
    commit();
    expect(findSprite(s.doc, 3)!.obj.anims![0].frames).toHaveLength(2);
    s.undo();
    expect(findSprite(s.doc, 1)!.obj.anims![0].frames).toHaveLength(1);
    expect(findSprite(s.doc, 3)!.obj.anims![0].frames).toHaveLength(1);
    s.undo();
    expect(findSprite(s.doc, 2)!.obj.anims![0].frames).toEqual([]);
    s.redo();
    expect(pixel(findSprite(s.doc, 2)!.obj.anims![0].frames[0].d, 2, 3)).toEqual(RED);
  });

  it('sends a live session only the frame that was drawn on', () => {
    const { s } = session(project());
    const m = modelOf(s.doc);
    m.addFrame();
    s.step((d) => void editAnimation(d, 1, 70, (a) => m.writeTo(a)));
    const base = buildBaseline(s.doc, 'host');
    m.frame = 1;
    m.begin('pencil', 4, 4);
    m.end();
    s.step((d) => void editAnimation(d, 1, 70, (a) => m.writeTo(a)));
    const ops = buildBatch(s.doc, base, { me: 'host' }).filter((op) => op.k === 'anim');
    expect(ops).toHaveLength(1);
    expect(ops[0]).toMatchObject({ o: 1, a: 70, ord: m.frames.map((f) => f.id) });
    expect((ops[0].fr as Array<{ id: number }>).map((f) => f.id)).toEqual([m.frames[1].id]);
  });

  it('keeps what a redrawn frame carried besides its picture, and reads frames that have only a picture', () => {
    const d = project();
    const first = modelOf(d);
    first.primary = RED;
    first.begin('fill', 0, 0);
    first.end();
    const anim = findSprite(d, 1)!.obj.anims![0];
    first.writeTo(anim);
    // A frame written by a tool that keeps no layers, with overrides of its hitbox and image points.
    anim.frames[0] = { id: anim.frames[0].id, d: anim.frames[0].d, ms: 250, ho: [{ x: 0, y: 0 }], ip: { 5: { x: 1, y: 1 } } };
    const again = modelOf(d);
    expect(getPixel(again.flatFrame(), 10, 10)).toEqual(RED);
    again.primary = [0, 0, 255, 255];
    again.begin('pencil', 0, 0);
    again.end();
    again.writeTo(anim);
    const f = anim.frames[0];
    expect(f).toMatchObject({ ms: 250, ho: [{ x: 0, y: 0 }], ip: { 5: { x: 1, y: 1 } } });
    expect(pixel(f.d, 0, 0)).toEqual([0, 0, 255, 255]);
    expect(pixel(f.d, 1, 0)).toEqual(RED);
    expect(Object.keys(f.cels as object)).toHaveLength(1);
  });

  it('changes nothing when the sprite or the animation is gone', () => {
    const d = project();
    const before = JSON.stringify(d);
    expect(editAnimation(d, 99, 70, () => { throw new Error('not reached'); })).toBe(false);
    expect(editAnimation(d, 1, 99, () => { throw new Error('not reached'); })).toBe(false);
    expect(JSON.stringify(d)).toBe(before);
  });
});

describe('animations', () => {
  it('adds animations with free names, the sprite size and one transparent frame', () => {
    const d = project();
    const o = findSprite(d, 1)!.obj;
    o.anims![0].cw = 48;
    o.anims![0].ch = 24;
    const a = newAnimation(d, o, 'Idle');
    const b = newAnimation(d, o, '  ');
    expect([a.name, b.name]).toEqual(['Idle 2', 'Animación']);
    expect([a.cw, a.ch]).toEqual([48, 24]);
    const frame = bitmapFromDataUrl(a.frames[0].d)!;
    expect([frame.w, frame.h, getPixel(frame, 5, 5)[3]]).toEqual([48, 24, 0]);
    expect(o.cur).toBe(70);

    const bare = box(9, 'Nuevo', 0, 0);
    const made = ensureAnimation(d, bare);
    expect([made.name, bare.cur, made.cw]).toEqual(['Idle', made.id, 32]);
    expect(ensureAnimation(d, bare)).toBe(made);
  });

  it('deletes an animation everywhere, moves the current one off it and keeps the last', () => {
    const d = project();
    const o = findSprite(d, 1)!.obj;
    const run = newAnimation(d, o, 'Correr');
    o.cur = run.id;
    shareWithInstances(d, o);
    expect(findSprite(d, 3)!.obj.cur).toBe(70);
    findSprite(d, 3)!.obj.cur = run.id;
    expect(deleteAnimation(o, run.id)).toBeNull();
    shareWithInstances(d, o);
    for (const id of [1, 3]) expect(findSprite(d, id)!.obj).toMatchObject({ cur: 70, anims: [{ id: 70 }] });
    expect(deleteAnimation(o, 70)).toBe(LAST_ANIMATION);
    expect(o.anims).toHaveLength(1);
  });

  it('renames to a free name and keeps the old one for blank text', () => {
    const d = project();
    const o = findSprite(d, 1)!.obj;
    const run = newAnimation(d, o, 'Correr');
    expect(renameAnimation(o, run, ' Idle ')).toBe('Idle 2');
    expect(renameAnimation(o, run, '   ')).toBe('Idle 2');
    expect(renameAnimation(o, run, 'Saltar')).toBe('Saltar');
  });

  it.each([
    ['12', 12], ['7.6', 8], ['0', 1], ['-3', 1], ['500', 60], ['abc', 8], ['', 8],
  ])('frames per second from %j → %d', (raw, fps) => {
    expect(setAnimationFps(idle(), raw)).toBe(fps);
  });
});

describe('canvas size', () => {
  /** 4 × 2 with red at (0, 0) and blue at (3, 1). */
  function picture(): string {
    const b = createBitmap(4, 2);
    setPixel(b, 0, 0, RED);
    setPixel(b, 3, 1, [0, 0, 255, 255]);
    return pngDataUrl(b);
  }
  const opaque = (url: string) => {
    const b = bitmapFromDataUrl(url)!;
    const out: string[] = [];
    for (let y = 0; y < b.h; y++) for (let x = 0; x < b.w; x++) if (getPixel(b, x, y)[3]) out.push(`${x},${y}`);
    return { w: b.w, h: b.h, at: out };
  };

  it.each([
    ['grows around the drawing', 6, 4, ['1,1', '4,2']],
    ['shrinks from both sides', 2, 2, []],
    ['shrinks only the width', 2, 3, []],
    ['cuts the odd column on the left', 3, 2, ['2,1']],
  ])('%s', (_, w, h, at) => {
    const url = picture();
    const anim: Animation = { id: 1, name: 'A', fps: 8, loop: true, cw: 4, ch: 2, frames: [{ id: 2, d: url, cels: { 9: url } as unknown as unknown[] }] };
    expect(resizeAnimation(anim, w, h, bitmapFromDataUrl)).toBe(0);
    expect([anim.cw, anim.ch]).toEqual([w, h]);
    const cel = (anim.frames[0].cels as unknown as Record<string, string>)[9];
    expect(opaque(anim.frames[0].d)).toEqual({ w, h, at });
    expect(opaque(cel)).toEqual({ w, h, at });
  });

  it('leaves a picture it cannot read as it was and counts it', () => {
    const anim: Animation = { id: 1, name: 'A', fps: 8, loop: true, frames: [{ id: 2, d: 'data:image/jpeg;base64,AAAA' }, { id: 3, d: picture() }] };
    expect(resizeAnimation(anim, 8, 8, bitmapFromDataUrl)).toBe(1);
    expect(anim.frames[0].d).toBe('data:image/jpeg;base64,AAAA');
    expect(opaque(anim.frames[1].d).w).toBe(8);
  });

  it.each([['64', 64], ['12.4', 12], ['2048', 2048], ['0', null], ['2049', null], ['', null], ['ancho', null]])('side %j → %j', (raw, side) => {
    expect(canvasSide(raw)).toBe(side);
  });
});

describe('the sprite tab', () => {
  it('belongs to the layout of its object, keeps it selected, and closes when the object is deleted', () => {
    const { s } = session(project());
    s.openTab('sprite', 3);
    expect(s.layout.id).toBe(40);
    expect(s.selection.ids()).toEqual([3]);
    deleteSelection(s);
    expect(s.tabs.list.some((t) => t.kind === 'sprite')).toBe(false);
    s.undo();
    s.openTab('sprite', 3);
    s.step((d) => void (d.layouts[1].objects = []));
    s.undo();
    expect(s.tabs.current).toEqual({ kind: 'sprite', id: 3 });
    s.redo();
    expect(s.tabs.list.some((t) => t.kind === 'sprite')).toBe(false);
  });
});

// Board projects: what a new board holds, how it is stored and listed apart from projects, copies,
// and the exported picture's name and background.
import { describe, expect, it } from 'vitest';
import { normalise } from '../../../src/engine/doc/index';
import { buildList, toRecord } from '../../../src/mobile/store/records';
import { boardList, boardMeta, boardObject, copyOfBoard, createBoard, guestBoard, isGuestBoard, overBackground, pngName } from '../../../src/mobile/zozu/board_project';

describe('a board project', () => {
  it('holds one centred sprite "Pizarra" sized as the board and survives the store and normalising', () => {
    const doc = createBoard('  ', 960, 540, '#f3efe2', 1_700_000_000_000);
    expect(doc.name).toBe('Pizarra');
    const obj = boardObject(doc)!;
    expect([obj.name, obj.x, obj.y, obj.w, obj.h]).toEqual(['Pizarra', 480, 270, 960, 540]);
    const anim = obj.anims![0];
    expect([anim.name, anim.fps, anim.loop, anim.cw, anim.ch, (anim.layers as unknown[]).length, anim.frames!.length]).toEqual(['Pizarra', 8, true, 960, 540, 1, 1]);
    expect(doc.layouts[0].w).toBeGreaterThanOrEqual(960);
    const back = normalise(JSON.parse(JSON.stringify(toRecord(doc).data)));
    expect(boardMeta(back)).toEqual({ v: 1, id: 'wb' + (1_700_000_000_000).toString(36), w: 960, h: 540, bg: '#f3efe2' });
  });

  it('is listed in "Mis pizarras" only, newest first, with its size', () => {
    const project = toRecord(normalise({ name: 'Juego', layouts: [{ objects: [] }] }), 5);
    const older = toRecord(createBoard('Ideas', 320, 180, '#ffffff'), 1);
    const newer = toRecord(createBoard('Plan', 1280, 720, ''), 9);
    const records = [project, older, newer, null, 'x'];
    expect(boardList(records).map((r) => [r.name, r.size, r.bg])).toEqual([['Plan', '1280×720', ''], ['Ideas', '320×180', '#ffffff']]);
    expect(buildList(records).rows.map((r) => r.name)).toEqual(['Juego']);
  });

  it('copies with new ids and " (copia)"; a guest board is marked and its copy is not', () => {
    const g = guestBoard('Lluvia de ideas', 640, 360, '#ffffff');
    expect(isGuestBoard(g)).toBe(true);
    expect(toRecord(g).data._guestBoard).toBeUndefined(); // never written even by mistake
    const c = copyOfBoard(g, Date.now() + 5000);
    expect(isGuestBoard(c)).toBe(false);
    expect(c.name).toBe('Lluvia de ideas (copia)');
    expect(c.pid).not.toBe(g.pid);
    expect(boardMeta(c)!.id).not.toBe(boardMeta(g)!.id);
  });
});

describe('exporting a board', () => {
  it.each([
    ['Lluvia de ideas', 'Lluvia de ideas.png'],
    ['a/b\\c:d*e?f"g<h>i|j', 'a_b_c_d_e_f_g_h_i_j.png'],
    ['plan: <<v2>>', 'plan_ _v2_.png'],
  ])('%j is saved as %j', (name, file) => {
    expect(pngName(name)).toBe(file);
  });

  it('puts the background colour under the drawing; a transparent board stays as drawn', () => {
    const drawing = new Uint8ClampedArray([255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 128]);
    expect([...overBackground(drawing, '#1f2430')]).toEqual([255, 0, 0, 255, 31, 36, 48, 255, 15, 18, 152, 255]);
    expect([...overBackground(drawing, '')]).toEqual([...drawing]);
  });
});

import { describe, expect, test, vi } from 'vitest';
import { createEmptyProject, normalise } from '../../src/engine/doc/index';
import { createObject } from '../../src/mobile/model/objects';
import { exportName, exportText, hostRefusal } from '../../src/mobile/store/export';
import { fileTooLarge, projectFromText } from '../../src/mobile/store/open_file';
import { buildList, thumbnailOf, toRecord } from '../../src/mobile/store/records';
import { createSampleProject } from '../../src/mobile/store/sample';
import { HOST_STATUS, SAVE_FAILED_NOTICE, SAVE_FAILED_STATUS, SAVING, Saver } from '../../src/mobile/store/saver';
import { fontSize, newUid, parseSettings } from '../../src/mobile/store/settings';
import { bitmapFromDataUrl } from '../../src/common/pixels/png';

describe('device settings', () => {
  test('missing or wrong-typed members take the defaults', () => {
    expect(parseSettings(null)).toEqual({ theme: '', penOnly: false, lefty: false, grid: true, twoUndo: true, rotGesture: true, anim: true, touches: false });
    const s = parseSettings({ theme: 'light', penOnly: true, grid: 'no', fs: 19, name: ' ', uid: 'u_x' });
    expect(s).toMatchObject({ theme: 'light', penOnly: true, grid: true, fs: 19, uid: 'u_x' });
    expect(s.name).toBeUndefined();
    expect(parseSettings({ theme: 'blue' }).theme).toBe('');
  });

  test.each([[undefined, null], [12, null], [13, 13], [21, 21], [22, null]])('font size %s → %s', (fs, expected) => {
    expect(fontSize(parseSettings({ fs }))).toBe(expected);
  });

  test('member ids are u_ and 12 characters of 0-9a-z', () => {
    expect(newUid()).toMatch(/^u_[0-9a-z]{12}$/);
  });
});

describe('opening a file', () => {
  const none = async () => false;
  test('the size limit is 150 MiB and is checked on the size alone', () => {
    expect(fileTooLarge(150 * 1_048_576)).toBeNull();
    expect(fileTooLarge(151 * 1_048_576)).toBe('Ese archivo pesa 151 MB, demasiado para abrirlo en el teléfono (máximo 150 MB).');
  });

  test.each([
    ['not JSON', '{"layouts": [', /^No se pudo abrir el proyecto\. El archivo está dañado o no es un proyecto de VORAN\. Prueba con una copia de seguridad\.\n\n\(Detalle técnico: /],
    ['no layouts', '{"name":"x"}', /^No se pudo abrir el proyecto: el archivo no contiene layouts\.$/],
    ['no usable layouts', '{"layouts":[1,"a"]}', /^No se pudo abrir el proyecto: el archivo no contiene layouts válidos\.$/],
    ['an array', '[]', /no contiene layouts/],
  ])('%s gets its sentence', async (_n, text, message) => {
    const r = await projectFromText(text, none);
    expect(r.ok).toBe(false);
    if (!r.ok) expect(r.message).toMatch(message);
  });

  test('a sparse project is repaired; the same pid twice opens as a copy', async () => {
    const text = JSON.stringify({ pid: 'p1', layouts: [{ objects: [{ id: 9 }] }] });
    const first = await projectFromText(text, none);
    expect(first.ok && first.doc).toMatchObject({ name: 'Sin nombre', pid: 'p1', vars: [], sheets: [] });
    if (first.ok) {
      expect(first.doc.next).toBeGreaterThan(9);
      expect(first.doc.layouts[0].layers[0].name).toBe('Layer 0');
    }
    const second = await projectFromText(text, async (pid) => pid === 'p1');
    expect(second.ok && second.copy).toBe(true);
    expect(second.ok && second.doc.pid).not.toBe('p1');
  });
});

describe('export', () => {
  test.each([
    ['Mi juego', false, 'Mi_juego.vrn'],
    ['Ejemplo · Aventura', false, 'Ejemplo_Aventura.vrn'],
    ['a--b__c', true, 'a--b__c.json'],
    ['', false, 'proyecto.vrn'],
    ['ñandú/ártico', false, 'ñandú_ártico.vrn'],
  ])('%j → %s', (name, inHost, expected) => expect(exportName(name, inHost)).toBe(expected));

  test('the text has one-space indentation and no "_" members', () => {
    const doc = createEmptyProject('x');
    (doc as Record<string, unknown>)._guest = true;
    const text = exportText(doc);
    expect(text).toMatch(/^\{\n "pid"/);
    expect(text).not.toContain('_guest');
  });

  test.each([[{ code: 'declined' }, 'Descarga cancelada'], [new Error('host_unavailable'), 'Esta app no puede guardar archivos: abre la página en un navegador']])('host refusal %#', (err, msg) => {
    expect(hostRefusal(err)).toBe(msg);
  });
});

describe('records and the list', () => {
  test('the thumbnail is the first frame of the current animation of the first sprite', () => {
    const doc = createEmptyProject('x');
    expect(thumbnailOf(doc)).toBe('');
    createObject(doc, 'particles', 'E');
    const s = createObject(doc, 'sprite', 'S');
    s.anims!.push({ id: 500, name: 'B', fps: 8, loop: true, frames: [{ id: 501, d: 'data:image/png;base64,B' }] });
    s.cur = 500;
    expect(thumbnailOf(doc)).toBe('data:image/png;base64,B');
    (doc as Record<string, unknown>)._x = 1;
    expect(toRecord(doc, 5)).toMatchObject({ pid: doc.pid, name: 'x', updated: 5 });
    expect(toRecord(doc, 5).data._x).toBeUndefined();
  });

  test('newest first, host copies answered for deletion, boards and broken records left out', () => {
    const rec = (pid: string, updated: number, data: Record<string, unknown> = { layouts: [] }) => ({ pid, name: pid, updated, thumb: 'javascript:x', data });
    const { rows, hostCopies } = buildList([rec('a', 1), rec('b', 3), rec('h', 9, { hostPid: 'p', layouts: [] }), rec('z', 9, { wb: { v: 1, w: 640, h: 360 } }), { pid: 3 }, null, 'x']);
    expect(rows.map((r) => r.pid)).toEqual(['b', 'a']);
    expect(rows[0].thumb).toBe('');
    expect(hostCopies).toEqual(['h']);
  });
});

describe('saving', () => {
  function setup(write = vi.fn(async () => {})) {
    vi.useFakeTimers();
    const status: string[] = [];
    const notices: string[] = [];
    const saver = new Saver({ write, status: (t) => status.push(t), notice: (t) => notices.push(t) });
    return { saver, status, notices, write };
  }

  test('700 ms after the last change, once', async () => {
    const { saver, status, write } = setup();
    saver.attach(createEmptyProject('x'));
    saver.changed();
    await vi.advanceTimersByTimeAsync(500);
    saver.changed();
    await vi.advanceTimersByTimeAsync(600);
    expect(write).not.toHaveBeenCalled();
    expect(status.at(-1)).toBe(SAVING);
    await vi.advanceTimersByTimeAsync(200);
    expect(write).toHaveBeenCalledTimes(1);
    expect(status.at(-1)).toMatch(/^Guardado · \d\d:\d\d$/);
    await saver.flush();
    expect(write).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
  });

  test('a failed write says so and keeps the change pending; a Host project is never written', async () => {
    const { saver, status, notices, write } = setup(vi.fn(async () => { throw new DOMException('full', 'QuotaExceededError'); }));
    saver.attach(createEmptyProject('x'));
    saver.changed();
    await saver.flush();
    expect(status.at(-1)).toBe(SAVE_FAILED_STATUS);
    expect(notices).toEqual([SAVE_FAILED_NOTICE]);
    expect(saver.pending).toBe(true);
    saver.attach(createEmptyProject('h'), true);
    saver.changed();
    await saver.flush();
    expect(write).toHaveBeenCalledTimes(1);
    expect(status.at(-1)).toBe(HOST_STATUS);
    vi.useRealTimers();
  });
});

describe('the sample project', () => {
  test('has its sprites, animations, emitters and group, drawn, and opens in the Engine unchanged', () => {
    const doc = createSampleProject();
    const objs = doc.layouts[0].objects;
    expect(objs.map((o) => [o.name, o.type])).toEqual([['Jugador', 'sprite'], ['Moneda', 'sprite'], ['Chispas', 'particles'], ['Humo', 'particles']]);
    expect(objs[0].anims!.map((a) => [a.name, a.frames.length])).toEqual([['Idle', 2], ['Correr', 4]]);
    expect(objs[1].anims!.map((a) => a.name)).toEqual(['Girar']);
    const frame = bitmapFromDataUrl(objs[0].anims![0].frames[0].d)!;
    expect(frame.w).toBe(32);
    expect(frame.data.some((v, i) => i % 4 === 3 && v === 255)).toBe(true);
    expect((doc.dviews as { mobile: { groups: unknown[] } }).mobile.groups).toEqual([expect.objectContaining({ name: 'Personajes', objs: [objs[0].id] })]);
    const text = exportText(doc);
    const back = normalise(JSON.parse(text));
    expect(back.layouts[0].objects.map((o) => o.name)).toEqual(['Jugador', 'Moneda', 'Chispas', 'Humo']);
    expect(back.layouts[0].objects[0].anims![1].frames[2].d).toBe(objs[0].anims![1].frames[2].d);
  });
});

describe('projects made by the Engine', () => {
  test("the Engine's starter project opens with its sprites as types the designer can draw", async () => {
    const { createStarterProject } = await import('../../src/engine/doc/index');
    const { typesOf, editableHere } = await import('../../src/mobile/model/objects');
    const { SpriteModel } = await import('../../src/common/sprite/model');
    const engineDoc = createStarterProject('Mi juego');
    const r = await projectFromText(JSON.stringify(engineDoc), async () => false);
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    const sprites = typesOf(r.doc, 'sprite');
    expect(sprites.map((o) => o.name)).toEqual(['Jugador', 'Meta']);
    expect(sprites.map(editableHere)).toEqual([false, false]);
    let next = r.doc.next;
    const m = SpriteModel.fromAnimation(sprites[0].anims![0], () => next++, bitmapFromDataUrl);
    expect([m.w, m.h, m.frames.length, m.layers.length]).toEqual([32, 32, 1, 1]);
    expect(r.doc.sheets[0].events).toHaveLength(5);
  });
});

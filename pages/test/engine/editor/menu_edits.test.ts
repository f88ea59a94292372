// The menu tab's writes into the project: unique menu names, component edits kept on the stage,
// each change one undo step that a live session sends, and the menu tab among the open tabs.
import { describe, expect, it } from 'vitest';
import { STAGE_W } from '../../../src/common/menus/model';
import { buildBaseline, buildBatch } from '../../../src/common/workspace/sync';
import type { Project } from '../../../src/engine/doc';
import {
  addComponent, completeMenus, deleteComponent, editComponent, findMenu, freeMenuName, menuComplete, newMenu, renameMenu, setColourField, setNumberField,
} from '../../../src/engine/editor/model/menu_edits';
import { doc, session } from './fixture';

const menuDoc = (...names: string[]): Project => {
  const d = doc([]);
  d.menus = names.map((name, i) => ({ id: 900 + i, name, items: [] }));
  return d;
};

describe('menu names', () => {
  it.each([
    [[], 'Menú', 'Menú'],
    [['Menú'], 'Menú', 'Menú 2'],
    [['menú', 'Menú 2'], 'Menú', 'Menú 3'],
    [['Pausa'], '  ', 'Menú'],
    [['Pausa'], ' PAUSA ', 'PAUSA 2'],
  ])('with %j taken, %j becomes %j', (taken, raw, want) => {
    expect(freeMenuName(menuDoc(...taken), raw)).toBe(want);
  });

  it('a new menu gets a fresh id and the full stage; renaming keeps its own name and refuses another', () => {
    const d = menuDoc('Menú', 'Pausa');
    const id = newMenu(d);
    const m = findMenu(d, id)!;
    expect(m).toMatchObject({ name: 'Menú 2', w: 1920, h: 1080, items: [] });
    expect(new Set(d.menus!.map((x) => x.id)).size).toBe(3);
    expect(renameMenu(d, m, 'Menú 2')).toBe('Menú 2');
    expect(renameMenu(d, m, 'pausa')).toBe('pausa 2');
    expect(renameMenu(d, m, '   ')).toBe('pausa 2');
  });

  it('finds a menu whose id was stored as text', () => {
    const d = menuDoc();
    d.menus = [{ id: '77', name: 'Viejo', items: [] }];
    const old = findMenu(d, 77)!;
    expect(old.name).toBe('Viejo');
    expect(findMenu(menuDoc(), 77)).toBeNull();
    // Made elsewhere without a background or a size: looking does not change it, completing does.
    expect(menuComplete(old)).toBe(false);
    completeMenus(d);
    expect(menuComplete(old)).toBe(true);
    expect(old).toMatchObject({ name: 'Viejo', w: 1920, h: 1080, bg: '#10121a' });
  });
});

describe('component fields', () => {
  it('keeps what cannot be read and bounds the rest', () => {
    const d = menuDoc('Menú');
    const it = addComponent(d, 900, 'button')!;
    const before = { ...it };
    for (const raw of ['', '  ', 'abc', 'Infinity']) setNumberField(it, 'x', raw);
    setColourField(it, 'color', 'red; background:url(x)');
    expect(it).toEqual(before);
    setNumberField(it, 'size', '1000');
    setNumberField(it, 'max', '0');
    setColourField(it, 'color2', '#A0B1C2');
    expect(it).toMatchObject({ size: 300, max: 1, color2: '#a0b1c2' });
  });

  it('an edit keeps the component on the stage and says false when it is gone', () => {
    const d = menuDoc('Menú');
    const it = addComponent(d, 900, 'text')!;
    expect(editComponent(d, 900, it.id, (x) => { x.x = 99999; x.w = 0; })).toBe(true);
    expect(it).toMatchObject({ x: STAGE_W - 8, w: 8 });
    expect(deleteComponent(d, 900, it.id)).toBe(true);
    expect(editComponent(d, 900, it.id, (x) => void (x.text = 'nunca'))).toBe(false);
    expect(deleteComponent(d, 900, it.id)).toBe(false);
    expect(addComponent(d, 12345, 'bar')).toBeNull();
  });
});

describe('menu edits in the session', () => {
  it('each change is one undo step and reaches a live session as the menu', () => {
    const { s } = session(menuDoc('Menú'));
    s.step((d) => void addComponent(d, 900, 'button'));
    const id = findMenu(s.doc, 900)!.items[0].id;
    const base = buildBaseline(s.doc, 'host');
    s.step((d) => void editComponent(d, 900, id, (x) => { x.x = 10; x.text = 'Jugar'; }));
    const ops = buildBatch(s.doc, base, { me: 'host' });
    expect(ops).toEqual([expect.objectContaining({ k: 'ents', del: [], up: [{ key: 'M:900', v: expect.objectContaining({ name: 'Menú' }) }] })]);
    s.undo();
    expect(findMenu(s.doc, 900)!.items[0]).toMatchObject({ text: 'Botón', x: 750 });
    s.undo();
    expect(findMenu(s.doc, 900)!.items).toEqual([]);
  });

  it('the menu tab closes when its menu is undone away', () => {
    const { s } = session(menuDoc());
    let id = 0;
    s.step((d) => void (id = newMenu(d)));
    s.openTab('menu', id);
    expect(s.tabs.current).toEqual({ kind: 'menu', id });
    s.undo();
    expect(s.tabs.list.some((t) => t.kind === 'menu')).toBe(false);
    expect(s.tabs.current?.kind).not.toBe('menu');
  });
});

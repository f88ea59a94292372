// Object creation, renaming, deletion with its clean-up, layers, undo bounds, tabs and the local
// store of the editor.
import { describe, expect, it } from 'vitest';
import type { Item } from '../../../src/engine/doc/types';
import { addLayer, addObject, alignToGrid, deleteSelection, removeLayer, removeLayout } from '../../../src/engine/editor/model/edits';
import { deleteVariable } from '../../../src/engine/editor/model/delete';
import { ProjectStore, type KeyValue } from '../../../src/engine/editor/model/local_store';
import { createObject, renameType } from '../../../src/engine/editor/model/objects';
import { checkProject } from '../../../src/engine/editor/model/project_check';
import { editorRules } from '../../../src/engine/editor/rules';
import { BOTTOM, TOP, box, doc, obj, session } from './fixture';

const hits = (o: number, other: number): Item => ({ id: 'hits', o, p: { other, hbA: 0, hbB: 0 } });
const setX = (o: number): Item => ({ id: 'setPos', o, p: { x: '1', y: '2' } });

function referenced() {
  const d = doc([box(1, 'Jugador', 100, 100), box(2, 'Meta', 500, 100), box(3, 'Meta', 700, 100, 100, 100, { tp: 2 })], {
    sheets: [{ id: 2, name: 'Eventos', events: [
      { conds: [hits(1, 2)], acts: [setX(2), setX(1)], subs: [{ conds: [{ id: 'always', p: {}, or: [hits(2, 1)] }], acts: [setX(2)], subs: [] }] },
    ] }],
  });
  return session(d);
}

describe('deleting objects', () => {
  it('deleting one of two instances keeps the references; deleting the last removes and reports them', () => {
    const { s, status } = referenced();
    s.select([3]);
    deleteSelection(s);
    expect(JSON.stringify(s.doc.sheets)).toContain('"o":2');
    expect(status).toEqual([]);
    s.select([2]);
    deleteSelection(s);
    const ev = s.doc.sheets[0].events[0];
    expect(ev.conds).toEqual([]);
    expect(ev.acts.map((a) => a.o)).toEqual([1]);
    expect(ev.subs[0].conds[0].or).toEqual([]);
    expect(ev.subs[0].acts).toEqual([]);
    expect(status).toEqual(['Se eliminaron 4 condición(es)/acción(es) que usaban el elemento borrado']);
    s.undo();
    expect(s.layout.objects.map((o) => o.name)).toContain('Meta');
  });

  it('deleting a representative with instances left hands the type and its references to the first', () => {
    const { s } = referenced();
    s.select([2]);
    deleteSelection(s);
    const heir = obj(s, 'Meta');
    expect(heir.id).toBe(3);
    expect(heir.tp).toBeUndefined();
    expect(s.doc.sheets[0].events[0].conds[0]).toMatchObject({ p: { other: 3 } });
  });

  it('layouts, layers and variables: the last one stays; references go', () => {
    const { s, status } = referenced();
    removeLayout(s, 1);
    expect(status.pop()).toBe('Debe quedar al menos un layout');
    removeLayer(s, BOTTOM);
    removeLayer(s, TOP);
    expect(status.pop()).toBe('Debe quedar al menos un layer');
    expect(s.layout.objects.every((o) => o.layer === TOP)).toBe(true);
    expect(s.history.undoCount).toBe(1);

    const d = doc([], { vars: [{ id: 7, name: 'score', type: 'number', v: '0' }], sheets: [{ id: 2, name: 'E', events: [
      { conds: [{ id: 'cmpVar', p: { var: 7, op: 0, value: '1' } }], acts: [{ id: 'addVar', p: { var: 7, value: '1' } }, { id: 'log', p: { text: 'x' } }], subs: [] },
    ] }] });
    expect(deleteVariable(editorRules.defs, d, 7)).toMatchObject({ ok: true, removed: 2 });
    expect(d.sheets[0].events[0].acts.map((a) => a.id)).toEqual(['log']);
  });
});

describe('creating and renaming', () => {
  it('new objects take the active layer, the centre, the type defaults and a free name', () => {
    const { s } = session(doc([box(1, 'Sprite_2', 0, 0)]));
    s.layout.active = TOP;
    const id = addObject(s, 'sprite');
    expect(s.selection.ids()).toEqual([id]);
    expect(obj(s, 'Sprite_3')).toMatchObject({ layer: TOP, x: 960, y: 540, w: 120, h: 120, color: '#35d0a5' });
    const text = createObject(s.doc, s.layout, 'text');
    expect(text).toMatchObject({ name: 'Texto_3', text: 'Hola mundo', size: 48, w: 400, h: 80 });
    expect(createObject(s.doc, s.layout, 'button').name).toBe('Boton_4');
  });

  it.each([
    ['mi jugador', 'mi_jugador'],
    ['3vidas', '_3vidas'],
    ['', 'Objeto'],
    ['Otro', 'Otro_2'],
    ['a-b c!', 'a_b_c_'],
  ])('renaming to %j stores %j on every instance of the type', (raw, want) => {
    const d = doc([box(1, 'Jugador', 0, 0), box(2, 'Jugador', 5, 5, 100, 100, { tp: 1 }), box(3, 'Otro', 9, 9)]);
    const layout = d.layouts[0];
    expect(renameType(layout, layout.objects[1], raw)).toBe(want);
    expect(layout.objects.map((o) => o.name)).toEqual([want, want, 'Otro']);
  });
});

describe('layers and alignment', () => {
  it('"+" adds "Layer {n}" on top and makes it active; aligning with nothing says so', () => {
    const { s, status } = session(doc([box(1, 'A', 45, 45, 40, 40)], { grid: { w: 32, h: 32 } }));
    addLayer(s);
    expect(s.layout.layers.map((l) => l.name)).toEqual(['Abajo', 'Arriba', 'Layer 2']);
    expect(s.layout.active).toBe(s.layout.layers[2].id);
    alignToGrid(s, false);
    expect(status.pop()).toBe('No hay objetos para alinear');
    alignToGrid(s, true);
    expect(obj(s, 'A')).toMatchObject({ x: 52, y: 52 });
  });
});

describe('undo history', () => {
  it('the 41st step drops the oldest entry; empty histories say so', () => {
    const { s, status } = session(doc([box(1, 'A', 0, 0)]));
    for (let i = 1; i <= 41; i++) s.step(() => void (obj(s, 'A').x = i));
    expect(s.history.undoCount).toBe(40);
    while (s.history.undoCount) s.undo();
    expect(obj(s, 'A').x).toBe(1);
    s.undo();
    expect(status.pop()).toBe('Nada que deshacer');
    for (let i = 0; i < 40; i++) s.redo();
    expect(obj(s, 'A').x).toBe(41);
    s.redo();
    expect(status.pop()).toBe('Nada que rehacer');
  });

  it('undo keeps the camera, closes tabs of items gone and drops a selection gone', () => {
    const d = doc([box(1, 'A', 0, 0)]);
    d.layouts.push({ ...structuredClone(d.layouts[0]), id: 40, name: 'Layout 2', objects: [] });
    const { s } = session(d);
    s.step((doc) => void doc.layouts.pop());
    s.layout.cam = { x: 1, y: 2, z: 3 };
    s.undo();
    s.openTab('layout', 40);
    s.redo();
    expect(s.tabs.list.map((t) => t.id)).toEqual([1, 2]);
    expect(s.doc.layouts[0].cam).toEqual({ x: 1, y: 2, z: 3 });
    s.select([1]);
    s.step((doc) => void doc.layouts[0].objects.pop());
    s.step(() => void 0);
    expect(s.selection.ids()).toEqual([1]);
    s.selection.prune(s.layout);
    expect(s.selection.ids()).toEqual([]);
  });
});

describe('project check', () => {
  it('reports unknown definitions, missing objects and invalid expressions with their path', () => {
    const d = doc([box(1, 'A', 0, 0)], { sheets: [{ id: 2, name: 'Eventos', events: [
      { conds: [{ id: 'nope', p: {} }], acts: [setX(99)], subs: [{ conds: [], acts: [{ id: 'log', p: { text: '=1 +' } }], subs: [] }] },
    ] }] });
    const lines = checkProject(d, editorRules.check);
    expect(lines[0]).toBe('Eventos · evento 1 · nope: definición desconocida');
    expect(lines[1]).toMatch(/^Eventos · evento 1 · .*: el objeto ya no existe$/);
    expect(lines[2]).toMatch(/^Eventos · evento 1\.1 · .*: expresión inválida \(/);
  });
});

describe('local project store', () => {
  const memory = (): KeyValue & { m: Map<string, string>; full?: boolean } => {
    const m = new Map<string, string>();
    const kv = {
      m,
      full: false,
      getItem: (k: string) => m.get(k) ?? null,
      setItem: (k: string, v: string) => {
        if (kv.full) throw Object.assign(new Error('exceeded the quota'), { name: 'QuotaExceededError' });
        m.set(k, v);
      },
    };
    return kv;
  };

  it('writes under the project id without `_` members, moves an entry opened under another key, lists newest first', () => {
    const kv = memory();
    const a = doc([]);
    a._key = 'old-key';
    kv.setItem('vyn:projects', JSON.stringify({ 'old-key': { name: 'viejo', updated: 1 }, other: { name: 'Otro', updated: 5 } }));
    const said: string[] = [];
    let now = 10;
    const idb = { get: async () => undefined, put: async () => Promise.reject(new Error('sin IndexedDB')), del: async () => {} };
    const store = new ProjectStore({ kv, idb, now: () => now, say: (t) => said.push(t) });
    expect(store.write(a, null)).toBe(true);
    expect(Object.keys(store.read()).sort()).toEqual(['other', 'ptest']);
    expect(store.entries().map((e) => e.name)).toEqual(['Prueba', 'Otro']);
    expect(JSON.stringify(store.read().ptest)).not.toContain('"_');
    kv.full = true;
    now = 20;
    expect(store.write(a, null)).toBe(false);
    expect(said).toEqual(['⚠ NO se pudo guardar (almacenamiento interno lleno). Usa «Exportar» para no perder el proyecto']);
    kv.m.set('vyn:projects', '{broken');
    expect(store.entries()).toEqual([]);
  });
});

import { describe, expect, it } from 'vitest';
import { STORE_MSG, type StoredProject } from '../../../src/engine/bridge';
import type { Project } from '../../../src/engine/doc';
import { settle, storeFixture } from './store_fixture';

const project = (pid: string, extra: Record<string, unknown> = {}) =>
  ({ pid, name: `Proyecto ${pid}`, layouts: [], _ps: 1, ...extra }) as unknown as Project;

describe('local project store', () => {
  it('stores the bound file with the project and finds the draft only under that path', async () => {
    const { store, kv } = storeFixture();
    expect(store.write(project('p1'), '/d/Nave.vrn')).toBe(true);
    const raw = JSON.parse(kv.getItem('vyn:projects')!) as Record<string, StoredProject>;
    expect(raw.p1).toMatchObject({ pid: 'p1', vlFile: '/d/Nave.vrn', updated: 1000 });
    expect(raw.p1._ps).toBeUndefined();
    expect(await store.draft('p1', '/d/Nave.vrn')).toMatchObject({ name: 'Proyecto p1' });
    expect(await store.draft('p1', '/d/Otra.vrn')).toBeNull();
    expect(await store.draft('p2', '/d/Nave.vrn')).toBeNull();
    store.write(project('p1'), null);
    expect(await store.draft('p1', '/d/Nave.vrn')).toBeNull();
  });

  it('a guest project only gets the time; nothing is stored', () => {
    const { store, kv, clock } = storeFixture();
    clock.now = 5000;
    const doc = project('g1');
    expect(store.write(doc, null, true)).toBe(true);
    expect(doc.updated).toBe(5000);
    expect(kv.getItem('vyn:projects')).toBeNull();
  });

  it('moves a project too big for local storage to IndexedDB behind a stub, once announced, and back', async () => {
    const { store, kv, idb, said } = storeFixture(2000);
    store.write(project('small'), null);
    const big = project('big', { blob: 'x'.repeat(3000) });
    expect(store.write(big, '/d/Big.vrn')).toBe(true);
    await settle();
    const raw = JSON.parse(kv.getItem('vyn:projects')!) as Record<string, StoredProject>;
    expect(raw.big).toEqual({ _idb: 1, name: 'Proyecto big', updated: 1000, vlFile: '/d/Big.vrn' });
    expect(raw.small).toBeDefined();
    expect(idb.m.get('big')).toMatchObject({ blob: 'x'.repeat(3000), vlFile: '/d/Big.vrn' });
    expect(await store.load('big')).toMatchObject({ blob: 'x'.repeat(3000) });
    expect(await store.draft('big', '/d/Big.vrn')).toMatchObject({ blob: 'x'.repeat(3000) });
    store.write(big, '/d/Big.vrn');
    expect(said).toEqual([STORE_MSG.big]);
    // Small again: back into local storage, the IndexedDB copy goes.
    (big as unknown as Record<string, unknown>).blob = '';
    store.write(big, '/d/Big.vrn');
    await settle();
    expect(JSON.parse(kv.getItem('vyn:projects')!).big._idb).toBeUndefined();
    expect(idb.m.has('big')).toBe(false);
  });

  it.each([
    ['IndexedDB refusing the copy', 2000, true, ['💾 Proyecto grande (audio/imágenes): guardado en el almacenamiento ampliado de este equipo', '⚠ NO se pudo guardar (disco lleno). Usa «Exportar» para no perder el proyecto'], true],
    ['not even the stub fits', 10, false, ['⚠ NO se pudo guardar (almacenamiento interno lleno). Usa «Exportar» para no perder el proyecto'], false],
  ])('%s tells the user to export', async (_n, limit, broken, messages, result) => {
    const { store, idb, said } = storeFixture(limit);
    idb.broken = broken;
    expect(store.write(project('big', { blob: 'x'.repeat(3000) }), null)).toBe(result);
    await settle();
    expect(said).toEqual(messages);
  });

  it('a stub whose IndexedDB copy is gone cannot be loaded', async () => {
    const { store, idb } = storeFixture(500);
    store.write(project('big', { blob: 'x'.repeat(3000) }), null);
    await settle();
    idb.m.clear();
    expect(await store.load('big')).toBeNull();
  });

  it('a project opened under another key moves to its id; removing by file drops every draft of it', async () => {
    const { store, idb } = storeFixture();
    store.write(project('old'), '/d/a.vrn');
    idb.m.set('old', {});
    const doc = project('p1', { _key: 'old' });
    store.write(doc, '/d/a.vrn');
    store.write(project('p2'), '/d/a.vrn');
    store.write(project('p3'), '/d/b.vrn');
    await settle();
    expect(Object.keys(store.read()).sort()).toEqual(['p1', 'p2', 'p3']);
    expect(idb.m.has('old')).toBe(false);
    expect(doc._key).toBeUndefined();
    expect(store.keysOfFile('/d/a.vrn').sort()).toEqual(['p1', 'p2']);
    store.remove(store.keysOfFile('/d/a.vrn'));
    expect(store.entries().map((e) => [e.key, e.vlFile])).toEqual([['p3', '/d/b.vrn']]);
  });
});

import { describe, expect, it } from 'vitest';
import {
  asProjectFiles,
  deleteFile,
  guardedKey,
  guardsApply,
  listBackups,
  listFiles,
  projectList,
  replayKey,
  saveStoredAs,
  sizeText,
  type StoredEntry,
} from '../../../src/engine/bridge';
import type { Project } from '../../../src/engine/doc';
import { fakeLauncher } from './fake_launcher';
import { settle, storeFixture } from './store_fixture';

const entry = (key: string, updated: number, vlFile: string | null = null): StoredEntry => ({ key, name: key, updated, vlFile });

describe('the launcher project list', () => {
  it('local-only entries are those without a listed file, newest first', () => {
    const files = asProjectFiles([
      { path: '/d/a.vrn', name: 'a', dir: '/d', mtime: 5, size: 10 },
      { path: '', name: 'sin ruta' },
      'basura',
      { path: '/d/b.vrn' },
    ]);
    expect(files.map((f) => [f.path, f.name])).toEqual([['/d/a.vrn', 'a'], ['/d/b.vrn', '/d/b.vrn']]);
    const model = projectList(files, [entry('bound', 9, '/d/a.vrn'), entry('old', 1), entry('gone', 7, '/d/borrado.vrn'), entry('new', 8)]);
    expect(model.localOnly.map((e) => e.key)).toEqual(['new', 'gone', 'old']);
  });

  it.each([
    [0, '1 KB'], [400, '1 KB'], [1499, '1 KB'], [1500, '2 KB'], [1_000_000, '1000 KB'], [1_000_001, '1.0 MB'], [20_480_000, '20.5 MB'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });

  it('a failing list is empty; a failing backup list carries the server sentence', async () => {
    const f = fakeLauncher();
    const t = { session: { vl: 1 as const, tok: 't' }, fetch: f.fetch };
    f.queue.push({ status: 500, body: '' }, { status: 403, body: 'Ruta no permitida' }, { status: 200, body: '{"no":"lista"}' });
    expect(await listFiles(t)).toEqual([]);
    expect(await listBackups(t, '/d/a.vrn')).toEqual({ error: '⚠ No se pudieron leer las copias: Ruta no permitida' });
    expect(await listBackups(t, '/d/a.vrn')).toEqual({ error: '⚠ No se pudieron leer las copias: La respuesta de VORAN Launcher no es válida' });
    expect(f.sent[1].init.headers).toEqual({ 'x-vl': 't', 'x-vl-path': '%2Fd%2Fa.vrn' });
  });

  it.each([
    [true, { status: 200, body: '{"ok":true}' }, 'Proyecto borrado (y sus copias)', '1', ['solo']],
    [false, { status: 200, body: '{"ok":true}' }, 'Proyecto borrado', '0', ['solo']],
    [true, { status: 500, body: 'No se pudo borrar: Permission denied' }, '⚠ No se pudo borrar: No se pudo borrar: Permission denied', '1', ['a1', 'a2', 'solo']],
  ])('delete (backups %s) drops the file\'s drafts only when the server agreed', async (withBackups, reply, said, bk, left) => {
    const f = fakeLauncher();
    const { store } = storeFixture();
    store.write({ pid: 'a1', name: 'a' } as Project, '/d/a.vrn');
    store.write({ pid: 'a2', name: 'a' } as Project, '/d/a.vrn');
    store.write({ pid: 'solo', name: 's' } as Project, null);
    f.queue.push(reply);
    expect(await deleteFile({ session: { vl: 1, tok: 't' }, fetch: f.fetch }, store, '/d/a.vrn', withBackups)).toBe(said);
    expect(f.sent[0]).toMatchObject({ url: '/__vl/fs/delete', init: { headers: { 'x-vl-path': '%2Fd%2Fa.vrn', 'x-vl-bk': bk } } });
    expect(store.entries().map((e) => e.key).sort()).toEqual(left);
  });

  it('"Guardar como archivo…" sends the stored project without its old file and binds the entry', async () => {
    const f = fakeLauncher();
    const { store } = storeFixture(300);
    store.write({ pid: 'big', name: 'Grande', blob: 'x'.repeat(500) } as unknown as Project, '/d/viejo.vrn');
    await settle();
    const t = { session: { vl: 1 as const, tok: 't' }, fetch: f.fetch };
    f.queue.push({ status: 200, body: '{"cancel":true}' }, { status: 200, body: '{"path":"/d/Grande.vrn","name":"Grande"}' });
    expect(await saveStoredAs(t, store, 'big')).toBeNull();
    expect(await saveStoredAs(t, store, 'big')).toBe('💾 Guardado en «Grande.vrn»');
    const body = JSON.parse(f.sent[0].init.body!) as Record<string, unknown>;
    expect(body).toMatchObject({ pid: 'big', blob: 'x'.repeat(500) });
    expect(body.vlFile).toBeUndefined();
    expect(f.sent[0].init.headers!['x-vl-name']).toBe('Grande');
    expect(store.entries()[0].vlFile).toBe('/d/Grande.vrn');
    f.queue.push({ status: 500, body: 'No se pudo escribir el archivo: No space left on device' });
    expect(await saveStoredAs(t, store, 'big')).toBe('⚠ No se pudo guardar: No se pudo escribir el archivo: No space left on device');
    expect(await saveStoredAs(t, store, 'missing')).toBe('⚠ No se pudo leer ese proyecto');
  });
});

describe('keys', () => {
  const k = (key: string, mods: string = '') => ({
    key, ctrlKey: mods.includes('c'), metaKey: mods.includes('m'), altKey: mods.includes('a'), shiftKey: mods.includes('s'),
  });

  type Key = ReturnType<typeof k>;
  it.each<[Key, boolean]>([
    [k('F5'), true], [k('F3'), true], [k('r', 'c'), true], [k('P', 'cs'), true], [k('f', 'm'), true],
    ...'upoSgjhd'.split('').map((l): [Key, boolean] => [k(l, 'c'), true]),
    [k('ArrowLeft', 'a'), true], [k('ArrowRight', 'a'), true],
    [k('r', 'ca'), false], [k('a', 'c'), false], [k('z', 'c'), false], [k('r'), false], [k('F6'), false], [k('ArrowLeft'), false], [k('ArrowUp', 'a'), false],
  ])('guard %o → %s', (e, guarded) => {
    expect(guardedKey(e)).toBe(guarded);
  });

  it.each([
    ['http://127.0.0.1:17871/', true], ['http://127.0.0.1:17872/__game/x', true], ['http://127.0.0.1:17873/', false],
    ['http://localhost:17871/', false], ['https://127.0.0.1:17871/', false], ['file:///x.html', false],
  ])('guards on %s: %s', (href, on) => {
    expect(guardsApply(href)).toBe(on);
  });

  it('F5 and F6 count only without modifiers', () => {
    expect(replayKey(k('F5'))).toBe('F5');
    expect(replayKey(k('F6'))).toBe('F6');
    expect(replayKey(k('F5', 'c'))).toBeNull();
    expect(replayKey(k('F6', 's'))).toBeNull();
    expect(replayKey(k('F7'))).toBeNull();
  });
});

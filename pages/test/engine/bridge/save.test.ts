import { describe, expect, it } from 'vitest';
import {
  autoMinutes,
  backupStamp,
  isDirty,
  newBinding,
  noteEdit,
  resetBinding,
  saveProject,
  saveProjectAs,
  windowTitle,
  type FileBinding,
  type SaveContext,
} from '../../../src/engine/bridge';
import { fakeLauncher, held, type Reply } from './fake_launcher';

const T0 = new Date(2026, 2, 4, 9, 5, 7).getTime();

function harness(opts: { file?: string | null; guest?: boolean; project?: boolean } = {}) {
  const f = fakeLauncher();
  let clock = T0;
  const binding: FileBinding = newBinding(clock);
  const project = { pid: 'p1', guest: opts.guest ?? false, name: 'Nave' };
  resetBinding(binding, 'p1', clock);
  binding.file = opts.file === undefined ? '/home/u/Nave.vrn' : opts.file;
  const log: string[] = [];
  const ctx: SaveContext = {
    transport: { session: { vl: 1, tok: 't' }, fetch: f.fetch },
    binding,
    now: () => clock,
    project: () => (opts.project === false ? null : project),
    serialise: () => '{"pid":"p1"}',
    writeStore: () => log.push('store'),
    refreshThumbnail: () => log.push('thumb'),
    status: (t) => log.push(`status:${t}`),
    toast: (t) => log.push(`toast:${t}`),
    updateTitle: () => log.push('title'),
  };
  return { f, ctx, binding, project, log, tick: (ms: number) => (clock += ms), edit: () => noteEdit(binding, project) };
}

describe('dirty rule', () => {
  const base = (over: Partial<FileBinding>) => ({ ...newBinding(0), pid: 'p1', file: '/a.vrn', ...over });
  it.each<[string, Partial<FileBinding>, { pid: string; guest: boolean } | null, boolean]>([
    ['bound, no edits', { chg: 3, saved: 3 }, { pid: 'p1', guest: false }, false],
    ['bound, edited', { chg: 4, saved: 3 }, { pid: 'p1', guest: false }, true],
    ['no file is always dirty', { file: null, chg: 0, saved: 0 }, { pid: 'p1', guest: false }, true],
    ['guest project never', { file: null, chg: 9 }, { pid: 'p1', guest: true }, false],
    ['no project', { chg: 9 }, null, false],
  ])('%s', (_n, over, p, dirty) => {
    expect(isDirty(base(over), p)).toBe(dirty);
  });

  it('counts only edits of the bound project and resets on open, keeping the title', () => {
    const b = base({ t: 'VORAN Engine — X' });
    noteEdit(b, { pid: 'other', guest: false });
    expect(b.chg).toBe(0);
    noteEdit(b, { pid: 'p1', guest: false });
    expect(b.chg).toBe(1);
    resetBinding(b, 'p2', 50);
    expect(b).toEqual({ ...newBinding(50), pid: 'p2', t: 'VORAN Engine — X' });
  });
});

describe('save', () => {
  it('sends path, backup flag and local stamp, then marks clean', async () => {
    const h = harness({ file: '/home/u/Mi nave.vrn' });
    h.edit();
    expect(await saveProject(h.ctx, 'manual')).toBe(true);
    const { url, init } = h.f.sent[0];
    expect(url).toBe('/__vl/fs/save');
    expect(init.headers).toEqual({
      'x-vl': 't',
      'x-vl-path': '%2Fhome%2Fu%2FMi%20nave.vrn',
      'x-vl-bk': '1',
      'x-vl-stamp': '2026-03-04 09-05-07',
    });
    expect(init.body).toBe('{"pid":"p1"}');
    expect(isDirty(h.binding, h.project)).toBe(false);
    expect(h.log).toEqual(['store', 'thumb', 'status:💾 Guardado', 'title']);
  });

  // Times are ms after the previous save; the first save after binding always asks for a backup.
  it.each<[string, number[], string[]]>([
    ['first, then within 3 min', [0, 60_000, 119_999], ['1', '0', '0']],
    ['exactly 3 min is not more', [0, 180_000], ['1', '0']],
    ['past 3 min since the last backup', [0, 100_000, 80_001, 1000], ['1', '0', '1', '0']],
  ])('backup request: %s', async (_n, gaps, flags) => {
    const h = harness();
    for (const g of gaps) {
      h.tick(g);
      h.edit();
      expect(await saveProject(h.ctx, 'quiet')).toBe(true);
    }
    expect(h.f.sent.map((s) => s.init.headers!['x-vl-bk'])).toEqual(flags);
  });

  it('a failed backup save does not count as the last backup', async () => {
    const h = harness();
    h.f.queue.push({ status: 500, body: '' });
    expect(await saveProject(h.ctx, 'auto')).toBe(false);
    h.tick(1000);
    await saveProject(h.ctx, 'auto');
    expect(h.f.sent.map((s) => s.init.headers!['x-vl-bk'])).toEqual(['1', '1']);
  });

  it('edits made while the request is outstanding keep the project dirty', async () => {
    const h = harness();
    h.edit();
    const answer = held();
    h.f.queue.push(answer.reply);
    const saving = saveProject(h.ctx, 'auto');
    h.edit();
    expect(await saveProject(h.ctx, 'manual')).toBe(false); // dropped while busy, no message
    answer.release({ status: 200, body: '' });
    expect(await saving).toBe(true);
    expect(isDirty(h.binding, h.project)).toBe(true);
    expect(h.binding.busy).toBe(0);
    expect(h.f.sent).toHaveLength(1);
    expect(h.log).toContain('toast:Auto-Save ✓ 09:05');
  });

  it.each<[string, Reply, string]>([
    ['server sentence', { status: 507, body: 'No queda espacio en el disco' }, 'No queda espacio en el disco'],
    ['empty body', { status: 500, body: '' }, 'error 500'],
    ['network', 'network-error', 'No se pudo conectar con VORAN Launcher'],
  ])('a failed save (%s) changes nothing but the status line', async (_n, reply, message) => {
    const h = harness();
    h.edit();
    const before = { ...h.binding };
    h.f.queue.push(reply);
    h.tick(5000);
    expect(await saveProject(h.ctx, 'manual')).toBe(false);
    expect(h.binding).toEqual(before);
    expect(isDirty(h.binding, h.project)).toBe(true);
    expect(h.log).toEqual(['store', `status:⚠ No se pudo guardar en el archivo (${message}). Prueba «Guardar como…»`]);
  });

  it.each<[string, { file?: string | null; guest?: boolean; project?: boolean }, 'auto' | 'quiet' | 'manual', number]>([
    ['guest', { guest: true }, 'manual', 0],
    ['no project', { project: false }, 'manual', 0],
    ['unbound auto', { file: null }, 'auto', 0],
    ['unbound quiet', { file: null }, 'quiet', 0],
    ['unbound manual runs save as', { file: null }, 'manual', 1],
  ])('refuses or redirects: %s', async (_n, opts, mode, requests) => {
    const h = harness(opts);
    h.f.queue.push({ status: 200, body: '{"cancel":true}' });
    expect(await saveProject(h.ctx, mode)).toBe(false);
    expect(h.f.sent.map((s) => s.url)).toEqual(requests ? ['/__vl/fs/saveas'] : []);
  });
});

describe('save as', () => {
  it('binds the chosen file, never asks for a backup, next save does', async () => {
    const h = harness({ file: null });
    h.edit();
    h.f.queue.push({ status: 200, body: JSON.stringify({ path: '/d/Nave 2.vrn', name: 'Nave 2' }) });
    expect(await saveProjectAs(h.ctx)).toBe(true);
    expect(h.f.sent[0].init.headers).toEqual({ 'x-vl': 't', 'x-vl-name': 'Nave' });
    expect(h.binding.file).toBe('/d/Nave 2.vrn');
    expect(isDirty(h.binding, h.project)).toBe(false);
    expect(h.log).toEqual(['store', 'store', 'thumb', 'status:💾 Guardado en «Nave 2.vrn»', 'title']);
    await saveProject(h.ctx, 'quiet');
    expect(h.f.sent[1].init.headers!['x-vl-bk']).toBe('1');
  });

  it.each<[string, Reply, string | null]>([
    ['cancelled dialog', { status: 200, body: '{"cancel":true}' }, null],
    ['server sentence', { status: 403, body: 'Ruta no permitida' }, '⚠ No se pudo guardar: Ruta no permitida'],
    ['malformed JSON', { status: 200, body: '{path' }, '⚠ No se pudo guardar: La respuesta de VORAN Launcher no es válida'],
    ['answer without a path', { status: 200, body: '{"name":"x"}' }, '⚠ No se pudo guardar: La respuesta de VORAN Launcher no es válida'],
    ['empty body', { status: 200, body: '' }, '⚠ No se pudo guardar: La respuesta de VORAN Launcher no es válida'],
  ])('%s leaves the binding alone', async (_n, reply, status) => {
    const h = harness({ file: '/old.vrn' });
    h.edit();
    const before = { ...h.binding };
    h.f.queue.push(reply);
    expect(await saveProjectAs(h.ctx)).toBe(false);
    expect(h.binding).toEqual(before);
    expect(h.log.filter((l) => l.startsWith('status:'))).toEqual(status ? [`status:${status}`] : []);
  });

  it('suggests "proyecto" for an unnamed project', async () => {
    const h = harness();
    h.project.name = '';
    await saveProjectAs(h.ctx);
    expect(h.f.sent[0].init.headers!['x-vl-name']).toBe('proyecto');
  });
});

describe('small rules', () => {
  it.each<[string | null, number]>([[null, 5], ['10', 10], ['2.5', 2.5], ['0', 0], ['-3', 0], ['abc', 0], ['', 0]])(
    'autosave minutes of %j → %s',
    (raw, min) => expect(autoMinutes(raw)).toBe(min),
  );

  it.each<[{ name?: unknown } | null, boolean, string]>([
    [null, false, 'VORAN Engine'],
    [{ name: 'Nave' }, true, 'VORAN Engine — Nave *'],
    [{ name: '' }, false, 'VORAN Engine — Sin nombre'],
  ])('title of %j (dirty %s)', (p, dirty, title) => expect(windowTitle(p, dirty)).toBe(title));

  it('pads the backup stamp', () => {
    expect(backupStamp(new Date(2027, 0, 1, 0, 0, 9).getTime())).toBe('2027-01-01 00-00-09');
  });
});

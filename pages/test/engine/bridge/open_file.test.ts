import { describe, expect, it } from 'vitest';
import { newBinding, openFromDialog, openPath, OPEN_MSG, type OpenDeps } from '../../../src/engine/bridge';
import type { Project } from '../../../src/engine/doc';
import { fakeLauncher, type Reply } from './fake_launcher';
import { settle, storeFixture } from './store_fixture';

const FILE = { pid: 'p1', name: 'Nave', updated: 100, layouts: [{ id: 1, bg: '#000' }] };

function setup(opts: { draftAnswer?: boolean; reviewAnswer?: boolean } = {}) {
  const f = fakeLauncher();
  const { store, kv } = storeFixture();
  const log: string[] = [];
  const shown: Project[] = [];
  const binding = newBinding(0);
  const deps: OpenDeps = {
    transport: { session: { vl: 1, tok: 't' }, fetch: f.fetch },
    store,
    binding,
    now: () => 5000,
    alert: async (t) => void log.push(`alert: ${t}`),
    askDraft: async (html) => (log.push(`ask: ${html}`), opts.draftAnswer ?? false),
    review: async () => (log.push('review'), opts.reviewAnswer ?? true),
    translate: (e, context) => `${context}: ${(e as Error).message}`,
    escapeHtml: (t) => t.replace(/</g, '&lt;'),
    localTime: (ms) => `t${ms}`,
    prepare: (data) => {
      if (!data || typeof data !== 'object' || !('pid' in data)) throw new Error('no es un proyecto');
      const doc = { ...(data as object) } as Record<string, unknown>;
      delete doc.vlFile;
      return doc as unknown as Project;
    },
    show: (doc) => {
      shown.push(doc);
      Object.assign(binding, { pid: doc.pid, file: null, chg: 0, saved: 0 });
    },
    status: (t) => void log.push(`status: ${t}`),
    updateTitle: () => void log.push('title'),
  };
  const reply = (r: Reply) => f.queue.push(r);
  const draft = (d: Record<string, unknown>, path = '/d/Nave.vrn') =>
    kv.setItem('vyn:projects', JSON.stringify({ [String(d.pid)]: { ...d, vlFile: path } }));
  return { f, store, log, shown, binding, deps, reply, draft };
}

const json = (v: unknown): Reply => ({ status: 200, body: JSON.stringify(v) });

describe('opening a project file by path', () => {
  it.each([
    ['no draft', null, undefined, false, '#000'],
    ['a newer draft identical apart from its stamps', { ...FILE, updated: 900 }, true, false, '#000'],
    ['an older, different draft', { ...FILE, updated: 50, layouts: [{ id: 1, bg: '#fff' }] }, true, false, '#000'],
    ['a newer, different draft, recovered', { ...FILE, updated: 900, layouts: [{ id: 1, bg: '#fff' }] }, true, true, '#fff'],
    ['a newer, different draft, the file chosen', { ...FILE, updated: 900, layouts: [{ id: 1, bg: '#fff' }] }, false, true, '#000'],
  ])('%s', async (_n, draft, recover, asked, bg) => {
    const s = setup({ draftAnswer: recover });
    if (draft) s.draft(draft);
    s.reply(json(FILE));
    expect(await openPath(s.deps, '/d/Nave.vrn')).toBe(true);
    expect(s.f.sent[0]).toMatchObject({ url: '/__vl/fs/read', init: { headers: { 'x-vl': 't', 'x-vl-path': '%2Fd%2FNave.vrn' } } });
    expect(s.log.some((l) => l.startsWith('ask: '))).toBe(asked);
    const doc = s.shown[0] as unknown as typeof FILE;
    expect(doc.layouts[0].bg).toBe(bg);
    expect(s.binding.file).toBe('/d/Nave.vrn');
    // A recovered draft starts dirty; the file itself opens clean. Only the file is reviewed.
    const recovered = asked && recover;
    expect(s.binding.chg !== s.binding.saved).toBe(!!recovered);
    expect(s.log.includes('review')).toBe(!recovered);
  });
});

describe('opening files: copies, the dialog and bad answers', () => {
  it('a draft of another path is not this file\'s draft', async () => {
    const s = setup({ draftAnswer: true });
    s.draft({ ...FILE, updated: 900, name: 'Otra' }, '/d/Otra.vrn');
    s.reply(json(FILE));
    await openPath(s.deps, '/d/Nave.vrn');
    expect(s.log.some((l) => l.startsWith('ask'))).toBe(false);
  });

  it('the draft question names the project (escaped) and the draft\'s time', async () => {
    const s = setup();
    s.draft({ ...FILE, name: '<b>', updated: 900, layouts: [] });
    s.reply(json({ ...FILE, name: '<b>' }));
    await openPath(s.deps, '/d/Nave.vrn');
    expect(s.log).toContain(`ask: ${OPEN_MSG.draftQuestion('&lt;b>', 't900')}`);
  });

  it('a backup opens as an unbound copy without asking about drafts', async () => {
    const s = setup({ draftAnswer: true });
    s.draft({ ...FILE, updated: 900, name: 'Otra' });
    s.reply(json(FILE));
    expect(await openPath(s.deps, '/d/backups/Nave - 2026-01-01 10-00-00.vrn', true)).toBe(true);
    expect(s.binding.file).toBeNull();
    expect(s.log).toEqual(['review', `status: ${OPEN_MSG.copyOpened}`, 'title']);
  });

  it.each<[string, Reply, string]>([
    ['the server refuses', { status: 403, body: 'Ruta no permitida' }, 'alert: No se pudo leer el archivo: Ruta no permitida'],
    ['an empty error answer', { status: 500, body: '' }, 'alert: No se pudo leer el archivo: error 500'],
    ['the text is not JSON', { status: 200, body: '{roto' }, 'alert: No se pudo abrir el proyecto: '],
    ['the JSON is not a project', { status: 200, body: '[1]' }, 'alert: No se pudo abrir el proyecto: no es un proyecto'],
  ])('%s: nothing opens and the binding stays', async (_n, reply, alert) => {
    const s = setup();
    s.binding.file = '/d/Vieja.vrn';
    s.reply(reply);
    expect(await openPath(s.deps, '/d/Nave.vrn')).toBe(false);
    expect(s.shown).toEqual([]);
    expect(s.binding.file).toBe('/d/Vieja.vrn');
    expect(s.log.filter((l) => l.startsWith('alert')).map((l) => l.startsWith(alert))).toEqual([true]);
  });

  it('a refused safety review opens nothing', async () => {
    const s = setup({ reviewAnswer: false });
    s.reply(json(FILE));
    expect(await openPath(s.deps, '/d/Nave.vrn')).toBe(false);
    expect(s.shown).toEqual([]);
  });

  it('the open dialog: cancel, a project file (bound), a legacy file (imported unbound), a bad answer', async () => {
    const s = setup();
    s.reply(json({ cancel: true }));
    expect(await openFromDialog(s.deps)).toBe(false);
    s.reply(json({ path: '/d/Nave.vrn', name: 'Nave.vrn', ext: 'vrn' }));
    s.reply(json(FILE));
    expect(await openFromDialog(s.deps)).toBe(true);
    expect(s.binding.file).toBe('/d/Nave.vrn');
    s.reply(json({ path: '/d/viejo.vyn', name: 'viejo.vyn', ext: 'vyn' }));
    s.reply(json({ ...FILE, pid: 'p9' }));
    expect(await openFromDialog(s.deps)).toBe(true);
    expect(s.binding).toMatchObject({ pid: 'p9', file: null });
    s.reply({ status: 200, body: '' });
    expect(await openFromDialog(s.deps)).toBe(false);
    expect(s.log.at(-1)).toMatch(/^alert: No se pudo abrir el archivo: /);
    expect(s.f.sent.map((x) => x.url)).toEqual(['/__vl/fs/open', '/__vl/fs/open', '/__vl/fs/read', '/__vl/fs/open', '/__vl/fs/read', '/__vl/fs/open']);
    await settle();
  });
});

import { describe, expect, it } from 'vitest';
import type { Project } from '../../../src/engine/doc';
import { isDirty, launcherPersistence } from '../../../src/engine/bridge';
import type { Persistence } from '../../../src/engine/editor/model/persistence';
import { fakeLauncher } from './fake_launcher';

function setup() {
  const calls: string[] = [];
  const web: Persistence = {
    edited: () => calls.push('edited'),
    opened: () => calls.push('opened'),
    flush: () => (calls.push('flush'), true),
    save: () => calls.push('web-save'),
    refreshTitle: () => calls.push('title'),
  };
  const said: string[] = [];
  const p = launcherPersistence(web, { now: () => 1000, say: (t) => said.push(t), toast: (t) => said.push(t), thumbnail: () => {}, titleChanged: () => {} });
  const doc = { pid: 'p1', name: 'Nave', _guest: undefined } as unknown as Project;
  return { p, calls, said, doc, f: fakeLauncher() };
}

describe('editor persistence with the launcher bridge', () => {
  it('stays the web page until a session is attached', () => {
    const { p, calls, f, doc } = setup();
    p.opened(doc);
    p.save(doc);
    expect(calls).toEqual(['opened', 'web-save']);
    expect(f.sent).toEqual([]);
  });

  it('binds through save as, then saves to the file after edits', async () => {
    const { p, f, doc, said } = setup();
    p.attach({ session: { vl: 1, tok: 't' }, fetch: f.fetch });
    p.opened(doc);
    f.queue.push({ status: 200, body: JSON.stringify({ path: '/d/Nave.vrn', name: 'Nave' }) });
    p.save(doc);
    await new Promise((r) => setTimeout(r, 0));
    expect(p.binding.file).toBe('/d/Nave.vrn');
    expect(isDirty(p.binding, { pid: 'p1', guest: false })).toBe(false);
    p.edited(doc);
    expect(isDirty(p.binding, { pid: 'p1', guest: false })).toBe(true);
    p.save(doc);
    await new Promise((r) => setTimeout(r, 0));
    expect(f.sent.map((s) => s.url)).toEqual(['/__vl/fs/saveas', '/__vl/fs/save']);
    expect(said).toEqual(['💾 Guardado en «Nave.vrn»', '💾 Guardado']);
  });

  it('opening another project drops the binding', async () => {
    const { p, f, doc } = setup();
    p.attach({ session: { vl: 1, tok: 't' }, fetch: f.fetch });
    p.opened(doc);
    p.binding.file = '/d/Nave.vrn';
    p.opened({ ...doc, pid: 'p2' } as Project);
    expect(p.binding).toMatchObject({ pid: 'p2', file: null, chg: 0 });
  });
});

// `voran-engine catalogue` and the catalogue it lists: built from the module list only.
import { describe, expect, it } from 'vitest';
import '../../cli/commands/catalogue';
import { findCommand } from '../../cli/registry';
import { MODULES, catalogue } from '../../src/engine/modules';
import { buildCatalogue, Definitions, type EngineModule } from '../../src/engine/runtime';

async function list(...args: string[]): Promise<{ code: number; out: string; err: string }> {
  let out = '', err = '';
  const code = await findCommand('catalogue')!.run(args, { out: (t) => void (out += t), err: (t) => void (err += t), stdin: async () => '' });
  return { code, out, err };
}

describe('catalogue', () => {
  it('prints every condition and action once, with kind, label, category, parameters and owning module', async () => {
    const r = await list();
    expect(r.code).toBe(0);
    const entries = JSON.parse(r.out);
    expect(entries).toHaveLength(catalogue.definitions.size);
    expect(new Set(entries.map((e: { id: string }) => e.id)).size).toBe(entries.length);
    expect(entries.find((e: { id: string }) => e.id === 'psBurst')).toEqual({
      id: 'psBurst', kind: 'action', label: 'Ráfaga de partículas', category: 'General',
      params: [{ key: 'n', kind: 'text', label: 'Cantidad', default: '30' }], module: 'particles',
    });
    expect(entries.find((e: { id: string }) => e.id === 'keyHit')).toMatchObject({ kind: 'condition', category: 'Entrada', module: 'core.input' });
    expect((await list('extra')).code).toBe(2);
  });

  it('holds only what the listed modules bring, and refuses two claims of one id', () => {
    const without = buildCatalogue(MODULES.filter((m) => m.id !== 'particles'));
    expect(without.definitions.has('psBurst')).toBe(false);
    expect(without.drawers.has('particles')).toBe(false);
    const defs = new Definitions();
    defs.action({ id: 'setVar', s: 'sys', l: 'Otra', cat: 'General' }, () => undefined);
    const clash: EngineModule = { id: 'otro', actions: defs.actions };
    expect(() => buildCatalogue([...MODULES, clash])).toThrow(/«setVar» ya está definido/);
    expect(() => buildCatalogue([...MODULES, MODULES[0]])).toThrow(/repetido/);
  });
});

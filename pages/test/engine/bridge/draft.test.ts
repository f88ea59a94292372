import { describe, expect, it } from 'vitest';
import { draftFor, shouldOfferDraft } from '../../../src/engine/bridge';

const file = { pid: 'p1', name: 'Nave', updated: 100, layouts: [{ id: 'a', objs: [1, 2] }] };

describe('draft recovery', () => {
  it.each<[string, Record<string, unknown>, boolean]>([
    ['newer and different', { ...file, updated: 200, vlFile: '/n.vrn', name: 'Nave 2' }, true],
    ['newer, differs only in updated/vlFile', { ...file, updated: 200, vlFile: '/n.vrn' }, false],
    ['same content, keys in another order', { layouts: [{ objs: [1, 2], id: 'a' }], updated: 200, name: 'Nave', pid: 'p1' }, false],
    ['nested change', { ...file, updated: 200, layouts: [{ id: 'a', objs: [1, 3] }] }, true],
    ['extra field', { ...file, updated: 200, extra: null }, true],
    ['older and different', { ...file, updated: 50, name: 'Otra' }, false],
    ['same time and different', { ...file, name: 'Otra' }, false],
  ])('%s → ask %s', (_n, draft, ask) => {
    expect(shouldOfferDraft(draft, file)).toBe(ask);
  });

  it('treats a missing updated in the file as 0', () => {
    const { updated: _u, ...noStamp } = file;
    expect(shouldOfferDraft({ ...file, updated: 1, name: 'x' }, noStamp)).toBe(true);
    expect(shouldOfferDraft({ ...noStamp, name: 'x' }, noStamp)).toBe(false);
  });

  it.each<[string, unknown, boolean]>([
    ['bound to this path', { vlFile: '/n.vrn', updated: 1 }, true],
    ['bound to another path', { vlFile: '/other.vrn' }, false],
    ['never bound', { updated: 1 }, false],
    ['not an object', 'x', false],
    ['missing', undefined, false],
  ])('store entry %s counts as draft: %s', (_n, entry, ok) => {
    expect(draftFor(entry, '/n.vrn') !== null).toBe(ok);
  });
});

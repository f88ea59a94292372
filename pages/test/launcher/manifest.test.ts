import { describe, expect, it } from 'vitest';
import { checkManifest, formatNotes, storedSeqValue } from '../../src/launcher/update/manifest';

const NOW = Date.parse('2026-06-01T00:00:00Z');
const good = {
  format: 1, product: 'engine', channel: 'stable', version: '1.4.0', seq: 5, file: 'engine-1.4.0.tar.gz',
  sha256: 'a'.repeat(64), size: 1000, expires: '2026-07-01T00:00:00Z',
};
const ctx = { productId: 'engine', now: NOW, launcherVersion: '0.0.1', storedSeq: 0 };
const check = (changes: Record<string, unknown>, over: Partial<typeof ctx> = {}) => () =>
  checkManifest({ ...good, ...changes }, { ...ctx, ...over });

describe('manifest field rules', () => {
  it('accepts a well-formed manifest', () => expect(check({})()).toMatchObject({ version: '1.4.0' }));

  it.each([
    ['format as text', { format: '1' }],
    ['format 2', { format: 2 }],
    ['another product', { product: 'mobile' }],
    ['beta channel', { channel: 'beta' }],
    ['version 1.4', { version: '1.4', file: 'engine-1.4.tar.gz' }],
    ['file engine-1.4.0.tgz', { file: 'engine-1.4.0.tgz' }],
    ['file in a folder', { file: 'x/engine-1.4.0.tar.gz' }],
    ['upper-case digest', { sha256: 'A'.repeat(64) }],
    ['short digest', { sha256: 'a'.repeat(63) }],
    ['size 0', { size: 0 }],
    ['size 67108865', { size: 67_108_865 }],
    ['size as text', { size: '1000' }],
    ['fractional size', { size: 10.5 }],
    ['seq as text', { seq: '5' }],
    ['fractional seq', { seq: 1.5 }],
    ['missing seq', { seq: undefined }],
    ['notes as a list', { notes: ['Uno', 'Dos'] }],
    ['notes as null', { notes: null }],
  ])('refuses %s', (_name, changes) => expect(check(changes)).toThrow('Manifiesto de actualización no válido'));

  it('accepts the size bounds 1 and 67108864', () => {
    expect(check({ size: 1 })).not.toThrow();
    expect(check({ size: 67_108_864 })).not.toThrow();
  });

  it('refuses an array or null instead of an object', () => {
    expect(() => checkManifest([], ctx)).toThrow('Manifiesto de actualización no válido');
    expect(() => checkManifest(null, ctx)).toThrow('Manifiesto de actualización no válido');
  });

  it.each([
    ['passed', { expires: '2026-05-31T23:59:59Z' }],
    ['exactly now', { expires: '2026-06-01T00:00:00Z' }],
    ['missing', { expires: undefined }],
    ['not a date', { expires: 'mañana' }],
  ])('refuses an expiry that is %s', (_n, changes) =>
    expect(check(changes)).toThrow('La actualización publicada está caducada'));

  it('checks syntax before expiry', () =>
    expect(check({ format: '1', expires: 'x' })).toThrow('Manifiesto de actualización no válido'));

  it.each([
    [{ min_launcher: '0.0.2' }, 'Esta actualización necesita un Launcher más nuevo (0.0.2)'],
    [{ min_launcher: '0.0.1' }, null],
    [{ min_launcher: 'beta' }, null],
    [{ min_launcher: 2 }, null],
  ])('min_launcher %j', (changes, message) => {
    if (message) expect(check(changes)).toThrow(message);
    else expect(check(changes)).not.toThrow();
  });

  it.each([
    [5, 5, null],
    [5, 6, 'Actualización más vieja que una ya instalada (descartada)'],
    [-1, 0, 'Actualización más vieja que una ya instalada (descartada)'],
    [0, 0, null],
  ])('seq %i against stored %i', (seq, stored, message) => {
    const run = check({ seq }, { storedSeq: stored });
    if (message) expect(run).toThrow(message);
    else expect(run).not.toThrow();
  });

  it('reads a missing or non-numeric stored seq as 0', () => {
    expect(storedSeqValue(null)).toBe(0);
    expect(storedSeqValue('abc')).toBe(0);
    expect(storedSeqValue('12')).toBe(12);
  });

  it('turns vertical bars into line breaks and cuts long notes', () => {
    expect(formatNotes('  Uno |Dos  |  Tres ')).toBe('Uno\nDos\nTres');
    expect(formatNotes(undefined)).toBe('');
    expect(formatNotes('a'.repeat(2500))).toHaveLength(2000);
  });
});

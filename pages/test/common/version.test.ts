import { describe, expect, it } from 'vitest';
import { compareVersions, isNewerVersion, isVersion } from '../../src/common/version';
import { escapeHtml } from '../../src/common/escape';

describe('version rule', () => {
  it.each([
    ['1.2.3', true], ['0.0.1', true], ['123456789.0.0', true],
    ['1.2', false], ['1.2.3.4', false], ['1.2.x', false], ['1234567890.0.0', false],
    ['', false], [' 1.2.3', false], ['1.2.3 ', false], ['1..3', false], ['١.2.3', false], ['+1.2.3', false],
  ])('%j follows the rule: %s', (text, ok) => expect(isVersion(text)).toBe(ok));

  it.each([
    ['0.10.0', '0.9.9', 1], ['1.0.0', '1.0.0', 0], ['1.0.0', '1.0.1', -1],
    ['2.0.0', '10.0.0', -1], ['1.01.0', '1.1.0', 0], ['999999999.0.0', '999999998.9.9', 1],
  ])('%s against %s compares as %i', (a, b, sign) => expect(Math.sign(compareVersions(a, b))).toBe(sign));

  it('is newer only for well-formed versions', () => {
    expect(isNewerVersion('1.2.4', '1.2.3')).toBe(true);
    expect(isNewerVersion('1.2.3', '1.2.3')).toBe(false);
    expect(isNewerVersion('1.3', '1.2.3')).toBe(false);
  });
});

describe('html escaping', () => {
  it('escapes the four characters markup cares about', () => {
    expect(escapeHtml('<b a="1">&</b>')).toBe('&lt;b a=&quot;1&quot;&gt;&amp;&lt;/b&gt;');
    expect(escapeHtml(null)).toBe('');
  });
});

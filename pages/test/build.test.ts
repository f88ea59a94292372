import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';

describe('page templates', () => {
  it.each(['launcher', 'engine', 'mobile'])('%s template starts with the doctype and has the version slot', (dir) => {
    const html = readFileSync(new URL(`../src/${dir}/page.html`, import.meta.url), 'utf8');
    expect(html.startsWith('<!doctype html>')).toBe(true);
    expect(html).toContain('<!--VERSION-->');
  });
});

// The game page cut from the Engine page: what it keeps, what it cuts, and a payload that survives
// any text the project holds.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { createStarterProject, type Project } from '../../../src/engine/doc';
import { buildGamePage, PAYLOAD_ID, SHIM_SCRIPT } from '../../../src/engine/game/build_page';
import type { GameOptions } from '../../../src/engine/game/payload';

// A small Engine page shaped like the built one: the editor code between its marks inside the
// page script, the editor markup between its comments, the update notice after the main script.
const PAGE = [
  '<!doctype html>',
  '<html lang="es">',
  '<head>',
  '<meta charset="utf-8">',
  '<link rel="icon" href="data:,">',
  '<title>VORAN Engine</title>',
  '</head>',
  '<body>',
  '<div id="app">',
  '<!--@ED:markup-->',
  '  <section id="start" class="start" hidden></section>',
  '  <section id="editor" class="editor" hidden></section>',
  '<!--@/ED:markup-->',
  '  <section id="play" class="play" hidden><canvas id="game-canvas"></canvas></section>',
  '</div>',
  '<script>var runtime=1;/*@ED:home*/var EDITOR_HOME=1;/*@/ED:home*/var VSRC="<!doctype html>\\n<html>…";',
  'var between=1;/*@ED:rooms*/var EDITOR_ROOMS=1;/*@/ED:rooms*/var tail=1;/*@ED:broken*/var KEPT=1;</script>',
  '<script id="vupd">var UPDATE_NOTICE=1;</script>',
  '</body>',
  '</html>',
].join('\n');

const OPTS: GameOptions = { title: 'Mi juego', fs: true, fps: false, auto: 0 };

function payloadOf(html: string) {
  const m = html.match(new RegExp(`<script id="${PAYLOAD_ID}" type="application/json">([\\s\\S]*?)</script>`));
  if (!m) throw new Error('no payload');
  return JSON.parse(m[1]);
}

const project = (edit: (p: Project) => void = () => {}): Project => {
  const p = createStarterProject('Demo');
  edit(p);
  return p;
};

describe('buildGamePage', () => {
  it('cuts the editor code and markup, the page source, the icon and the update notice', () => {
    const html = buildGamePage(PAGE, project(), OPTS);
    for (const gone of ['EDITOR_HOME', 'EDITOR_ROOMS', 'ED:home', 'ED:rooms', 'ED:markup', 'id="start"', 'id="editor"', 'UPDATE_NOTICE', 'rel="icon"', '<html>…']) {
      expect(html, gone).not.toContain(gone);
    }
    // What is not editor code stays, including a module whose end mark is missing.
    for (const kept of ['var runtime=1;', 'var between=1;', 'var tail=1;', 'KEPT=1', 'id="game-canvas"', 'VSRC=""']) {
      expect(html, kept).toContain(kept);
    }
    expect(html).toContain(SHIM_SCRIPT);
    expect(html.indexOf(SHIM_SCRIPT)).toBeLessThan(html.indexOf('id="play"'));
    expect(html).toMatch(/^<!doctype html>/);
    expect(html).toContain('<title>Mi juego</title>');
  });

  it('keeps a page script that carries the builder itself', () => {
    // Once the editor builds games, the builder's patterns are part of the page script it cuts.
    const source = readFileSync(new URL('../../../src/engine/game/build_page.ts', import.meta.url), 'utf8');
    const literals = [...source.matchAll(/^const \w+ = (\/.+\/[gimsuy]*);$/gm)].map((m) => m[1]);
    expect(literals.length).toBeGreaterThanOrEqual(5);
    const script = `var builder=[${literals.join(',')}];var after=1;`;
    const html = buildGamePage(PAGE.replace('var runtime=1;', () => `var runtime=1;${script}`), project(), OPTS);
    expect(html).toContain(script);
    expect(html).toContain('var tail=1;');
    expect(html).not.toContain('UPDATE_NOTICE');
  });

  it('carries the options and starts on the chosen layout, or the first when it was deleted', () => {
    const p = project((d) => d.layouts.push({ ...structuredClone(d.layouts[0]), id: 900, name: 'Nivel 2' }));
    const first = p.layouts[0].id;
    const cases: [number | undefined, number][] = [[900, 900], [first, first], [12345, first], [undefined, first]];
    for (const [start, expected] of cases) {
      const data = payloadOf(buildGamePage(PAGE, p, { ...OPTS, start, auto: 1, fps: true }));
      expect(data).toMatchObject({ title: 'Mi juego', start: expected, fs: true, fps: true, auto: 1 });
      expect(data.p.layouts.map((l: { id: number }) => l.id)).toEqual([first, 900]);
    }
  });

  it('leaves out collaboration data, journals, claims, sprite-editor layers and run-time members', () => {
    const p = project((d) => {
      const o = d.layouts[0].objects[0] as Record<string, unknown>;
      o.cels = [{ layers: ['pixels'] }];
      o._cache = 1;
      Object.assign(d, { ws: { members: ['ana'] }, journal: [{ op: 1 }], claims: { 1: 'ana' }, dviews: {}, hist: [1] });
      (d.layouts[0] as Record<string, unknown>).claims = { x: 1 };
    });
    const html = buildGamePage(PAGE, p, OPTS);
    for (const key of ['cels', 'journal', 'ws', 'dviews', 'hist', 'claims', '_cache']) {
      expect(html, key).not.toMatch(new RegExp(`"${key}"`));
    }
    expect(payloadOf(html).p.layouts[0].objects[0].name).toBe(p.layouts[0].objects[0].name);
  });

  it('keeps every hostile text intact through the page, and none of it can end the script element', () => {
    const texts = [
      '</script><script>alert(1)</script>',
      '<!-- <script>',
      '</SCRIPT >',
      '<img src=x onerror=alert(1)>',
      'línea\u2028párrafo\u2029fin',
      'solo \ud800 y \udfff',
      '/*@ED:home*/ x /*@/ED:home*/',
      '<!--@ED:markup--> y <!--@/ED:markup-->',
      '$& $1 $` $\'',
      '&lt;b&gt; javascript:alert(1)',
    ];
    for (const text of texts) {
      const p = project((d) => {
        d.name = text;
        d.vars[0].v = text;
      });
      const html = buildGamePage(PAGE, p, { ...OPTS, title: text });
      const data = payloadOf(html);
      expect(data.p.name).toBe(text);
      expect(data.p.vars[0].v).toBe(text);
      expect(data.title).toBe(text);
      const script = html.slice(html.indexOf(`id="${PAYLOAD_ID}"`), html.indexOf('</script>', html.indexOf(`id="${PAYLOAD_ID}"`)));
      expect(script).not.toMatch(/<|\u2028|\u2029/);
      // Only the real elements: one title, one payload, the editor still absent.
      expect(html.match(/<title>/g)).toHaveLength(1);
      expect(html.match(/<script\b/gi)).toHaveLength(3);
      expect(html).not.toContain('EDITOR_HOME');
    }
  });

  it('writes the title as text', () => {
    const html = buildGamePage(PAGE, project(), { ...OPTS, title: '<b>"A" & B</b>' });
    expect(html).toContain('<title>&lt;b&gt;&quot;A&quot; &amp; B&lt;/b&gt;</title>');
  });
});

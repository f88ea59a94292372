// A menu screen in an exported game page: it is drawn over the game when the layout starts,
// the arrows move its focus and Enter presses the focused button, which the events see.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { engineCli, keepShot, launchBrowser } from './support/browser.mjs';

const cli = engineCli;

let browser;
let dir;
before(async () => {
  browser = await launchBrowser();
  dir = await mkdtemp(path.join(tmpdir(), 'voran-menus-'));
});
after(async () => {
  await browser?.close();
  await rm(dir, { recursive: true, force: true });
});

const keep = keepShot;

const button = (id, text, y, color) => ({ id, k: 'button', x: 760, y, w: 400, h: 110, text, color, color2: '#ffffff', size: 44 });

test('a menu screen draws over the game and answers the keys', async () => {
  const doc = JSON.parse(cli('new', '--starter', 'Menús'));
  doc.vars.push({ id: 950, name: 'elegido', type: 'number', v: '0' });
  doc.menus = [{ id: 940, name: 'Principal', bg: '#10121a', bgOp: 100, tr: 0, sheet: null, layouts: [],
    items: [button(941, 'Jugar', 300, '#ff0000'), button(942, 'Salir', 500, '#00ff00')] }];
  doc.dialogue = { ver: 1, chars: { ana: { name: 'Ana', color: '#ffd166' } }, strings: {}, cfg: { speed: 0 },
    convs: { c1: { name: 'Saludo', start: 'n1', order: ['n1'], nodes: { n1: { ch: 'ana', t: '¿Seguro que quieres salir?', opts: [{ t: 'Sí' }, { t: 'No' }] } } } } };
  doc.sheets[0].events.push(
    { id: 'vmenuopen', conds: [{ id: 'start', p: {} }], acts: [{ id: 'menuOpen', p: { menu: '940', tr: 0 } }], subs: [] },
    { id: 'vmenusale', conds: [{ id: 'menuBtn', p: { menu: '940', btn: 'Salir' } }], acts: [{ id: 'setVar', p: { var: 950, value: '2' } }, { id: 'menuClose', p: { menu: '940' } }, { id: 'dlgStart', p: { conv: 'Saludo' } }], subs: [] },
  );
  doc.next = 1000;
  const file = path.join(dir, 'menus.vrn');
  await writeFile(file, JSON.stringify(doc));
  const out = path.join(dir, 'menus.html');
  cli('export', file, '--out', out);

  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(out).href);
  await page.getByRole('button', { name: '▶ Jugar', exact: true }).click();
  await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
  // The colour of the canvas at a point of the 1920 × 1080 view.
  const pixel = (x, y) => page.evaluate(([vx, vy]) => {
    const c = document.querySelector('canvas');
    const s = Math.min(c.width / 1920, c.height / 1080);
    const d = c.getContext('2d').getImageData(Math.round(c.width / 2 + (vx - 960) * s), Math.round(c.height / 2 + (vy - 540) * s), 1, 1).data;
    return [d[0], d[1], d[2]];
  }, [x, y]);
  assert.deepEqual(await pixel(800, 355), [255, 0, 0], 'the first button is drawn');
  assert.deepEqual(await pixel(800, 555), [0, 255, 0], 'the second button is drawn');
  assert.deepEqual(await pixel(100, 100), [16, 18, 26], 'the menu background covers the game');

  await page.keyboard.press('ArrowDown');
  await page.waitForTimeout(100);
  await keep('menu-screen.png', page);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.vRun.globals.get('elegido') === 2);
  await page.waitForTimeout(100);
  assert.notDeepEqual(await pixel(100, 100), [16, 18, 26], 'the menu closed');
  await keep('menu-dialogue.png', page);
  assert.deepEqual(errors, []);
  await page.close();
});

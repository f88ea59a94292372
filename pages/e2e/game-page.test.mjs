// Exported game pages in Chromium: opened from disk they show the title and "▶ Jugar" and start
// only on click; hostile project texts boot without running; a game window page starts by itself
// and F5 restarts the layout being played.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { engineCli, keepShot, launchBrowser } from './support/browser.mjs';

const HOSTILE = '</script><script>window.__pwned=1</script><img src=x onerror="window.__pwned=2"><!-- \u2028';
const cli = engineCli;

let browser;
let dir;
before(async () => {
  browser = await launchBrowser();
  dir = await mkdtemp(path.join(tmpdir(), 'voran-game-'));
});
after(async () => {
  await browser?.close();
  await rm(dir, { recursive: true, force: true });
});

const keep = keepShot;

// The starter game with hostile texts in its name, a variable and the score text, plus a second
// layout that KeyG sends the game to (from either layout).
async function exportGame(name) {
  const doc = JSON.parse(cli('new', '--starter', HOSTILE));
  doc.vars[0].v = HOSTILE;
  const first = doc.layouts[0];
  first.objects.find((o) => o.name === 'Marcador').text = HOSTILE;
  doc.layouts.push({ ...structuredClone(first), id: 900, name: 'Nivel 2' }); // same sheet: the arrows move there too
  doc.sheets[0].events.push({ id: 'vgotoxxxx', conds: [{ id: 'keyDown', p: { key: 'KeyG' } }], acts: [{ id: 'goto', p: { layout: 900 } }], subs: [] });
  doc.next = 1000;
  const file = path.join(dir, `${name}.vrn`);
  await writeFile(file, JSON.stringify(doc));
  const out = path.join(dir, `${name}.html`);
  cli('export', file, '--out', out);
  return out;
}

const tick = (page) => page.evaluate(() => window.vRun?.clock.tick ?? null);

test('an exported page from disk waits on its splash for "▶ Jugar", and hostile texts never run', async () => {
  const file = await exportGame('juego');
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(file).href);
  assert.equal(await page.locator('.game-splash h1').textContent(), HOSTILE);
  const play = page.getByRole('button', { name: '▶ Jugar', exact: true });
  await play.waitFor();
  await keep('game-splash.png', page);
  await page.waitForTimeout(700);
  assert.equal(await tick(page), null, 'nothing runs before the click');
  assert.equal(await page.evaluate(() => !!window.vEd || !!document.getElementById('editor')), false, 'no editor in a game page');

  await play.click();
  await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
  assert.equal(await page.locator('.game-splash').count(), 0);
  const state = await page.evaluate(() => ({
    text: window.vRun.instances.find((i) => i.name === 'Marcador').text,
    layout: window.vRun.layout.id,
  }));
  assert.equal(state.text, HOSTILE);
  await page.keyboard.down('ArrowRight');
  await page.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').x > 340);
  await page.keyboard.up('ArrowRight');
  await keep('game-running.png', page);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a game window page starts by itself and F5 restarts the layout being played', async () => {
  const file = await exportGame('ventana');
  // A game window's page is the same page with the automatic start.
  const html = (await readFile(file, 'utf8')).replace(/"auto":0\}<\/script>/, '"auto":1}</script>');
  assert.match(html, /"auto":1\}<\/script>/);
  const auto = path.join(dir, 'ventana-auto.html');
  await writeFile(auto, html);
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(auto).href);
  assert.equal(await page.getByRole('button', { name: '▶ Jugar' }).count(), 0);
  await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
  await page.evaluate(() => (window.__sameDocument = true));

  await page.keyboard.down('KeyG');
  await page.waitForFunction(() => window.vRun.layout.id === 900);
  await page.keyboard.up('KeyG');
  await page.keyboard.down('ArrowRight');
  await page.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').x > 360);
  await page.keyboard.up('ArrowRight');
  await keep('game-window.png', page);

  await page.keyboard.press('F5');
  await page.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').x === 300);
  const after = await page.evaluate(() => ({ layout: window.vRun.layout.id, same: window.__sameDocument, restart: !!document.querySelector('.game-restart') }));
  assert.deepEqual(after, { layout: 900, same: true, restart: true });
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a damaged payload leaves only its error text in the page', async () => {
  const file = await exportGame('dañado');
  const html = (await readFile(file, 'utf8')).replace(/(<script id="vyn-game" type="application\/json">)[\s\S]*?<\/script>/, '$1{"p":</script>');
  const broken = path.join(dir, 'dañado-roto.html');
  await writeFile(broken, html);
  const page = await browser.newPage();
  await page.goto(pathToFileURL(broken).href);
  await page.waitForFunction(() => document.body.textContent.startsWith('Error al cargar el juego: '));
  assert.equal(await page.locator('button, canvas').count(), 0);
  await page.close();
});

test('on a phone the touch controls show and a tap on a button reaches the events', async () => {
  const doc = JSON.parse(cli('new', '--starter', 'Táctil'));
  doc.vars.push({ id: 950, name: 'toques', type: 'number', v: '0' });
  doc.sheets[0].events.push({ id: 'vtouchxxx', conds: [{ id: 'tcPress', p: { btn: 'A' } }], acts: [{ id: 'addVar', p: { var: 950, value: '1' } }], subs: [] });
  doc.next = 1000;
  const file = path.join(dir, 'tactil.vrn');
  await writeFile(file, JSON.stringify(doc));
  const out = path.join(dir, 'tactil.html');
  cli('export', file, '--out', out);

  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(out).href);
  await page.getByRole('button', { name: '▶ Jugar', exact: true }).tap();
  await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
  // Button "A" sits at (1730, 870) of the 1920 × 1080 view, letterboxed into the canvas.
  const at = await page.evaluate(() => {
    const box = document.querySelector('canvas').getBoundingClientRect();
    const s = Math.min(box.width / 1920, box.height / 1080);
    return { x: box.left + box.width / 2 + (1730 - 960) * s, y: box.top + box.height / 2 + (870 - 540) * s };
  });
  await page.touchscreen.tap(at.x, at.y);
  await page.waitForFunction(() => window.vRun.globals.get('toques') === 1);
  await page.touchscreen.tap(at.x - 300, at.y - 150); // off the controls: no press
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => window.vRun.globals.get('toques')), 1);
  await keep('game-touch.png', page);
  assert.deepEqual(errors, []);
  await context.close();
});

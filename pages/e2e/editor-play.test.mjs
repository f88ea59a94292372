// Playing from the editor in Chromium. As a web page: the ▾ menu, a debug run with its panel
// (pause, single frame, outlines, edited globals) and the export of a standalone game page that
// boots from disk. Inside the launcher (voran-testhost): "▶ Jugar" opens a game window on
// /__game/{n} that starts by itself, may not reach its own origin and restarts the current layout
// with F5; when the window cannot be opened the game runs in the editor window.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { engineCli, keepShot, launchBrowser, pagesDir } from './support/browser.mjs';
import { startLauncherHost } from './support/launcher-host.mjs';

const HOSTILE = '</script><script>window.__pwned=1</script><img src=x onerror="window.__pwned=2"><!-- \u2028 &amp; javascript:alert(1)';
const cli = engineCli;

let browser;
let dir;
before(async () => {
  browser = await launchBrowser();
  dir = await mkdtemp(path.join(tmpdir(), 'voran-editor-play-'));
});
after(async () => {
  await browser?.close();
  await rm(dir, { recursive: true, force: true });
});

const keep = keepShot;

// The starter game with hostile texts (name, a variable, the score text) and a second layout that
// KeyG sends the game to.
function hostileProject() {
  const doc = JSON.parse(cli('new', '--starter', HOSTILE));
  doc.vars[0].v = HOSTILE;
  const first = doc.layouts[0];
  first.name = `Inicio ${HOSTILE}`; // shown in the play menu, the debug panel and the export dialog
  first.objects.find((o) => o.name === 'Marcador').text = HOSTILE;
  doc.layouts.push({ ...structuredClone(first), id: 900, name: 'Nivel 2' });
  doc.sheets[0].events.push({ id: 'vgotoxxxx', conds: [{ id: 'keyDown', p: { key: 'KeyG' } }], acts: [{ id: 'goto', p: { layout: 900 } }], subs: [] });
  doc.next = 1000;
  return JSON.stringify(doc);
}

async function openEditor(url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, acceptDownloads: true });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => !!window.vEd);
  assert.equal(await page.evaluate((text) => window.vEd.openText(text), hostileProject()), true);
  return { page, errors };
}

const tick = (page) => page.evaluate(() => window.vRun?.clock.tick ?? null);
const status = (page) => page.locator('#status').textContent();

test('as a web page: the play menu, a debug run with its panel, and an exported game that boots from disk', async () => {
  const { page, errors } = await openEditor(pathToFileURL(path.join(pagesDir(), 'Voran_Engine.html')).href);
  await page.locator('.split-more').click();
  const entries = await page.locator('#play-menu button').allTextContents();
  assert.ok(!entries.some((e) => e.includes('misma ventana')), 'same-window entries only inside the launcher');
  assert.ok(entries.includes('Jugar desde «Nivel 2»'));
  assert.ok(entries.includes(`Jugar desde «Inicio ${HOSTILE}»`), 'a layout name is shown as text');
  await page.getByRole('menuitem', { name: /^Depurar desde el inicio$/ }).click();

  await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
  const panel = page.locator('#debug-panel');
  await panel.waitFor();
  assert.match(await panel.textContent(), /Depuración/);
  // The panel fills its lines on its first refresh, a moment after it appears.
  await page.waitForFunction(() => (document.querySelector('#debug-panel .dbg-info')?.textContent ?? '') !== '');
  assert.ok((await panel.locator('.dbg-info').textContent()).startsWith(`Inicio ${HOSTILE} · `));
  await page.keyboard.press('F7');
  const paused = await tick(page);
  await page.waitForTimeout(300);
  assert.equal(await tick(page), paused, 'F7 pauses');
  await page.keyboard.press('F8');
  await page.waitForFunction((t) => window.vRun.clock.tick === t + 1, paused);
  await page.waitForTimeout(200);
  assert.equal(await tick(page), paused + 1, 'F8 advances exactly one frame');
  await page.keyboard.press('F4');
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.voran_dbg)), { outlines: true, overlay: false });
  const score = panel.getByRole('textbox', { name: 'score' });
  await score.fill('41');
  await score.press('Enter');
  assert.equal(await page.evaluate(() => window.vRun.globals.get('score')), 41);
  await keep('debug-panel.png', page);
  await page.keyboard.press('F7');
  await page.waitForFunction((t) => window.vRun.clock.tick > t + 3, paused + 1);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.vRun === null);
  assert.equal(await panel.count(), 0, 'the panel goes with the run');

  await page.getByRole('button', { name: 'Archivo ▾' }).click();
  await page.getByRole('menuitem', { name: 'Exportar…' }).click();
  await page.getByRole('button', { name: 'Juego (.html)' }).click();
  await page.locator('#export-title').fill('Mi juego: ¡fin!');
  await page.locator('#export-start').selectOption('900');
  await keep('export-dialog.png', page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: '⬇ Descargar juego' }).click()]);
  assert.equal(download.suggestedFilename(), 'Mi_juego_fin_.html');
  const file = path.join(dir, 'exportado.html');
  await download.saveAs(file);
  const html = await readFile(file, 'utf8');
  assert.equal(await status(page), `Juego exportado (${Math.round(html.length / 1024)} KB)`);
  for (const gone of ['/*@ED:home*/', 'id="editor"', 'id="start"', 'id="vupd"']) assert.ok(!html.includes(gone), `exported page without ${gone}`);

  const game = await browser.newPage({ viewport: { width: 960, height: 540 } });
  const gameErrors = [];
  game.on('pageerror', (e) => gameErrors.push(e.message));
  await game.goto(pathToFileURL(file).href);
  assert.equal(await game.locator('.game-splash h1').textContent(), 'Mi juego: ¡fin!');
  assert.equal(await game.evaluate(() => !!window.vEd), false, 'no editor in a game page');
  await game.waitForTimeout(700);
  assert.equal(await tick(game), null, 'an exported game waits for "▶ Jugar"');
  await game.getByRole('button', { name: '▶ Jugar', exact: true }).click();
  await game.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
  assert.equal(await game.evaluate(() => window.vRun.layout.id), 900, 'starts on the chosen layout');
  assert.equal(await game.evaluate(() => window.vRun.instances.find((i) => i.name === 'Marcador').text), HOSTILE);
  assert.equal(await game.evaluate(() => window.__pwned), undefined);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual([...errors, ...gameErrors], []);
  await game.close();
  await page.close();
});

test('inside the launcher: a game window that starts by itself on its own policy, and the fallback when it cannot open', async () => {
  const host = await startLauncherHost();
  try {
    const launched = await fetch(new URL('__ipc/launch_product', host.url), { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{"id":"engine"}' });
    assert.equal(launched.status, 200);
    const { page, errors } = await openEditor(await host.windowUrl('engine'));
    await page.waitForFunction(() => document.title.startsWith('VORAN Engine'));

    await page.getByRole('button', { name: '▶ Jugar', exact: true }).click();
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Juego abierto en otra ventana');
    assert.equal(await tick(page), null, 'the editor stays as it is');
    const gameUrl = await host.windowUrl('game-1');
    assert.match(gameUrl, /^http:\/\/127\.0\.0\.1:\d+\/__game\/1$/);

    const game = await browser.newPage({ viewport: { width: 960, height: 540 } });
    const gameErrors = [];
    game.on('pageerror', (e) => gameErrors.push(e.message));
    const answer = await game.goto(gameUrl);
    assert.match(answer.headers()['content-security-policy'], /connect-src 'none'/);
    await game.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
    assert.equal(await game.title(), HOSTILE);
    assert.equal(await game.getByRole('button', { name: '▶ Jugar' }).count(), 0);
    // The game page shares the origin that hands out the Session Token: it may not ask for it.
    assert.equal(await game.evaluate(() => fetch('/__vl/hello').then(() => 'reached', () => 'blocked')), 'blocked');
    await game.keyboard.down('KeyG');
    await game.waitForFunction(() => window.vRun.layout.id === 900);
    await game.keyboard.up('KeyG');
    await game.keyboard.down('ArrowRight');
    await game.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').x > 360);
    await game.keyboard.up('ArrowRight');
    await keep('game-window.png', game);
    await game.keyboard.press('F5');
    await game.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').x === 300);
    assert.equal(await game.evaluate(() => window.vRun.layout.id), 900, 'F5 restarts the current layout');
    assert.equal(await game.evaluate(() => window.__pwned), undefined);
    assert.deepEqual(gameErrors, []);
    await game.close();

    await page.locator('.split-more').click();
    const entries = await page.locator('#play-menu button').allTextContents();
    assert.ok(entries.includes('Jugar en esta misma ventana') && entries.includes('Jugar este layout en esta misma ventana'));
    await page.keyboard.press('Escape');

    await fetch(new URL('__test/fail-next-window', host.url), { method: 'POST', body: 'sin pantalla' });
    await page.getByRole('button', { name: '▶ Jugar', exact: true }).click();
    await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
    assert.equal(await status(page), '⚠ No se pudo abrir la ventana del juego (sin pantalla). Se juega aquí.');
    assert.equal(await page.locator('#debug-panel').count(), 0, 'the fallback is not a debug run');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.vRun === null);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await host.stop();
  }
});

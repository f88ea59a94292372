// The launcher page itself: browser preview, cards and their states, opening products, panels.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, pagesDir } from './support/browser.mjs';
import { startLauncherHost } from './support/launcher-host.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function newPage(t) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 720 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { page, context, errors };
}

const card = (id) => `.card[data-id="${id}"]`;

describe('launcher page', () => {
  test('without a Command Bridge it previews sample products whose checks report no key', async (t) => {
    const { page, errors } = await newPage(t);
    await page.setContent(await readFile(path.join(pagesDir(), 'index.html'), 'utf8'));
    assert.equal(await page.title(), 'VORAN Launcher');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'es');
    await page.waitForFunction(() => document.querySelectorAll('.card .ut').length === 2 &&
      [...document.querySelectorAll('.card .ut')].every((e) => e.textContent.startsWith('Falta')));
    assert.deepEqual(await page.locator('.card .title').allTextContents(), ['VORAN Engine v1.0.0', 'VORAN Mobile v1.0.0']);
    assert.deepEqual(await page.locator('.card .rs').allTextContents(), ['Instalado', 'En ejecución']);
    assert.deepEqual(await page.locator('.card .open').allTextContents(), ['Abrir', 'Mostrar ventana']);
    assert.equal(await page.locator('.placeholder').textContent(), 'Más productos próximamenteAquí aparecerán las nuevas herramientas de VORAN.');
    assert.deepEqual(await page.evaluate(() => window.__VL.list().map((p) => p.id)), ['engine', 'mobile']);
    assert.deepEqual(errors, []);
  });

  test('a product whose server failed shows its problem, cannot be opened and is not checked', async (t) => {
    const blocker = net.createServer();
    await new Promise((r) => blocker.listen(0, '127.0.0.1', r));
    t.after(() => blocker.close());
    const host = await startLauncherHost({ mobilePort: blocker.address().port });
    t.after(() => host.stop());
    const { page } = await newPage(t);
    await page.addInitScript(() => localStorage.setItem('vl_upd_url', 'http://127.0.0.1:9'));
    await page.goto(host.url);
    // The healthy product gets checked (this build may have no key: any status will do).
    await page.waitForFunction(() => window.__VL.U().engine !== undefined);
    assert.equal(await page.locator(`${card('mobile')} .rs`).textContent(), 'Con problemas');
    assert.ok((await page.locator(`${card('mobile')} .perr`).textContent()).length > 0);
    assert.equal(await page.locator(`${card('mobile')} .open`).isDisabled(), true);
    assert.equal(await page.locator(`${card('mobile')} .ut`).textContent(), 'Actualizaciones: comprobando…');
    assert.equal(await page.evaluate(() => window.__VL.U().mobile), undefined);
  });

  test('opening a product calls the launcher once, records the visit and shows it running', async (t) => {
    const host = await startLauncherHost();
    t.after(() => host.stop());
    const { page } = await newPage(t);
    await page.addInitScript(() => localStorage.setItem('vl_upd_url', 'http://127.0.0.1:9'));
    const launches = [];
    page.on('request', (r) => { if (r.url().endsWith('/__ipc/launch_product')) launches.push(r.postData()); });
    await page.goto(host.url);
    await page.waitForSelector(`${card('engine')} .open:not([disabled])`);
    assert.equal(await page.locator(`${card('engine')} .seen`).textContent(), 'Aún no la has abierto aquí');
    // Two clicks before the first launch has answered: the second is ignored.
    await page.locator(`${card('engine')} .open`).evaluate((b) => { b.click(); b.click(); });
    await page.waitForFunction(() => document.querySelector('.card[data-id="engine"] .open')?.textContent === 'Mostrar ventana');
    assert.deepEqual(launches, ['{"id":"engine"}']);
    assert.equal(await page.locator(`${card('engine')} .rs`).textContent(), 'En ejecución');
    assert.equal(await page.locator(`${card('engine')} .seen`).textContent(), 'Última vez que entraste: v0.0.1 · hace un momento');
    const seen = await page.evaluate(() => JSON.parse(localStorage.vl_seen_engine));
    assert.equal(seen.ver, '0.0.1');
    // A running product's button brings its window forward through the same command.
    await page.locator(`${card('engine')} .open`).click();
    await page.waitForFunction(() => !document.querySelector('.card[data-id="engine"] .open')?.disabled);
    assert.equal(launches.length, 2);
  });

  test('settings and account panels open and close with their button, the backdrop and Escape', async (t) => {
    const host = await startLauncherHost();
    t.after(() => host.stop());
    const { page } = await newPage(t);
    await page.addInitScript(() => localStorage.setItem('vl_upd_url', 'http://127.0.0.1:9'));
    await page.goto(host.url);
    await page.waitForFunction(() => document.getElementById('vlver')?.textContent === 'VORAN Launcher v0.0.1');
    await page.locator('#vlcfg').click();
    assert.equal(await page.locator('#vlsettings h3').textContent(), 'Configuración');
    assert.equal(await page.locator('#vlsettings .folder').textContent(), `${host.data}/products`);
    assert.equal(await page.locator('#vlsettings .val').first().textContent(), 'https://updates.voran.app');
    assert.deepEqual(await page.locator('#vlsettings .seg button').evaluateAll((bs) => bs.map((b) => [b.textContent, b.disabled, b.classList.contains('on')])),
      [['Estable', true, true], ['Beta', true, false]]);
    await page.locator('#vlsettings [data-close]').click();
    assert.equal(await page.locator('.back').count(), 0);
    await page.locator('#vlacct').click();
    assert.match(await page.locator('#vlaccount p').textContent(), /^Estás usando VORAN como invitado\./);
    await page.mouse.click(5, 5);
    assert.equal(await page.locator('.back').count(), 0);
    await page.locator('#vlcfg').click();
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.back').count(), 0);
  });
});

// The update notice at the end of both product pages: modal and pending button in the Engine,
// top bar and green screen in Mobile, version.json outside the launcher, none inside it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, pagesDir } from './support/browser.mjs';

let browser;
let server;
let base;
let versionJson = '{}';
const hits = [];

before(async () => {
  browser = await launchBrowser();
  server = http.createServer(async (req, res) => {
    hits.push(req.url);
    if (req.url === '/version.json') return res.writeHead(200, { 'content-type': 'application/json' }).end(versionJson);
    const file = req.url.startsWith('/mobile') ? 'Voran_Mobile.html' : 'Voran_Engine.html';
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(await readFile(path.join(pagesDir(), file)));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${server.address().port}`;
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(t, url) {
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  return { page, context, errors };
}

describe('update notice', () => {
  test('the Engine shows its modal once per version and keeps a pending button', async (t) => {
    const { page, errors } = await openPage(t, `${base}/engine`);
    assert.deepEqual(await page.evaluate(() => [window.vUpd.prod, window.vUpd.inVL, window.vUpd.cur]),
      ['engine', false, { ver: '0.0.1', build: '2026.11.27' }]);
    await page.evaluate(() => window.vUpd.notice({ ver: '' }));
    assert.equal(await page.locator('#vupback').count(), 0, 'an empty version shows nothing');
    assert.equal(await page.evaluate(() => window.vUpd.pending()), null);

    await page.evaluate(() => window.vUpd.notice({ ver: '1.2.0' }));
    assert.equal(await page.locator('#vupmodal b').first().textContent(), 'VORAN Engine actualizado');
    assert.match(await page.locator('#vupmodal p').textContent(), /^Ya hay una versión nueva \(v1\.2\.0\)\. Recomendamos guardar el proyecto y recargar la página \(Ctrl\+F5\) para usarla\.$/);
    assert.equal(await page.locator('#vupmodal small').textContent(), 'No se recarga sola para que no pierdas cambios.');
    assert.deepEqual(await page.locator('#vupmodal button').allTextContents(), ['Recargar ahora', 'Entendido']);
    await page.locator('#vupmodal [data-vu="ok"]').click();
    assert.equal(await page.locator('#vupback').count(), 0);
    assert.equal(await page.locator('#vupill').textContent(), '⬆ Actualización pendiente');

    await page.evaluate(() => window.vUpd.notice({ ver: '1.2.0' }));
    assert.equal(await page.locator('#vupback').count(), 0, 'the same version is not shown twice');
    await page.locator('#vupill').click();
    assert.equal(await page.locator('#vupback').count(), 1, 'the pending button opens it again');
    await page.mouse.click(5, 5);
    assert.equal(await page.locator('#vupback').count(), 0, 'a click on the backdrop closes it');
    await page.evaluate(() => window.vUpd.notice({ ver: '1.3.0' }));
    assert.equal(await page.locator('#vupback').count(), 1, 'a higher version shows it again');
    await page.evaluate(() => window.vUpd.notice({ ver: '1.4.0' }));
    assert.equal(await page.locator('#vupback').count(), 1);
    assert.match(await page.locator('#vupmodal p').textContent(), /\(v1\.4\.0\)/, 'a newer notice replaces the open dialog');
    assert.equal(await page.locator('#vupill').count(), 1);
    assert.deepEqual(errors, []);
  });

  test('inside the launcher the Engine modal asks for a restart and check never polls', async (t) => {
    const context = await browser.newContext();
    t.after(() => context.close());
    const html = await readFile(path.join(pagesDir(), 'Voran_Engine.html'));
    // The launcher's address without binding its real port: the browser answers it itself.
    await context.route('http://127.0.0.1:17871/**', (route) => route.fulfill({ body: html, contentType: 'text/html' }));
    const page = await context.newPage();
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    await page.goto('http://127.0.0.1:17871/');
    assert.equal(await page.evaluate(() => window.vUpd.inVL), true);
    assert.equal(await page.evaluate(() => window.vUpd.check()), null);
    await page.evaluate(() => window.vUpd.notice({ ver: '2.0.0' }));
    assert.deepEqual(await page.evaluate(() => window.vUpd.check()), { ver: '2.0.0', build: '' });
    assert.match(await page.locator('#vupmodal p').textContent(), /reiniciar el Engine desde el Launcher\. La actualización se realiza automáticamente al salir\.$/);
    assert.equal(await page.locator('#vupmodal small').textContent(), 'No se cierra solo para que no pierdas cambios.');
    assert.deepEqual(await page.locator('#vupmodal button').allTextContents(), ['Entendido']);
    // The launcher bridge's own hello probe is expected here; the notice itself must fetch nothing.
    assert.deepEqual(requests.filter((url) => !url.endsWith('/__vl/hello')), ['http://127.0.0.1:17871/']);
  });

  test('Mobile greets a newer version with the green screen, and shows the bar for version.json', async (t) => {
    const { page, errors } = await openPage(t, `${base}/mobile`);
    assert.equal(await page.locator('#vugreen').count(), 0, 'nothing remembered yet: no green screen');
    await page.evaluate(() => localStorage.setItem('voran_lastver_mobile', JSON.stringify({ ver: '0.0.0', build: '', at: 1 })));
    await page.reload();
    assert.equal(await page.locator('#vugreen .vus').textContent(), 'VORAN Mobile v0.0.1');
    assert.equal(await page.evaluate(() => window.vUpd.changed), true);
    await page.waitForSelector('#vugreen', { state: 'detached', timeout: 4000 });

    versionJson = JSON.stringify({ engine: { ver: '9.0.0' }, mobile: { ver: '0.0.1', build: '2026.11.28' } });
    const member = await page.evaluate(() => window.vUpd.check());
    assert.deepEqual(member, { ver: '0.0.1', build: '2026.11.28' });
    assert.equal(await page.locator('#vupbar span').textContent(), 'VORAN Mobile se actualizó (v0.0.1). Recarga para usar la versión nueva.');
    await page.locator('#vupbar [data-vu="later"]').click();
    assert.equal(await page.locator('#vupbar').count(), 0);
    versionJson = 'not json';
    assert.equal(await page.evaluate(() => window.vUpd.check()), null);
    assert.deepEqual(errors, []);
  });
});

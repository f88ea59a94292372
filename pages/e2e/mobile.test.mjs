// VORAN Mobile on a phone: settings, a new project, drawing with touch (pencil, fill, frames,
// layers, two-finger undo), saving on the device, exporting a .vrn that the Engine opens, a
// damaged file's sentence, and the browser guards inside the launcher. Screenshots of the main
// screens go to build/mobile-shots/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { buildDir, launchBrowser, pagesDir } from './support/browser.mjs';
import { fingers, pixelAt } from './support/touch.mjs';

const run = promisify(execFile);
let browser;
let server;
let base;
let html;
const shots = path.join(buildDir(), 'mobile-shots');

before(async () => {
  html = await readFile(path.join(pagesDir(), 'Voran_Mobile.html'));
  browser = await launchBrowser();
  server = http.createServer((req, res) => res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(html));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${server.address().port}/`;
  await mkdir(shots, { recursive: true });
});
after(async () => {
  await browser?.close();
  server?.close();
});

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

async function phone(t, options = PHONE) {
  const context = await browser.newContext({ ...options, acceptDownloads: true });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base);
  await page.waitForSelector('.vm-home');
  return { page, context, errors };
}

const pixel = (page, x, y, frame) =>
  page.evaluate(([x, y, frame]) => {
    const m = window.vSprite();
    const b = m.flatFrame(m.frames[frame ?? m.frame]);
    return [...b.data.subarray((y * b.w + x) * 4, (y * b.w + x) * 4 + 4)];
  }, [x, y, frame]);

describe('VORAN Mobile', () => {
  test('a designer draws a sprite on the phone and hands it to the Engine', async (t) => {
    const { page, errors } = await phone(t);
    assert.equal(await page.title(), 'VORAN MOBILE');
    assert.match(await page.locator('#vverm').textContent(), /^MOBILE · v0\.0\.1 · build /);
    assert.match(await page.locator('.vm-empty').textContent(), /^Todavía no hay proyectos en este dispositivo\./);
    await page.screenshot({ path: path.join(shots, 'phone-home-empty.png') });

    await page.getByRole('button', { name: 'Proyecto nuevo' }).click();
    await page.locator('.vm-sheet input').fill('Aventura de prueba');
    await page.getByRole('button', { name: 'Crear' }).click();
    await page.waitForSelector('.vm-tabs');
    assert.deepEqual(await page.locator('.vm-tab').allTextContents(), ['Objetos', 'Partículas', 'Biblioteca', 'Menús', 'Sync']);

    await page.getByRole('button', { name: 'Nuevo sprite' }).click();
    await page.locator('#new-name').fill('Héroe 1');
    await page.locator('#new-size').selectOption('16');
    await page.getByRole('button', { name: 'Crear' }).click();
    await page.waitForSelector('.sp-canvas');
    assert.equal(await page.locator('.vm-top-title b').textContent(), 'Héroe_1');

    const touch = await fingers(page);
    await page.locator('.sp-swatch[aria-label="#ff004d"]').click();
    await touch.stroke([await pixelAt(page, 2, 2), await pixelAt(page, 8, 2), await pixelAt(page, 13, 2)]);
    assert.deepEqual(await pixel(page, 8, 2), [255, 0, 77, 255], 'the pencil drew a line');

    await page.getByRole('button', { name: 'Relleno' }).click();
    await page.locator('.sp-swatch[aria-label="#29adff"]').click();
    await touch.tap(await pixelAt(page, 5, 10));
    assert.deepEqual(await pixel(page, 15, 15), [41, 173, 255, 255], 'the fill reached the corner');
    assert.deepEqual(await pixel(page, 8, 2), [255, 0, 77, 255], 'and left the line');

    await page.getByRole('button', { name: 'Nuevo cuadro' }).click();
    assert.equal(await page.locator('.sp-frame').count(), 2);
    await page.getByRole('button', { name: 'Mostrar capas' }).click();
    await page.getByRole('button', { name: 'Nueva capa' }).click();
    assert.equal(await page.locator('.sp-layer').count(), 2);
    await page.screenshot({ path: path.join(shots, 'phone-sprite-editor.png') });

    await page.getByRole('button', { name: 'Mostrar capas' }).click();
    await touch.tap(await pixelAt(page, 4, 4), await pixelAt(page, 10, 10));
    assert.equal(await page.locator('.sp-layer').count(), 1, 'a two-finger tap undid the new layer');
    assert.equal(await page.locator('.sp-frame').count(), 2);
    assert.deepEqual(await pixel(page, 8, 2, 0), [255, 0, 77, 255], 'the tap itself drew nothing');

    await page.getByRole('button', { name: 'Volver' }).click();
    await page.waitForFunction(() => /^Guardado · \d\d:\d\d$/.test(document.getElementById('vm-status')?.textContent ?? ''));
    assert.equal(await page.locator('.vm-obj img.vm-thumb').count(), 1, 'the sprite row shows its picture');
    await page.screenshot({ path: path.join(shots, 'phone-workspace.png') });

    const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Exportar .vrn' }).click()]);
    assert.equal(download.suggestedFilename(), 'Aventura_de_prueba.vrn');
    const file = path.join(os.tmpdir(), `mobile-export-${process.pid}.vrn`);
    await download.saveAs(file);
    assert.match(await readFile(file, 'utf8'), /^\{\n "pid"/, 'one-space indentation');

    // The Engine's own normaliser opens the file, and the Engine page shows its picture.
    const { stdout } = await run('node', [path.join(pagesDir(), 'voran-engine.mjs'), 'normalize', file]);
    const doc = JSON.parse(stdout);
    const sprite = doc.layouts[0].objects.find((o) => o.name === 'Héroe_1');
    assert.equal(sprite.type, 'sprite');
    assert.equal(sprite.anims[0].frames.length, 2);
    const engine = await page.context().newPage();
    await engine.setContent(await readFile(path.join(pagesDir(), 'Voran_Engine.html'), 'utf8'));
    const seen = await engine.evaluate(async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return [img.width, [...g.getImageData(8, 2, 1, 1).data], [...g.getImageData(15, 15, 1, 1).data]];
    }, sprite.anims[0].frames[0].d);
    assert.deepEqual(seen, [16, [255, 0, 77, 255], [41, 173, 255, 255]]);

    await page.reload();
    await page.waitForSelector('.vm-proj');
    assert.equal(await page.locator('.vm-proj b').textContent(), 'Aventura de prueba');
    assert.match(await page.locator('.vm-proj small').first().textContent(), /^1 objeto · 0 emisores$/);
    assert.equal(await page.locator('.vm-proj img.vm-thumb').count(), 1);

    // The same file opened again becomes a copy with a new id.
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Abrir .vrn' }).click()]);
    await chooser.setFiles(file);
    await page.waitForSelector('.vm-tabs');
    assert.equal(await page.locator('#vm-toast').textContent(), 'Ya tenías ese proyecto: se abrió como copia');
    await page.getByRole('button', { name: 'Volver' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.vm-proj').length === 2);
    await page.screenshot({ path: path.join(shots, 'phone-home-list.png') });
    assert.deepEqual(errors, []);
  });

  test('settings persist across reloads and a damaged file gets its sentence', async (t) => {
    const { page, errors } = await phone(t);
    await page.getByRole('button', { name: 'Ajustes' }).click();
    await page.locator('#set-fs').selectOption('19');
    await page.locator('#set-lefty').check();
    await page.locator('#set-twoUndo').uncheck();
    await page.locator('#set-theme').selectOption('light');
    assert.equal(await page.locator('#set-store').textContent(), 'almacenamiento interno de este dispositivo');
    await page.getByRole('button', { name: 'Cerrar' }).click();
    await page.reload();
    await page.waitForSelector('.vm-home');
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('vdm:cfg')));
    assert.equal(stored.fs, 19);
    assert.equal(stored.lefty, true);
    assert.equal(stored.twoUndo, false);
    assert.deepEqual(await page.evaluate(() => [document.documentElement.style.fontSize, document.documentElement.dataset.theme, document.documentElement.classList.contains('lefty')]), ['19px', 'light', true]);
    await page.getByRole('button', { name: 'Ajustes' }).click();
    assert.equal(await page.locator('#set-lefty').isChecked(), true);
    assert.equal(await page.locator('#set-twoUndo').isChecked(), false);
    await page.getByRole('button', { name: 'Cerrar' }).click();

    const cases = [
      ['roto.vrn', '{"layouts": [', /^⚠ No se pudo abrir el proyecto\. El archivo está dañado o no es un proyecto de VORAN\. Prueba con una copia de seguridad\.$/],
      ['vacio.vrn', '{"name":"x"}', /^⚠ No se pudo abrir el proyecto: el archivo no contiene layouts\.$/],
    ];
    for (const [name, text, sentence] of cases) {
      const file = path.join(os.tmpdir(), `${process.pid}-${name}`);
      await writeFile(file, text);
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Abrir .vrn' }).click()]);
      await chooser.setFiles(file);
      assert.match(await page.locator('.vm-error h3').textContent(), sentence);
      await page.getByRole('button', { name: 'Entendido' }).click();
    }
    assert.equal(await page.locator('.vm-proj').count(), 0, 'nothing was stored');

    // Damaged records in the store: one is left out of the list, the other gets its sentence.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('voran_design_m', 1);
      open.onsuccess = () => {
        const tx = open.result.transaction('p', 'readwrite');
        tx.objectStore('p').put({ pid: 'p_bad', name: 'Roto', updated: 5, thumb: '', data: 'x' });
        tx.objectStore('p').put({ pid: 'p_worse', name: 'Dañado', updated: 6, thumb: 'javascript:alert(1)', data: { layouts: 'no' } });
        tx.oncomplete = () => { open.result.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
      open.onerror = () => reject(open.error);
    }));
    await page.reload();
    await page.waitForSelector('.vm-proj');
    assert.deepEqual(await page.locator('.vm-proj b').allTextContents(), ['Dañado']);
    assert.equal(await page.locator('.vm-proj img').count(), 0, 'an odd thumbnail is not shown');
    await page.locator('.vm-proj-main').click();
    assert.equal(await page.locator('.vm-error h3').textContent(), '⚠ No se pudo abrir el proyecto: el archivo no contiene layouts.');
    await page.getByRole('button', { name: 'Entendido' }).click();
    assert.equal(await page.locator('.vm-home').count(), 1, 'still on the home screen');
    await page.screenshot({ path: path.join(shots, 'phone-home-light-large.png') });
    assert.deepEqual(errors, []);
  });

  test('without IndexedDB the page keeps working in memory and says so', async (t) => {
    const context = await browser.newContext(PHONE);
    t.after(() => context.close());
    await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
    const page = await context.newPage();
    await page.goto(base);
    await page.getByRole('button', { name: 'Ejemplo' }).click();
    await page.waitForSelector('.vm-obj');
    await page.getByRole('button', { name: 'Volver' }).click();
    await page.waitForSelector('.vm-proj');
    assert.equal(await page.locator('.vm-proj').count(), 1, 'kept for this visit');
    await page.getByRole('button', { name: 'Ajustes' }).click();
    assert.equal(await page.locator('#set-store').textContent(), 'no disponible; exporta tu trabajo');
    await page.screenshot({ path: path.join(shots, 'phone-settings-memory.png') });
    await page.reload();
    await page.waitForSelector('.vm-empty');
    assert.equal(await page.locator('.vm-proj').count(), 0, 'gone after a reload');
  });

  test('the sample on a tablet and in the launcher window; the guards apply only inside the launcher', async (t) => {
    const tablet = await phone(t, { viewport: { width: 1180, height: 820 }, hasTouch: true, isMobile: true });
    await tablet.page.getByRole('button', { name: 'Ejemplo' }).click();
    await tablet.page.waitForSelector('.vm-obj');
    assert.deepEqual(await tablet.page.locator('.vm-obj b').allTextContents(), ['Jugador', 'Moneda']);
    await tablet.page.locator('.vm-obj-main').first().click();
    await tablet.page.waitForSelector('.sp-layer');
    await tablet.page.screenshot({ path: path.join(shots, 'tablet-sprite-editor.png') });
    const touch = await fingers(tablet.page);
    await touch.stroke([await pixelAt(tablet.page, 1, 30), await pixelAt(tablet.page, 30, 30)]);
    await tablet.page.getByRole('button', { name: 'Volver' }).click();
    await tablet.page.getByRole('tab', { name: 'Partículas' }).click();
    await tablet.page.locator('.vm-obj-main').first().click();
    await tablet.page.waitForTimeout(600);
    await tablet.page.screenshot({ path: path.join(shots, 'tablet-particles.png') });
    await tablet.page.getByRole('button', { name: 'Volver' }).click();
    await tablet.page.getByRole('tab', { name: 'Biblioteca' }).click();
    assert.deepEqual(await tablet.page.locator('.vm-folder .vm-asset b').allTextContents(), ['Jugador / Idle', 'Jugador / Correr', 'Moneda / Girar']);
    assert.deepEqual(await tablet.page.locator('.vm-journal b').allTextContents(), ['Designer (móvil) modificó «Jugador / Idle» (rev 2)']);
    assert.deepEqual(await tablet.page.locator('.vm-folder .vm-asset small').allTextContents(), ['Animación · rev 2', 'Animación · rev 1', 'Animación · rev 1'], 'the visit to the editor made one revision');
    await tablet.page.screenshot({ path: path.join(shots, 'tablet-library.png') });
    await tablet.page.getByRole('tab', { name: 'Menús' }).click();
    await tablet.page.getByRole('button', { name: 'Menú' }).click();
    await tablet.page.getByRole('button', { name: 'Crear' }).click();
    for (const name of ['Panel', 'Botón', 'Barra', 'Texto']) await tablet.page.getByRole('button', { name, exact: true }).click();
    await tablet.page.getByRole('textbox', { name: 'Texto' }).fill('Título');
    await tablet.page.getByRole('textbox', { name: 'Texto' }).press('Enter');
    assert.deepEqual(await tablet.page.locator('.me-item').allTextContents(), ['', 'Botón', '', 'Título']);
    await tablet.page.screenshot({ path: path.join(shots, 'tablet-menu-editor.png') });
    await tablet.page.getByRole('button', { name: 'Volver' }).click();
    assert.match(await tablet.page.locator('.vm-obj small').textContent(), /^4 componentes · 1920 × 1080$/);
    assert.deepEqual(tablet.errors, []);
    assert.equal(await tablet.page.locator('#vm-toast.show').count(), 0, 'no failure was reported');
    assert.deepEqual(tablet.errors, []);

    // The launcher's Mobile window, without binding its real port: the browser answers it itself.
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    t.after(() => context.close());
    await context.route('http://127.0.0.1:17872/**', (route) => route.fulfill({ body: html, contentType: 'text/html' }));
    const page = await context.newPage();
    await page.goto('http://127.0.0.1:17872/');
    await page.waitForSelector('.vm-home');
    await page.screenshot({ path: path.join(shots, 'launcher-home.png') });
    const prevented = () => page.evaluate(() => {
      const fire = (target, ev) => { target.dispatchEvent(ev); return ev.defaultPrevented; };
      const key = (init) => fire(document.body, new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
      const input = document.createElement('input');
      document.body.append(input);
      const out = {
        f5: key({ key: 'F5' }), ctrlR: key({ key: 'r', ctrlKey: true }), ctrlAltR: key({ key: 'r', ctrlKey: true, altKey: true }),
        altLeft: key({ key: 'ArrowLeft', altKey: true }), ctrlZ: key({ key: 'z', ctrlKey: true }),
        menu: fire(document.body, new MouseEvent('contextmenu', { bubbles: true, cancelable: true })),
        menuInInput: fire(input, new MouseEvent('contextmenu', { bubbles: true, cancelable: true })),
        back: fire(document.body, new MouseEvent('mouseup', { bubbles: true, cancelable: true, button: 3 })),
        drop: fire(document.body, new DragEvent('dragover', { bubbles: true, cancelable: true })),
      };
      input.remove();
      return out;
    });
    assert.deepEqual(await prevented(), { f5: true, ctrlR: true, ctrlAltR: false, altLeft: true, ctrlZ: false, menu: true, menuInInput: false, back: true, drop: true });
    const outside = await tablet.page.evaluate(() => {
      const ev = new KeyboardEvent('keydown', { key: 'F5', bubbles: true, cancelable: true });
      document.body.dispatchEvent(ev);
      return ev.defaultPrevented;
    });
    assert.equal(outside, false, 'a normal browser keeps its keys');
  });
});

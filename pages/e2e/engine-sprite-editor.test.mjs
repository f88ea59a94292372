// The Engine's sprite tab used with mouse and keys: open it from the inspector, draw with the pencil
// and the fill, add a frame, undo, draw on a second layer, resize the canvas, import a picture, close
// the tab, and find the drawing in the project, in the local save and on the layout canvas. One
// browser for the file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { keepShot, launchBrowser, openStarterGame } from './support/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// Screen point of the centre of a sprite pixel on the sprite tab's canvas (the view is fitted).
const spritePoint = (page, x, y) => page.evaluate(([x, y]) => {
  const tab = window.vEd.screen.sprite;
  const m = tab.model();
  const z = tab.canvas.zoom;
  const r = tab.canvas.canvas.getBoundingClientRect();
  return { x: r.left + Math.round(r.width / 2 - (m.w * z) / 2) + (x + 0.5) * z, y: r.top + Math.round(r.height / 2 - (m.h * z) / 2) + (y + 0.5) * z };
}, [x, y]);

// The animation of the object as the document holds it, with chosen pixels of each frame's PNG.
const stored = (page, name, points) => page.evaluate(async ([name, points]) => {
  const o = window.vEd.session.doc.layouts.flatMap((l) => l.objects).find((x) => x.name === name);
  const anim = o.anims.find((a) => a.id === o.cur) ?? o.anims[0];
  const frames = [];
  for (const f of anim.frames) {
    const img = new Image();
    img.src = f.d;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    frames.push({ w: c.width, h: c.height, cels: Object.keys(f.cels ?? {}).length, d: f.d, px: points.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data)) });
  }
  return frames;
}, [name, points]);

test('drawing a sprite in its tab: pencil, fill, a new frame, undo, and the layout shows the result', async () => {
  const { page, errors } = await openStarterGame(browser);

  const player = await page.evaluate(() => window.vEd.session.layout.objects.find((o) => o.name === 'Jugador').id);
  await page.evaluate((id) => window.vEd.session.select([id]), player);
  await page.getByRole('button', { name: '🎞️ Editor de sprite' }).click();
  await page.locator('#sprite-editor canvas.sprite-canvas').waitFor();
  assert.deepEqual(await page.evaluate(() => window.vEd.session.tabs.current), { kind: 'sprite', id: player });
  assert.equal(await page.locator('.tab.active .tab-name').textContent(), 'Jugador');
  await page.waitForFunction(() => window.vEd.screen.sprite.canvas.zoom > 0);
  const undoBefore = await page.evaluate(() => window.vEd.session.history.undoCount);

  // A red line with the pencil, from (2, 2) to (10, 2).
  await page.locator('#sprite-colour').fill('#ff0000');
  const a = await spritePoint(page, 2, 2), b = await spritePoint(page, 10, 2);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 5 });
  await page.mouse.up();
  // The rest of the transparent canvas filled with blue.
  await page.getByRole('button', { name: 'Relleno', exact: true }).click();
  await page.getByRole('button', { name: 'Color #29adff' }).click();
  const c = await spritePoint(page, 20, 20);
  await page.mouse.click(c.x, c.y);

  const points = [[2, 2], [6, 2], [10, 2], [20, 20], [0, 31]];
  const red = [255, 0, 0, 255], blue = [41, 173, 255, 255];
  let frames = await stored(page, 'Jugador', points);
  assert.equal(frames.length, 1);
  assert.deepEqual(frames[0].px, [red, red, red, blue, blue]);
  assert.deepEqual([frames[0].w, frames[0].h, frames[0].cels], [32, 32, 1]);
  assert.equal(await page.evaluate(() => window.vEd.session.history.undoCount) - undoBefore, 2, 'each stroke is one undo step');

  // A new frame, then Ctrl+Z takes it back and leaves the drawing.
  await page.getByRole('button', { name: 'Nuevo cuadro vacío después del actual' }).click();
  assert.equal((await stored(page, 'Jugador', [])).length, 2);
  assert.equal(await page.locator('.sprite-frame').count(), 2);
  await keepShot('sprite-editor-two-frames.png', page);
  await page.keyboard.press('Control+z');
  frames = await stored(page, 'Jugador', points);
  assert.equal(frames.length, 1);
  assert.deepEqual(frames[0].px, [red, red, red, blue, blue]);
  await page.waitForFunction(() => document.querySelectorAll('.sprite-frame').length === 1);

  // Tool keys act while the tab is shown.
  await page.keyboard.press('e');
  assert.equal(await page.getByRole('button', { name: 'Borrador', exact: true }).getAttribute('aria-pressed'), 'true');

  // A second layer: the eraser on it leaves the blue below; the pencil on it shows in the picture.
  await page.getByRole('button', { name: 'Nueva capa' }).click();
  await page.keyboard.press('b');
  await page.getByRole('button', { name: 'Color #ffec27' }).click();
  const y = await spritePoint(page, 20, 20);
  await page.mouse.click(y.x, y.y);
  frames = await stored(page, 'Jugador', points);
  assert.equal(frames[0].cels, 2);
  assert.deepEqual(frames[0].px, [red, red, red, [255, 236, 39, 255], blue]);
  await page.getByRole('button', { name: 'Ocultar capa' }).first().click();
  frames = await stored(page, 'Jugador', points);
  assert.deepEqual(frames[0].px[3], blue, 'a hidden layer is left out of the picture');

  // The local save holds the drawing.
  const d = frames[0].d;
  await page.waitForFunction((d) => (localStorage.getItem('vyn:projects') ?? '').includes(d.slice(-60)), d, { timeout: 5000 });
  await keepShot('sprite-editor.png', page);

  // A larger canvas keeps the drawing centred; an imported picture is scaled into it.
  await page.getByRole('button', { name: 'Mostrar capa' }).click();
  await page.getByRole('button', { name: 'Tamaño del lienzo' }).click();
  const sizeDialog = page.getByRole('dialog', { name: 'Tamaño del lienzo' });
  await sizeDialog.getByLabel('Ancho (px)').fill('48');
  await sizeDialog.getByLabel('Alto (px)').fill('40');
  await sizeDialog.getByRole('button', { name: 'Aceptar' }).click();
  await page.waitForFunction(() => window.vEd.screen.sprite.model()?.w === 48);
  frames = await stored(page, 'Jugador', [[10, 6], [28, 24], [2, 20]]);
  assert.deepEqual([frames[0].w, frames[0].h], [48, 40]);
  assert.deepEqual(frames[0].px, [red, [255, 236, 39, 255], [0, 0, 0, 0]]);
  const green = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = c.height = 64;
    const g = c.getContext('2d');
    g.fillStyle = '#00ff00';
    g.fillRect(0, 0, 64, 64);
    return c.toDataURL('image/png').split(',')[1];
  });
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Importar una imagen en la capa del cuadro actual' }).click();
  await (await chooser).setFiles({ name: 'verde.png', mimeType: 'image/png', buffer: Buffer.from(green, 'base64') });
  await page.waitForFunction(() => {
    const o = window.vEd.session.layout.objects.find((x) => x.name === 'Jugador');
    return o.anims[0].frames[0].cels && window.vEd.session.history.undoCount > 0 && window.vEd.screen.sprite.model().flatFrame().data[(20 * 48 + 24) * 4 + 1] === 255;
  });
  frames = await stored(page, 'Jugador', [[24, 20], [2, 20], [45, 20]]);
  assert.deepEqual(frames[0].px, [[0, 255, 0, 255], [0, 0, 0, 0], [0, 0, 0, 0]]);
  await keepShot('sprite-editor-resized.png', page);

  // Closing the tab; the layout canvas draws the sprite with its new picture.
  await page.locator('.tab.active button[title="Cerrar pestaña"]').click();
  assert.equal(await page.evaluate(() => window.vEd.session.tabs.list.some((t) => t.kind === 'sprite')), false);
  await page.locator('.tab .tab-name', { hasText: /^Layout 1$/ }).click();
  const centre = await page.evaluate((id) => {
    const o = window.vEd.session.layout.objects.find((x) => x.id === id);
    const c = window.vEd.screen.canvas;
    const cam = c.cam();
    const r = c.canvas.getBoundingClientRect();
    return { x: (o.x - cam.x) * cam.z + r.width / 2, y: (o.y - cam.y) * cam.z + r.height / 2 };
  }, player);
  await page.waitForFunction(({ x, y }) => {
    const cv = window.vEd.screen.canvas.canvas;
    const k = cv.width / cv.getBoundingClientRect().width;
    const [r, g, b] = cv.getContext('2d').getImageData(Math.round(x * k), Math.round(y * k), 1, 1).data;
    return r < 12 && g > 243 && b < 12;
  }, centre, { timeout: 5000 });
  await keepShot('sprite-editor-layout.png', page);
  assert.deepEqual(errors, []);
  await page.close();
});

// Tilemaps in Chromium. In the editor, painted with the mouse: brush, rectangle, flood fill, eraser
// and the right button, each stroke undone with ↶; tiles picked and solids toggled in the palette;
// clicks on empty cells of an unselected map do not select it. In a game: a Plataforma character
// stands on the tiles, which are on screen, and a tileset image that cannot be decoded shows the
// green placeholder with one warning. One browser for the file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { keepShot, launchBrowser, pagesDir } from './support/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// Screen point of a layout point, through the canvas' camera.
const at = (page, x, y) => page.evaluate(([x, y]) => {
  const c = window.vEd.screen.canvas;
  const cam = c.cam();
  const r = c.canvas.getBoundingClientRect();
  return { x: r.left + (x - cam.x) * cam.z + r.width / 2, y: r.top + (y - cam.y) * cam.z + r.height / 2 };
}, [x, y]);
// The centre of a 32 px cell of the map (its top-left corner is at the layout origin).
const cell = (page, col, row) => at(page, col * 32 + 16, row * 32 + 16);

const grid = (page) => page.evaluate(() => {
  const o = window.vEd.session.layout.objects.find((x) => x.type === 'tilemap');
  return { cols: o.tm.cols, rows: o.tm.rows, d: [...o.tm.d], sol: [...o.tm.sol], x: o.x, y: o.y, w: o.w, h: o.h };
});
const tileAt = (g, col, row) => g.d[row * g.cols + col];
const count = (g, tile) => g.d.filter((t) => t === tile).length;

async function stroke(page, from, to, button = 'left') {
  const a = await cell(page, ...from);
  const b = await cell(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down({ button });
  await page.mouse.move(b.x, b.y, { steps: 8 });
  await page.mouse.up({ button });
}

const undo = (page) => page.getByRole('button', { name: '↶' }).click();
const tool = (page, name) => page.getByRole('group', { name: 'Herramientas de tiles' }).getByRole('button', { name, exact: true }).click();

// Clicks the palette on tile n of the 8-wide example tileset.
async function pickTile(page, n) {
  const p = page.getByRole('img', { name: 'Paleta de tiles' }).or(page.locator('canvas.tile-palette'));
  const box = await p.boundingBox();
  const k = box.width / 8;
  await page.mouse.click(box.x + (n % 8) * k + k / 2, box.y + Math.floor(n / 8) * k + k / 2);
}

test('a tilemap painted with each tool, every stroke one undo step', async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(path.join(pagesDir(), 'Voran_Engine.html')).href);
  await page.getByRole('button', { name: '＋ Proyecto vacío' }).click();
  await page.locator('[data-view="objetos"] button[title^="Añadir"]').click();
  await page.getByRole('dialog', { name: 'Nuevo objeto: elige un tipo' }).getByRole('button', { name: /Tilemap/ }).click();

  // A new map covers the layout from its origin, with a floor of grass over earth.
  const fresh = await grid(page);
  assert.deepEqual([fresh.cols, fresh.rows, fresh.x - fresh.w / 2, fresh.y - fresh.h / 2], [60, 34, 0, 0]);
  assert.deepEqual([count(fresh, 0), count(fresh, 1), count(fresh, -1)], [60, 60, 60 * 32]);
  assert.deepEqual(fresh.sol, [0, 1, 2, 3, 4, 5, 6, 7]);
  await page.evaluate(() => {
    window.vEd.session.layout.cam = { x: 960, y: 544, z: 0.35 };
    window.vEd.screen.canvas.redraw();
  });

  // Brush with tile 3 along row 2.
  await keepShot('tilemap-new.png', page);
  await pickTile(page, 3);
  await stroke(page, [2, 2], [8, 2]);
  let g = await grid(page);
  assert.deepEqual([2, 3, 4, 5, 6, 7, 8].map((c) => tileAt(g, c, 2)), [3, 3, 3, 3, 3, 3, 3]);
  assert.equal(count(g, 3), 7);
  await keepShot('tilemap-brush.png', page);
  await undo(page);
  assert.equal(count(await grid(page), 3), 0);

  // Rectangle: filled on release.
  await tool(page, 'Rectángulo');
  await pickTile(page, 9);
  await stroke(page, [2, 5], [5, 7]);
  g = await grid(page);
  assert.equal(count(g, 9), 12);
  assert.equal(tileAt(g, 5, 7), 9);

  // Flood fill of the empty region above the floor: everything empty but the rectangle's cells.
  await tool(page, 'Rellenar');
  await pickTile(page, 13);
  const p = await cell(page, 20, 20);
  await page.mouse.click(p.x, p.y);
  g = await grid(page);
  assert.deepEqual([count(g, 13), count(g, 9), count(g, -1)], [60 * 32 - 12, 12, 0]);
  await undo(page);
  g = await grid(page);
  assert.deepEqual([count(g, 13), count(g, 9)], [0, 12]);

  // Eraser over part of the rectangle, then the right button with the brush over the rest.
  await tool(page, 'Borrar');
  await stroke(page, [2, 5], [5, 5]);
  assert.equal(count(await grid(page), 9), 8);
  await tool(page, 'Pincel');
  await stroke(page, [2, 6], [5, 6], 'right');
  assert.equal(count(await grid(page), 9), 4);
  await undo(page);
  await undo(page);
  assert.equal(count(await grid(page), 9), 12);

  // "🧱 Editar sólidos": the palette toggles tile 9's solid mark; one undo step.
  await page.getByRole('button', { name: '🧱 Editar sólidos' }).click();
  await pickTile(page, 9);
  assert.deepEqual((await grid(page)).sol, [0, 1, 2, 3, 4, 5, 6, 7, 9]);
  await undo(page);
  assert.deepEqual((await grid(page)).sol, [0, 1, 2, 3, 4, 5, 6, 7]);
  await keepShot('tilemap-painted.png', page);

  // Unselected, the map is picked only where it has a tile.
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.vEd.session.select([]));
  const empty = await cell(page, 30, 15);
  await page.mouse.click(empty.x, empty.y);
  assert.deepEqual(await page.evaluate(() => window.vEd.session.selection.ids()), []);
  const floor = await cell(page, 30, 33);
  await page.mouse.click(floor.x, floor.y);
  assert.equal((await page.evaluate(() => window.vEd.session.selection.ids())).length, 1);
  assert.deepEqual(errors, []);
});

// A 60 × 34 map of the example tileset (floor of grass over earth in rows 32–33, feet at y 1024),
// and a second map whose tileset image is broken.
function level() {
  const d = new Array(60 * 34).fill(-1);
  for (let c = 0; c < 60; c++) {
    d[32 * 60 + c] = 0;
    d[33 * 60 + c] = 1;
  }
  const tm = { cols: 60, rows: 34, tw: 32, th: 32, d, sol: [0, 1, 2, 3, 4, 5, 6, 7] };
  return {
    name: 'Tiles',
    layouts: [{
      id: 1, name: 'Nivel', w: 1920, h: 1080, bg: '#1b2030', sheet: 2, active: 10,
      layers: [{ id: 10, name: 'Layer 0', vis: true }],
      objects: [
        { id: 3, name: 'Jugador', type: 'sprite', layer: 10, x: 300, y: 700, w: 48, h: 64, color: '#ffcc33', bhv: [{ id: 1, t: 'platform', on: true, p: {} }] },
        { id: 5, name: 'Mapa', type: 'tilemap', layer: 10, x: 960, y: 544, w: 1920, h: 1088, color: '#6aa84f', tm },
        { id: 6, name: 'Roto', type: 'tilemap', layer: 10, x: 1600, y: 160, w: 256, h: 128, color: '#6aa84f', tsImg: 'data:image/png;base64,bm90IGFuIGltYWdl', tm: { cols: 8, rows: 4, d: new Array(32).fill(2), sol: [] } },
      ],
    }],
    sheets: [{ id: 2, name: 'Eventos', events: [] }],
    vars: [],
    seed: 3,
  };
}

test('a game stands a character on tiles, draws them, and survives a broken tileset image', async () => {
  const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(path.join(pagesDir(), 'Voran_Engine.html')).href);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: '📂 Explorar archivos…' }).click();
  await (await chooser).setFiles({ name: 'tiles.vrn', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(level())) });
  await page.getByRole('button', { name: '▶ Jugar', exact: true }).click();
  await page.waitForFunction(() => window.vRun?.instances.find((i) => i.name === 'Jugador')?.bhv[0]._floor === true);
  const feet = await page.evaluate(() => {
    const j = window.vRun.instances.find((i) => i.name === 'Jugador');
    return j.y + j.h / 2;
  });
  assert.equal(feet, 1024);
  await page.waitForFunction(() => window.vRun.game.warnings.some((w) => w.includes('tileset')));
  await page.waitForFunction((t) => window.vRun.clock.tick > t + 10, await page.evaluate(() => window.vRun.clock.tick));
  await keepShot('tilemap-game.png', page);
  // Layout points on screen (view scale 0.5): the grass top of the floor, earth below, the empty
  // sky above, and the broken map's placeholder (translucent green over the background).
  const colours = await page.evaluate(() => {
    const c = document.getElementById('game-canvas');
    const k = c.width / 1920;
    const px = (lx, ly) => Array.from(c.getContext('2d').getImageData(Math.round(lx * k), Math.round(ly * k), 1, 1).data.slice(0, 3));
    return { grass: px(900, 1027), earth: px(900, 1070), sky: px(900, 500), broken: px(1600, 160) };
  });
  const greenish = ([r, g, b]) => g > r && g > b;
  assert.ok(greenish(colours.grass), `grass on top of the floor: ${colours.grass}`);
  assert.ok(colours.earth[0] > colours.earth[2] + 40, `earth is brown: ${colours.earth}`);
  assert.deepEqual(colours.sky, [0x1b, 0x20, 0x30]);
  assert.ok(greenish(colours.broken) && colours.broken[1] > 0x20 + 10, `green placeholder: ${colours.broken}`);
  const warnings = await page.evaluate(() => window.vRun.game.warnings.filter((w) => w.includes('tileset')));
  assert.deepEqual(warnings, ['⚠ No se pudo cargar la imagen del tileset de «Roto»: se muestra un rectángulo verde en su lugar.']);
  assert.deepEqual(errors, []);
});

// A dark layout lit by one light in Chromium: the lit area is brighter than the darkness, the
// region behind a shadow caster is darker than the lit region at the same distance, a self-lit
// object keeps its colour and a fixed HUD layer on top is not darkened. The inspector's lighting
// boxes edit the layout's darkness and an object's light. One browser for the file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, pagesDir } from './support/browser.mjs';

const object = (id, name, x, y, w, h, color, bhv = [], extra = {}) => ({ id, name, type: 'sprite', layer: 10, x, y, w, h, color, bhv, ...extra });

const level = {
  name: 'Luces',
  layouts: [{
    id: 1, name: 'Cueva', w: 1920, h: 1080, bg: '#c0c0c0', sheet: 2, active: 10,
    layers: [{ id: 10, name: 'Juego', vis: true }, { id: 11, name: 'HUD', vis: true, px: 0, py: 0 }],
    light: { on: 1, amb: '#000000', lvl: 90, res: 100, max: 48, above: 0, sh: 1 },
    objects: [
      object(3, 'Farol', 500, 540, 20, 20, '#ffffff', [{ id: 30, t: 'light', on: true, p: { radius: 500, color: '#ffffff', soft: 0, mode: 0, shadow: 1 } }]),
      object(4, 'Muro', 700, 540, 40, 200, '#c0c0c0', [{ id: 40, t: 'shadowc', on: true, p: {} }]),
      object(5, 'Brillo', 1600, 200, 80, 80, '#ff0000', [{ id: 50, t: 'bright', on: true, p: { lvl: 100 } }]),
      object(6, 'Marcador', 1700, 1000, 100, 60, '#00ff00', [], { layer: 11 }),
    ],
  }],
  sheets: [{ id: 2, name: 'Eventos', events: [] }],
  vars: [],
  seed: 3,
};

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const shots = process.env.VORAN_E2E_SHOTS; // set to a folder to keep the screenshots for a look
const keep = async (name, png) => {
  if (!shots) return;
  await mkdir(shots, { recursive: true });
  await writeFile(path.join(shots, name), png);
};

async function openLevel(viewport) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(path.join(pagesDir(), 'Voran_Engine.html')).href);
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: '📂 Explorar archivos…' }).click();
  await (await chooser).setFiles({ name: 'luces.vrn', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(level)) });
  return { page, errors };
}

test('a darkened layout with a light, a shadow caster, a self-lit object and a bright HUD', async () => {
  const { page, errors } = await openLevel({ width: 960, height: 540 });
  try {
    await page.getByRole('button', { name: '▶ Jugar', exact: true }).click();
    await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
    await keep('lighting.png', await page.screenshot());
    const px = await page.evaluate(() => {
      const c = document.getElementById('game-canvas');
      const k = c.width / 1920;
      const at = (lx, ly) => Array.from(c.getContext('2d').getImageData(Math.round(lx * k), Math.round(ly * k), 1, 1).data.slice(0, 3));
      // Lit and shadowed points 300 px from the light; the darkness far from it.
      return { lit: at(500, 840), shadow: at(800, 540), dark: at(1500, 900), bright: at(1600, 200), hud: at(1700, 1000) };
    });
    const sum = (c) => c[0] + c[1] + c[2];
    assert.ok(sum(px.lit) > sum(px.dark) + 150, `lit ${px.lit} brighter than dark ${px.dark}`);
    assert.ok(sum(px.shadow) < sum(px.lit) - 150, `shadow ${px.shadow} darker than lit ${px.lit}`);
    assert.ok(sum(px.dark) < 3 * 40, `the darkness is dark (${px.dark})`);
    assert.deepEqual(px.bright, [255, 0, 0]);
    assert.deepEqual(px.hud, [0, 255, 0]);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('the inspector edits the layout darkness and an object\'s light, each change one undo step', async () => {
  const { page, errors } = await openLevel({ width: 1280, height: 800 });
  try {
    const inspector = page.locator('#inspector');
    const light = () => page.evaluate(() => window.vEd.session.layout.light);
    await inspector.getByLabel('Oscuridad (0-100)').fill('35');
    await inspector.getByLabel('Oscuridad (0-100)').press('Enter');
    await inspector.getByLabel('Se aplica a').selectOption({ label: 'Hasta «Juego»' });
    assert.deepEqual(await light(), { on: 1, amb: '#000000', lvl: 35, res: 100, max: 48, above: 10, sh: 1 });

    await page.evaluate(() => window.vEd.session.select([3]));
    await inspector.getByLabel('Radio (px)').fill('-40');
    await inspector.getByLabel('Radio (px)').press('Enter');
    await inspector.getByLabel('✨ Brillo propio (no se oscurece)').check();
    await keep('lighting-inspector.png', await page.screenshot());
    const farol = () => page.evaluate(() => window.vEd.session.layout.objects.find((o) => o.id === 3).bhv.map((b) => [b.t, b.p.radius ?? b.p.lvl]));
    assert.deepEqual(await farol(), [['light', 1], ['bright', 100]]);
    await page.evaluate(() => window.vEd.session.undo());
    assert.deepEqual(await farol(), [['light', 1]]);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

// A platform level played with the keyboard in Chromium: "Jugador" (Plataforma) runs right, jumps
// and lands on a raised solid platform; checked by its state and by the pixels under its feet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, pagesDir } from './support/browser.mjs';

const object = (id, name, type, x, y, w, h, color, t, extra = {}) => ({
  id, name, type, layer: 10, x, y, w, h, color, bhv: [{ id: 1, t, on: true, p: {} }], ...extra,
});

// Floor top at y 920; the green platform's top at y 820 (x 720…1080).
const level = {
  name: 'Plataformas',
  layouts: [{
    id: 1, name: 'Nivel', w: 1920, h: 1080, bg: '#1b2030', sheet: 2, active: 10,
    layers: [{ id: 10, name: 'Layer 0', vis: true }],
    objects: [
      object(3, 'Jugador', 'sprite', 300, 700, 48, 64, '#ffcc33', 'platform'),
      object(4, 'Suelo', 'tiled', 960, 1000, 1920, 160, '#3a3f55', 'solid', { color2: '#2a2d3a', tile: 40 }),
      object(5, 'Plataforma', 'sprite', 900, 840, 360, 40, '#47c27a', 'solid'),
    ],
  }],
  sheets: [{ id: 2, name: 'Eventos', events: [] }],
  vars: [],
  seed: 3,
};

const hero = (page) =>
  page.evaluate(() => {
    const j = window.vRun?.instances.find((i) => i.name === 'Jugador');
    return j ? { x: j.x, feet: j.y + j.h / 2, floor: !!j.bhv[0]._floor, tick: window.vRun.clock.tick } : null;
  });

test('a Plataforma character jumps onto a platform with the keyboard and stands on it', async () => {
  const browser = await launchBrowser();
  const shots = process.env.VORAN_E2E_SHOTS; // set to a folder to keep the screenshot for a look
  try {
    const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(pathToFileURL(path.join(pagesDir(), 'Voran_Engine.html')).href);
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: '📂 Explorar archivos…' }).click();
    await (await chooser).setFiles({ name: 'plataformas.vrn', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(level)) });
    await page.getByRole('button', { name: '▶ Jugar', exact: true }).click();
    // It falls onto the floor first.
    await page.waitForFunction(() => window.vRun?.instances.find((i) => i.name === 'Jugador')?.bhv[0]._floor === true);
    assert.equal((await hero(page)).feet, 920);

    await page.keyboard.down('ArrowRight');
    await page.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').x > 560);
    await page.keyboard.down('Space');
    await page.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').bhv[0]._floor === false);
    await page.keyboard.up('Space');
    await page.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').x > 780);
    await page.keyboard.up('ArrowRight');
    await page.waitForFunction(() => {
      const j = window.vRun.instances.find((i) => i.name === 'Jugador');
      return j.bhv[0]._floor === true && j.bhv[0]._vy === 0;
    });
    const landed = await hero(page);
    assert.equal(landed.feet, 820, `standing on the platform (feet at ${landed.feet})`);
    assert.ok(landed.x > 720 && landed.x < 1080, `over the platform (x = ${landed.x})`);
    // Still there a few frames later.
    await page.waitForFunction((t) => window.vRun.clock.tick > t + 10, landed.tick);
    assert.deepEqual({ ...(await hero(page)), tick: 0 }, { ...landed, tick: 0 });

    // On screen: the yellow character right above the green platform (view scale 0.5 at 960 × 540).
    const png = await page.screenshot();
    if (shots) {
      await mkdir(shots, { recursive: true });
      await writeFile(path.join(shots, 'behaviours-landed.png'), png);
    }
    const colours = await page.evaluate(({ x }) => {
      const c = document.getElementById('game-canvas');
      const k = c.width / 1920;
      const px = (lx, ly) => Array.from(c.getContext('2d').getImageData(Math.round(lx * k), Math.round(ly * k), 1, 1).data.slice(0, 3));
      return { feet: px(x, 810), platform: px(x, 830) };
    }, landed);
    assert.deepEqual(colours, { feet: [255, 204, 51], platform: [71, 194, 122] });
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

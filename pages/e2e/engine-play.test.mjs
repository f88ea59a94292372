// The Engine page plays the starter project from the editor in Chromium: the arrow keys move "Jugador" and the
// score text changes when it reaches "Meta".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, pagesDir } from './support/browser.mjs';

const state = (page) =>
  page.evaluate(() => {
    const rs = window.vRun;
    if (!rs) return null;
    const find = (name) => rs.instances.find((i) => i.name === name && !i.dead);
    const j = find('Jugador');
    return {
      jugador: j ? { x: j.x, y: j.y } : null,
      meta: !!find('Meta'),
      score: rs.globals.get('score'),
      marcador: find('Marcador')?.text ?? null,
      tick: rs.clock.tick,
    };
  });

test('the starter project moves "Jugador" with the arrow keys and scores on reaching "Meta"', async () => {
  const browser = await launchBrowser();
  // Set VORAN_E2E_SHOTS to a folder to keep the screenshots for a look.
  const shots = process.env.VORAN_E2E_SHOTS;
  const keep = async (name, png) => {
    if (!shots) return;
    await mkdir(shots, { recursive: true });
    await writeFile(path.join(shots, name), png);
  };
  const scoreArea = { x: 230, y: 20, width: 500, height: 55 }; // the "Marcador" text at the top
  try {
    const page = await browser.newPage({ viewport: { width: 960, height: 540 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(pathToFileURL(path.join(pagesDir(), 'Voran_Engine.html')).href);
    await keep('home.png', await page.screenshot());
    await page.getByRole('button', { name: 'Plantillas y ejemplos' }).click();
    await page.getByRole('button', { name: /Juego inicial/ }).click();
    await page.getByRole('button', { name: '▶ Jugar', exact: true }).click();
    await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);
    const start = await state(page);
    assert.deepEqual(start.jugador, { x: 300, y: 540 });
    assert.equal(start.score, 0);
    await keep('start.png', await page.screenshot());
    const scoreBefore = await page.screenshot({ clip: scoreArea });

    await page.keyboard.down('ArrowDown');
    await page.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').y > 600);
    await page.keyboard.up('ArrowDown');
    await page.keyboard.down('ArrowUp');
    await page.waitForFunction(() => window.vRun.instances.find((i) => i.name === 'Jugador').y <= 560);
    await page.keyboard.up('ArrowUp');
    const afterVertical = await state(page);
    assert.equal(afterVertical.jugador.x, 300, 'vertical keys do not move sideways');

    await page.keyboard.down('ArrowRight');
    await page.waitForFunction(() => window.vRun.globals.get('score') >= 1, null, { timeout: 15000 });
    await page.keyboard.up('ArrowRight');
    const end = await state(page);
    assert.ok(end.jugador.x > 1300, `Jugador reached Meta (x = ${end.jugador.x})`);
    assert.equal(end.meta, false, 'Meta was destroyed');
    assert.equal(end.score, 1);
    assert.equal(end.marcador, '¡Ganaste! Puntos: {score}');
    // Give the HUD and the text a few frames, then compare the score area with the start.
    await page.waitForFunction((t) => window.vRun.clock.tick > t + 20, end.tick);
    await keep('end.png', await page.screenshot());
    const scoreAfter = await page.screenshot({ clip: scoreArea });
    assert.notDeepEqual(scoreAfter, scoreBefore, 'the score text looks different after scoring');
    const hudText = await page.locator('#hud').textContent();
    assert.match(hudText, /¡Llegaste a la Meta!/);
    const textOnCanvas = await page.evaluate(() => {
      // The score text is drawn with its placeholders filled in.
      const c = document.getElementById('game-canvas');
      const ctx = c.getContext('2d');
      const d = ctx.getImageData(0, 0, c.width, Math.round(c.height * 0.2)).data;
      let bright = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] > 200 && d[i + 2] > 200) bright++;
      return bright;
    });
    assert.ok(textOnCanvas > 200, 'the score text is drawn at the top of the view');
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

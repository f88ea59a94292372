// Direct connections without a relay: the Engine and a phone exchange "VWC1." codes and run the
// live session over a WebRTC data channel; the Engine streams its running game to the phone
// (Stream Play); and the "Conexión entre equipos" dialog saves a TURN entry and tests the local
// network. WebRTC on loopback needs no STUN. One browser for the file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { keepShot, launchBrowser } from './support/browser.mjs';
import { PHONE, servePages } from './support/live-pages.mjs';

let browser;
let server;
let base;
// Nothing listens here: everything the session carries must go over the direct channel.
const NO_RELAY = 'ws://127.0.0.1:9';

before(async () => {
  server = await servePages();
  base = server.base;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function open(t, url, options) {
  const context = await browser.newContext(options);
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  return { page, errors };
}

test('an Engine and a phone connect by codes, the phone is validated and watches Stream Play', async (t) => {
  const engine = await open(t, `${base}/engine`, { viewport: { width: 1280, height: 800 } });
  await engine.page.getByRole('button', { name: 'Plantillas y ejemplos' }).click();
  await engine.page.getByRole('button', { name: /Juego inicial/ }).click();
  await engine.page.locator('#btn-workspace').click();
  await engine.page.locator('#ws-relay').fill(NO_RELAY);
  await engine.page.locator('#ws-start').click();
  const key = (await engine.page.locator('#ws-key').textContent()).trim();
  assert.match(key, /^\d{6}$/);

  const phone = await open(t, `${base}/mobile`, PHONE);
  await phone.page.waitForSelector('.vm-home');
  await phone.page.getByRole('button', { name: /Sync con el Host/ }).click();
  await phone.page.locator('#sync-name').fill('Ana');
  await phone.page.locator('#sync-name').dispatchEvent('change');
  await phone.page.locator('#sync-key').fill(key);
  await phone.page.locator('#sync-direct summary').click();
  await phone.page.locator('#sync-direct-make').click();
  await phone.page.waitForFunction(() => document.getElementById('sync-mycode')?.value.startsWith('VWC1.'), null, { timeout: 15_000 });
  const offer = await phone.page.locator('#sync-mycode').inputValue();

  await engine.page.locator('#ws-direct summary').click();
  await engine.page.locator('#ws-offer').fill(`Mi código: ${offer}`);
  await engine.page.locator('#ws-answer-make').click();
  await engine.page.waitForFunction(() => document.getElementById('ws-answer')?.value.startsWith('VWC1.'), null, { timeout: 15_000 });
  const answer = await engine.page.locator('#ws-answer').inputValue();
  await keepShot('engine-direct-answer.png', engine.page);

  // Pasting its own code back is refused; the Host's answer connects.
  await phone.page.locator('#sync-answer').fill(offer);
  await phone.page.locator('#sync-direct-connect').click();
  await phone.page.waitForFunction(() => document.getElementById('sync-direct-status')?.textContent === 'Ese es tu propio código. Pega la respuesta que te mandó el Host');
  await phone.page.locator('#sync-answer').fill(answer);
  await phone.page.locator('#sync-direct-connect').click();
  await phone.page.waitForFunction(() => document.getElementById('sync-status')?.textContent === 'Proyecto descargado. Esperando a que el Host valide tu acceso…', null, { timeout: 15_000 });
  await keepShot('phone-direct-waiting.png', phone.page);

  const guest = engine.page.locator('.ws-guest[data-name="Ana"]');
  await guest.waitFor();
  assert.match(await engine.page.evaluate(() => [...window.vHost.guests.values()][0].id), /^c[0-9a-z]{6}$/);
  await guest.getByRole('button', { name: 'Validar' }).click();
  await engine.page.locator('.ws-member').waitFor();
  await phone.page.waitForSelector('.vm-tabs');
  assert.equal(await phone.page.evaluate(() => window.vLive.phase), 'open');
  const projectName = await engine.page.evaluate(() => window.vEd.session.doc.name);
  assert.equal(await phone.page.evaluate(() => window.vMobile.doc.name), projectName);

  // Stream Play: the Engine plays the game in its window and offers it; the phone is invited.
  await engine.page.locator('#ws-stream-start').click();
  await engine.page.locator('#ws-stream-badge').waitFor();
  const ask = phone.page.locator('#vm-stream-ask');
  await ask.waitFor();
  assert.match(await ask.textContent(), /te invita al Stream Play\./);
  await keepShot('phone-stream-invite.png', phone.page);
  await ask.getByRole('button', { name: 'Unirme' }).click();
  await phone.page.waitForFunction(() => {
    const v = document.getElementById('vm-stream-video');
    return v && v.readyState >= 2 && v.videoWidth > 0;
  }, null, { timeout: 20_000 });
  await phone.page.waitForFunction(() => document.getElementById('vm-stream-status')?.hidden === true);
  await phone.page.waitForFunction(() => document.getElementById('vm-stream-count')?.textContent === '👁 1');
  // The game's sound travels with the picture.
  await phone.page.waitForFunction(() => document.getElementById('vm-stream-video').srcObject?.getAudioTracks().length === 1);
  assert.match(await engine.page.locator('#ws-stream-badge').textContent(), /👁 1/);
  // Frames keep coming while the game runs.
  const frames = () => phone.page.evaluate(() => document.getElementById('vm-stream-video').getVideoPlaybackQuality().totalVideoFrames);
  const first = await frames();
  await phone.page.waitForFunction((n) => document.getElementById('vm-stream-video').getVideoPlaybackQuality().totalVideoFrames > n + 5, first, { timeout: 10_000 });
  await keepShot('phone-stream-player.png', phone.page);
  await keepShot('engine-streaming.png', engine.page);

  // Stopping the game ends Stream Play for the viewer.
  await engine.page.locator('#btn-stop').click();
  await phone.page.waitForFunction(() => !document.getElementById('vm-stream-player'));
  await phone.page.waitForFunction(() => document.getElementById('vm-toast')?.textContent === 'El Host terminó el Stream Play');
  assert.equal(await engine.page.evaluate(() => window.vHost.stream.running), false);

  assert.deepEqual(engine.errors, []);
  assert.deepEqual(phone.errors, []);
});

test('the ICE dialog saves a TURN entry without showing its password and finds the local network', async (t) => {
  const phone = await open(t, `${base}/mobile`, PHONE);
  await phone.page.waitForSelector('.vm-home');
  await phone.page.getByRole('button', { name: 'Ajustes' }).click();
  await phone.page.getByRole('button', { name: 'Conexión entre equipos' }).click();
  const form = phone.page.locator('#ice-form');
  await form.waitFor();
  await phone.page.locator('#ice-turn-urls').fill('stun:wrong.example:3478');
  await phone.page.locator('#ice-save').click();
  assert.equal(await phone.page.locator('#ice-message').textContent(), 'Cada dirección TURN debe empezar con turn: o turns:');
  await phone.page.locator('#ice-turn-urls').fill('turn:127.0.0.1:3478\nturns:127.0.0.1:5349');
  await phone.page.locator('#ice-turn-user').fill('ana');
  await phone.page.locator('#ice-turn-pass').fill('s3creto-largo');
  await phone.page.locator('#ice-save').click();
  assert.equal(await phone.page.locator('#ice-message').textContent(), 'Configuración de conexión guardada');
  const saved = await phone.page.evaluate(() => JSON.parse(localStorage.getItem('vw:ice')));
  assert.equal(saved.length, 3);
  assert.deepEqual(saved[2], { urls: ['turn:127.0.0.1:3478', 'turns:127.0.0.1:5349'], username: 'ana', credential: 's3creto-largo' });
  assert.equal(await phone.page.locator('#ice-turn-pass').inputValue(), '');

  await phone.page.locator('#ice-test').click();
  await phone.page.locator('#ice-results li', { hasText: 'Red local ✓' }).waitFor({ timeout: 8_000 });
  await keepShot('phone-ice-dialog.png', phone.page);

  // Opened again, the dialog shows the entry but never the password.
  await phone.page.getByRole('dialog', { name: 'Conexión entre equipos' }).getByRole('button', { name: 'Cerrar' }).click();
  await phone.page.getByRole('button', { name: 'Conexión entre equipos' }).click();
  assert.equal(await phone.page.locator('#ice-turn-urls').inputValue(), 'turn:127.0.0.1:3478\nturns:127.0.0.1:5349');
  assert.equal(await phone.page.locator('#ice-turn-pass').inputValue(), '');
  assert.equal((await phone.page.content()).includes('s3creto-largo'), false);
  assert.deepEqual(phone.errors, []);
});

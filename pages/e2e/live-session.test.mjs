// A live session through a real voran-relay: the Engine hosts, VORAN Mobile on a phone joins with
// the key, downloads the project, is validated, draws a frame that reaches the Engine, and the
// Engine's change reaches the phone. One browser for the file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { buildDir, launchBrowser, pagesDir } from './support/browser.mjs';
import { startRelay } from './support/relay.mjs';

let browser;
let relay;
let server;
let base;
const shots = path.join(buildDir(), 'live-shots');

before(async () => {
  const pages = {
    '/engine': await readFile(path.join(pagesDir(), 'Voran_Engine.html')),
    '/mobile': await readFile(path.join(pagesDir(), 'Voran_Mobile.html')),
  };
  server = http.createServer((req, res) => {
    const body = pages[req.url];
    if (!body) return res.writeHead(404).end();
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${server.address().port}`;
  relay = await startRelay();
  browser = await launchBrowser();
  await mkdir(shots, { recursive: true });
});
after(async () => {
  await browser?.close();
  await relay?.stop();
  server?.close();
});

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

async function engineHosting(t) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}/engine`);
  await page.getByRole('button', { name: 'Plantillas y ejemplos' }).click();
  await page.getByRole('button', { name: /Juego inicial/ }).click();
  await page.locator('#btn-workspace').click();
  await page.locator('#ws-relay').fill(relay.url);
  await page.locator('#ws-start').click();
  await page.waitForFunction(() => /^Relay conectado · sala \d{6}$/.test(document.getElementById('ws-status')?.textContent ?? ''));
  const key = await page.locator('#ws-key').textContent();
  return { page, key, errors };
}

async function phoneJoining(t, key, name = 'Ana') {
  const context = await browser.newContext(PHONE);
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}/mobile`);
  await page.waitForSelector('.vm-home');
  await page.getByRole('button', { name: /Sync con el Host/ }).click();
  await page.locator('#sync-name').fill(name);
  await page.locator('#sync-name').dispatchEvent('change');
  await page.locator('#sync-relay').fill(relay.url);
  await page.locator('#sync-key').fill(`${key.slice(0, 3)} ${key.slice(3)}`);
  await page.getByRole('button', { name: 'Conectar' }).click();
  return { page, errors };
}

/** Touch strokes through the DevTools protocol, each event 20 ms after the previous one. */
async function fingers(page) {
  const cdp = await page.context().newCDPSession(page);
  let clock = Date.now() / 1000;
  const send = (type, points) => {
    clock += 0.02;
    return cdp.send('Input.dispatchTouchEvent', { type, timestamp: clock, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  };
  return {
    async stroke(points) {
      await send('touchStart', [points[0]]);
      for (const p of points.slice(1)) await send('touchMove', [p]);
      await send('touchEnd', []);
    },
  };
}

async function pixelAt(page, x, y) {
  return page.evaluate(([x, y]) => {
    const canvas = document.querySelector('.sp-canvas');
    const r = canvas.getBoundingClientRect();
    const m = window.vSprite();
    const zoom = Math.max(1, Math.floor(Math.min(r.width / m.w, r.height / m.h) * 0.85));
    return [r.left + r.width / 2 + (x + 0.5 - m.w / 2) * zoom, r.top + r.height / 2 + (y + 0.5 - m.h / 2) * zoom];
  }, [x, y]);
}

const engineFrame = (page, name) => page.evaluate((name) => {
  const o = window.vEd.session.doc.layouts.flatMap((l) => l.objects).find((x) => x.name === name && x.tp === undefined);
  return JSON.stringify(o.anims?.[0]?.frames ?? null);
}, name);

test('an Engine hosts, a phone joins with the key and edits travel both ways', async (t) => {
  const engine = await engineHosting(t);
  const phone = await phoneJoining(t, engine.key);
  await phone.page.waitForFunction(() => document.getElementById('sync-status')?.textContent === 'Proyecto descargado. Esperando a que el Host valide tu acceso…');
  await phone.page.screenshot({ path: path.join(shots, 'phone-waiting.png') });

  const guest = engine.page.locator('.ws-guest[data-name="Ana"]');
  await guest.waitFor();
  await engine.page.screenshot({ path: path.join(shots, 'engine-pending.png') });
  await guest.getByRole('button', { name: 'Validar' }).click();
  await engine.page.locator('.ws-member').waitFor();
  await phone.page.waitForSelector('.vm-tabs');
  assert.equal(await phone.page.evaluate(() => window.vLive.phase), 'open');
  assert.equal(await phone.page.evaluate(() => window.vMobile.doc.hostPid === window.vMobile.doc.pid), true);

  // The phone draws on the first sprite; the frame reaches the Engine.
  const sprite = await phone.page.locator('.vm-obj').first().getAttribute('data-name');
  const before = await engineFrame(engine.page, sprite);
  await phone.page.locator('.vm-obj-main').first().click();
  await phone.page.waitForSelector('.sp-canvas');
  await phone.page.waitForFunction(() => typeof window.vSprite === 'function' && window.vSprite());
  const touch = await fingers(phone.page);
  await touch.stroke([await pixelAt(phone.page, 1, 1), await pixelAt(phone.page, 6, 1), await pixelAt(phone.page, 10, 1)]);
  await engine.page.waitForFunction(([name, before]) => {
    const o = window.vEd.session.doc.layouts.flatMap((l) => l.objects).find((x) => x.name === name && x.tp === undefined);
    return JSON.stringify(o.anims?.[0]?.frames ?? null) !== before && /^data:image\/png/.test(o.anims[0].frames[0].d);
  }, [sprite, before], { timeout: 10_000 });
  await phone.page.getByRole('button', { name: 'Volver' }).click();
  await phone.page.waitForSelector('.vm-tabs');

  // The Engine renames that sprite; the phone's list follows.
  await engine.page.evaluate((name) => window.vEd.session.step((doc) => {
    for (const o of doc.layouts.flatMap((l) => l.objects)) if (o.name === name) o.name = 'Nave';
  }), sprite);
  await phone.page.locator('.vm-obj[data-name="Nave"]').waitFor({ timeout: 10_000 });
  await phone.page.screenshot({ path: path.join(shots, 'phone-live.png') });
  assert.deepEqual([...engine.errors, ...phone.errors], []);
});

test('a phone with a key nobody hosts gets the relay\'s reason', async (t) => {
  const phone = await phoneJoining(t, '999999', 'Bea');
  await phone.page.waitForFunction(() => document.getElementById('sync-status')?.classList.contains('vm-err'));
  assert.notEqual(await phone.page.locator('#sync-status').textContent(), '');
});

async function phoneInRoom(t, code, name) {
  const context = await browser.newContext(PHONE);
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}/mobile`);
  await page.waitForSelector('.vm-home');
  await page.getByRole('button', { name: /Sync con el Host/ }).click();
  await page.locator('#sync-relay').fill(relay.url);
  await page.locator('#room-name').fill(name);
  await page.locator('#room-code').fill(code);
  await page.getByRole('button', { name: 'Entrar a la sala' }).click();
  await page.waitForSelector('.vm-tabs');
  return { page, errors };
}

const phoneFrames = (page) => page.evaluate(() => {
  const o = window.vMobile.doc.layouts.flatMap((l) => l.objects).find((x) => x.name === 'Nave' && x.tp === undefined);
  return JSON.stringify(o.anims[0].frames);
});

test('two phones in a room made with voran-relay rooms create see each other\'s drawing', async (t) => {
  const file = path.join(relay.data, 'sala.vrn');
  await writeFile(file, JSON.stringify({
    name: 'Sala demo',
    layouts: [{ name: 'Nivel', objects: [{ id: 5, name: 'Nave', type: 'sprite', x: 40, y: 40, w: 32, h: 32, ptpl: true,
      anims: [{ id: 6, name: 'Idle', fps: 8, loop: true, cw: 16, ch: 16, frames: [] }] }] }],
  }));
  const room = await relay.rooms('create', '--name', 'Estudio', '--project', file);
  const ana = await phoneInRoom(t, room.code, 'Ana');
  const bea = await phoneInRoom(t, room.code, 'Bea');
  assert.equal(await ana.page.evaluate(() => window.vRoom.phase), 'open');
  const before = await phoneFrames(bea.page);
  await ana.page.locator('.vm-obj[data-name="Nave"] .vm-obj-main').click();
  await ana.page.waitForFunction(() => typeof window.vSprite === 'function' && window.vSprite());
  const touch = await fingers(ana.page);
  await touch.stroke([await pixelAt(ana.page, 2, 2), await pixelAt(ana.page, 8, 2)]);
  await bea.page.waitForFunction((before) => {
    const o = window.vMobile.doc.layouts.flatMap((l) => l.objects).find((x) => x.name === 'Nave' && x.tp === undefined);
    return JSON.stringify(o.anims[0].frames) !== before;
  }, before, { timeout: 10_000 });
  await bea.page.getByRole('tab', { name: 'Sync' }).click();
  await bea.page.screenshot({ path: path.join(shots, 'phone-room.png') });
  assert.deepEqual([...ana.errors, ...bea.errors], []);
});

// Pages for live-collaboration browser tests: the Engine and VORAN Mobile served from one loopback
// server, an Engine hosting on a relay, phones joining a Host or entering a room, touch strokes on
// the sprite editor and the notices a phone showed. Every context is closed when its test ends.
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { pagesDir } from './browser.mjs';
import { fingers, pixelAt } from './touch.mjs';

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

/** Serves the built Engine at /engine and Mobile at /mobile; `close()` stops it. */
export async function servePages() {
  const pages = {
    '/engine': await readFile(path.join(pagesDir(), 'Voran_Engine.html')),
    '/mobile': await readFile(path.join(pagesDir(), 'Voran_Mobile.html')),
  };
  const server = http.createServer((req, res) => {
    const body = pages[req.url];
    if (!body) return res.writeHead(404).end();
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(body);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { base: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// Every text the phone's notice line shows, in order: notices replace each other quickly, so
// the test reads this log instead of racing the single line.
function logNotices() {
  window.vNotices = [];
  new MutationObserver(() => {
    const text = document.getElementById('vm-toast')?.textContent;
    if (text && window.vNotices[window.vNotices.length - 1] !== text) window.vNotices.push(text);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

async function openPage(t, browser, options, url) {
  const context = await browser.newContext(options);
  t.after(() => context.close());
  await context.addInitScript(logNotices);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  return { page, errors };
}

/** An Engine page with the starter game, hosting on `relayUrl`; answers the page and the key. */
export async function engineHosting(t, browser, base, relayUrl) {
  const { page, errors } = await openPage(t, browser, { viewport: { width: 1280, height: 800 } }, `${base}/engine`);
  await page.getByRole('button', { name: 'Plantillas y ejemplos' }).click();
  await page.getByRole('button', { name: /Juego inicial/ }).click();
  await page.locator('#btn-workspace').click();
  await page.locator('#ws-relay').fill(relayUrl);
  await page.locator('#ws-start').click();
  await page.waitForFunction(() => /^Relay conectado · sala \d{6}$/.test(document.getElementById('ws-status')?.textContent ?? ''));
  const key = await page.locator('#ws-key').textContent();
  return { page, key, errors };
}

/** A phone on the Sync screen with its name and relay address filled in. */
export async function phoneOnSync(t, browser, base, relayUrl, name) {
  const phone = await openPage(t, browser, PHONE, `${base}/mobile`);
  await phone.page.waitForSelector('.vm-home');
  await phone.page.getByRole('button', { name: /Sync con el Host/ }).click();
  await phone.page.locator('#sync-name').fill(name);
  await phone.page.locator('#sync-name').dispatchEvent('change');
  await phone.page.locator('#sync-relay').fill(relayUrl);
  return phone;
}

/** A phone that asks to join the Host with `key` (typed with a space in the middle). */
export async function phoneJoining(t, browser, base, relayUrl, key, name = 'Ana') {
  const phone = await phoneOnSync(t, browser, base, relayUrl, name);
  await phone.page.locator('#sync-key').fill(`${key.slice(0, 3)} ${key.slice(3)}`);
  await phone.page.getByRole('button', { name: 'Conectar' }).click();
  return phone;
}

/** The Engine validates the waiting guest `name`; answers once the phone shows the project. */
export async function validate(engine, phone, name = 'Ana') {
  const guest = engine.page.locator(`.ws-guest[data-name="${name}"]`);
  await guest.getByRole('button', { name: 'Validar' }).click();
  await phone.page.waitForSelector('.vm-tabs');
}

/** A phone inside the room with `code`, its project open. */
export async function phoneInRoom(t, browser, base, relayUrl, code, name) {
  const phone = await phoneOnSync(t, browser, base, relayUrl, name);
  await phone.page.locator('#room-name').fill(name);
  await phone.page.locator('#room-code').fill(code);
  await phone.page.getByRole('button', { name: 'Entrar a la sala' }).click();
  await phone.page.waitForSelector('.vm-tabs');
  return phone;
}

/** Waits until the phone has shown `text` as a notice. */
export const noticeShown = (page, text, timeout = 10_000) =>
  page.waitForFunction((text) => window.vNotices.includes(text), text, { timeout });

/** Opens the sprite `name` in the phone's editor and draws a line across row `row`. */
export async function drawOn(page, name, row) {
  await page.locator(`.vm-obj[data-name="${name}"] .vm-obj-main`).click();
  await page.waitForFunction(() => typeof window.vSprite === 'function' && window.vSprite());
  const touch = await fingers(page);
  await touch.stroke([await pixelAt(page, 1, row), await pixelAt(page, 6, row), await pixelAt(page, 10, row)]);
}

/** The JSON of the first animation's frames of sprite `name` in the phone's open project. */
export const phoneFrames = (page, name) => page.evaluate((name) => {
  const o = window.vMobile.doc.layouts.flatMap((l) => l.objects).find((x) => x.name === name && x.tp === undefined);
  return JSON.stringify(o.anims?.[0]?.frames ?? null);
}, name);

/** The same in the Engine's project. */
export const engineFrames = (page, name) => page.evaluate((name) => {
  const o = window.vEd.session.doc.layouts.flatMap((l) => l.objects).find((x) => x.name === name && x.tp === undefined);
  return JSON.stringify(o.anims?.[0]?.frames ?? null);
}, name);

/** Waits until `frames(page, name)` differs from `before`. */
export async function framesChange(frames, page, name, before, timeout = 10_000) {
  const deadline = Date.now() + timeout;
  while ((await frames(page, name)) === before) {
    if (Date.now() > deadline) throw new Error(`the frames of ${name} never changed`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

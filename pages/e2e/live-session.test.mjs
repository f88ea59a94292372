// Live collaboration through a real voran-relay: an Engine hosts (also in one step from the start
// screen's VORAN Workspace) and VORAN Mobile on a phone joins with the key (validated, denied,
// refused an edit, cut off by a relay that restarts), and phones in a room made with
// `voran-relay rooms` (edits both ways, recovery after a restart, a view-only role, a deleted
// room). One browser for the file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { keepShot, launchBrowser } from './support/browser.mjs';
import { startRelay } from './support/relay.mjs';
import {
  drawOn, engineFrames, engineHosting, framesChange, noticeShown, phoneFrames, phoneInRoom, phoneJoining, servePages, validate,
} from './support/live-pages.mjs';

let browser;
let relay;
let pages;

before(async () => {
  pages = await servePages();
  relay = await startRelay();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await relay?.stop();
  pages?.close();
});

const host = (t, r = relay) => engineHosting(t, browser, pages.base, r.url);
const join = (t, key, name = 'Ana', r = relay) => phoneJoining(t, browser, pages.base, r.url, key, name);
const enter = (t, code, name, r = relay) => phoneInRoom(t, browser, pages.base, r.url, code, name);
const statusIs = (page, id, text) => page.waitForFunction(([id, text]) => document.getElementById(id)?.textContent === text, [id, text]);
const overlayTitle = (page, text, timeout = 10_000) =>
  page.waitForFunction((text) => document.querySelector('#vm-live-overlay h2')?.textContent === text, text, { timeout });

/** The Engine renames sprite `name` to `to` and the phone's list follows; the phone draws on it and the Engine gets the frame. */
async function editsTravelBothWays(engine, phone, name, to) {
  await engine.page.evaluate(([name, to]) => window.vEd.session.step((doc) => {
    for (const o of doc.layouts.flatMap((l) => l.objects)) if (o.name === name) o.name = to;
  }), [name, to]);
  await phone.page.locator(`.vm-obj[data-name="${to}"]`).waitFor({ timeout: 10_000 });
  const before = await engineFrames(engine.page, to);
  await drawOn(phone.page, to, 1);
  await framesChange(engineFrames, engine.page, to, before);
  assert.match(JSON.parse(await engineFrames(engine.page, to))[0].d, /^data:image\/png/);
  await phone.page.getByRole('button', { name: 'Volver' }).click();
  await phone.page.waitForSelector('.vm-tabs');
}

const firstSprite = (phone) => phone.page.locator('.vm-obj').first().getAttribute('data-name');

test('an Engine hosts, a phone joins with the key and edits travel both ways', async (t) => {
  const engine = await host(t);
  const phone = await join(t, engine.key);
  await statusIs(phone.page, 'sync-status', 'Proyecto descargado. Esperando a que el Host valide tu acceso…');
  await keepShot('phone-waiting.png', phone.page);
  await engine.page.locator('.ws-guest[data-name="Ana"]').waitFor();
  await keepShot('engine-pending.png', engine.page);
  await validate(engine, phone);
  await engine.page.locator('.ws-member').waitFor();
  assert.equal(await phone.page.evaluate(() => window.vLive.phase), 'open');
  assert.equal(await phone.page.evaluate(() => window.vMobile.doc.hostPid === window.vMobile.doc.pid), true);
  await editsTravelBothWays(engine, phone, await firstSprite(phone), 'Nave');
  await keepShot('phone-live.png', phone.page);
  assert.deepEqual([...engine.errors, ...phone.errors], []);
});

// An Engine page on its start screen, in a context of its own, collecting its page errors.
async function engineStartScreen(t) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${pages.base}/engine`);
  return { page, errors };
}

test('from the start screen, VORAN Workspace hosts a new empty project at once and a phone joins with its key', async (t) => {
  const { page, errors } = await engineStartScreen(t);
  const enterWorkspace = () => page.getByRole('button', { name: 'Entrar a Workspace →' }).click();

  // Escape closes the top dialog first, then the screen itself, like the other Engine dialogs.
  await enterWorkspace();
  await page.getByRole('button', { name: 'Conexión entre equipos' }).click();
  await page.locator('#ice-form').waitFor();
  await page.keyboard.press('Escape');
  await page.locator('#ice-form').waitFor({ state: 'detached' });
  assert.equal(await page.locator('#workspace-home').isVisible(), true);
  await page.keyboard.press('Escape');
  await page.locator('#start').waitFor();
  assert.equal(await page.locator('#workspace-home').isVisible(), false);

  // A relay address that cannot work is refused before any project opens.
  await enterWorkspace();
  await page.locator('#wsh-relay').fill('ws://');
  await page.locator('#wsh-host-empty').click();
  await statusIs(page, 'wsh-relay-message', 'Dirección de relay no válida');
  assert.equal(await page.locator('#editor').isVisible(), false);

  // An http address stands for the relay's ws:// one.
  await page.locator('#wsh-relay').fill(relay.url.replace('ws://', 'http://'));
  await page.locator('#wsh-name').fill('Equipo');
  await keepShot('workspace-home.png', page);
  await page.locator('#wsh-host-empty').click();
  await page.waitForFunction(() => /^Relay conectado · sala \d{6}$/.test(document.getElementById('ws-status')?.textContent ?? ''));
  const key = await page.locator('#ws-key').textContent();
  assert.match(key, /^\d{6}$/);
  assert.equal(await page.locator('#editor').isVisible(), true);
  assert.equal(await page.evaluate(() => window.vEd.session.doc.name), 'Equipo');
  assert.equal(await page.evaluate(() => localStorage.getItem('voran_relay_url')), relay.url);
  await keepShot('workspace-hosting.png', page);

  const phone = await join(t, key, 'Ana');
  await page.locator('.ws-guest[data-name="Ana"]').waitFor();
  assert.deepEqual([...errors, ...phone.errors], []);
});

test('VORAN Workspace hosts a project kept in this browser: the same project opens once, not a copy', async (t) => {
  const { page, errors } = await engineStartScreen(t);
  await page.locator('#new-name').fill('Guardado');
  await page.getByRole('button', { name: '＋ Proyecto vacío' }).click();
  const pid = await page.evaluate(() => window.vEd.session.doc.pid);
  await page.locator('#btn-back').click();
  await page.locator('#start').waitFor();
  await page.getByRole('button', { name: 'Entrar a Workspace →' }).click();
  await page.locator('#wsh-relay').fill(relay.url);
  await keepShot('workspace-recent.png', page);
  // An impatient double click: the panel the first click opened stays open and hosts once.
  await page.locator('#wsh-recent').getByRole('button', { name: 'Alojar', exact: true }).dblclick();
  await page.waitForFunction(() => /^Relay conectado · sala \d{6}$/.test(document.getElementById('ws-status')?.textContent ?? ''));
  assert.deepEqual(await page.evaluate(() => [window.vEd.session.doc.pid, window.vEd.session.doc.name]), [pid, 'Guardado']);
  const opened = () => page.evaluate(() => window.vEd.session.doc.journal.entries.filter((e) => e.text === 'abrió la sesión en línea como Host').length);
  assert.equal(await opened(), 1);
  assert.deepEqual(errors, []);
});

test('a phone with a key nobody hosts gets the relay\'s reason', async (t) => {
  const phone = await join(t, '999999', 'Bea');
  await phone.page.waitForFunction(() => document.getElementById('sync-status')?.classList.contains('vm-err'));
  assert.notEqual(await phone.page.locator('#sync-status').textContent(), '');
});

test('a guest the Engine turns away sees why, and the Engine no longer lists it', async (t) => {
  const engine = await host(t);
  const phone = await join(t, engine.key, 'Luis');
  const guest = engine.page.locator('.ws-guest[data-name="Luis"]');
  await guest.getByRole('button', { name: 'Rechazar' }).click();
  const denied = 'El Host rechazó la conexión: El Host rechazó tu acceso';
  await statusIs(phone.page, 'sync-status', denied);
  await guest.waitFor({ state: 'detached' });
  assert.equal(await engine.page.locator('.ws-member').count(), 0);
  // The Engine drops the channel 250 ms after its answer and the relay says goodbye: the reason stays.
  await new Promise((r) => setTimeout(r, 750));
  assert.equal(await phone.page.evaluate(() => window.vLive.phase), 'denied');
  assert.equal(await phone.page.locator('#sync-status').textContent(), denied);
  assert.equal(await phone.page.locator('#sync-status').getAttribute('class'), 'vm-err');
  // The live view redraws whenever the session changes: scroll by id rather than hold an element.
  await phone.page.evaluate(() => document.getElementById('sync-status').scrollIntoView({ block: 'center' }));
  await keepShot('phone-denied.png', phone.page);
  assert.deepEqual([...engine.errors, ...phone.errors], []);
});

test('a Designer may add a sprite but not rename it: the Engine refuses and the phone keeps the Host\'s name', async (t) => {
  const engine = await host(t);
  const phone = await join(t, engine.key);
  await validate(engine, phone);
  const enginesNames = () => engine.page.evaluate(() => window.vEd.session.doc.layouts.flatMap((l) => l.objects).map((o) => o.name));

  await phone.page.getByRole('button', { name: 'Nuevo sprite' }).click();
  await phone.page.locator('#new-name').fill('Cohete');
  await phone.page.getByRole('button', { name: 'Crear' }).click();
  await phone.page.waitForSelector('.sp-canvas');
  await phone.page.getByRole('button', { name: 'Volver' }).click();
  await engine.page.waitForFunction(() => window.vEd.session.doc.layouts.some((l) => l.objects.some((o) => o.name === 'Cohete')), null, { timeout: 10_000 });

  await phone.page.getByRole('button', { name: 'Opciones de Cohete' }).click();
  await phone.page.getByRole('button', { name: 'Cambiar nombre', exact: true }).click();
  await phone.page.locator('.vm-sheet input').fill('Misil');
  await phone.page.getByRole('button', { name: 'Aceptar' }).click();
  await noticeShown(phone.page, '🔒 Tu perfil solo puede cambiar el aspecto de los objetos, no su posición ni propiedades');
  await phone.page.locator('.vm-obj[data-name="Cohete"]').waitFor({ timeout: 10_000 });
  assert.equal(await phone.page.locator('.vm-obj[data-name="Misil"]').count(), 0);
  const names = await enginesNames();
  assert.ok(names.includes('Cohete') && !names.includes('Misil'), names.join());
  await keepShot('phone-refused.png', phone.page);
  assert.deepEqual([...engine.errors, ...phone.errors], []);
});

test('a relay that restarts ends the phone\'s session; the Engine hosts again with its key and the phone joins back', async (t) => {
  const own = await startRelay();
  t.after(() => own.stop());
  const engine = await host(t, own);
  const phone = await join(t, engine.key, 'Ana', own);
  await validate(engine, phone);
  const sprite = await firstSprite(phone);

  await own.kill();
  await overlayTitle(phone.page, 'RECONECTANDO');
  await keepShot('phone-reconnecting.png', phone.page);
  await overlayTitle(phone.page, 'SESIÓN TERMINADA');
  assert.equal(await phone.page.locator('#vm-live-overlay p').first().textContent(), 'El Host cerró la sesión en línea o se perdió la conexión.');
  await keepShot('phone-ended.png', phone.page);
  await statusIs(engine.page, 'ws-status', 'Relay desconectado. Reintentando…');

  await own.restart();
  await statusIs(engine.page, 'ws-status', `Relay conectado · sala ${engine.key}`);
  await phone.page.getByRole('button', { name: 'Conectar de nuevo' }).click();
  await phone.page.locator('#vm-live-overlay').waitFor({ state: 'detached' });
  await phone.page.getByRole('button', { name: 'Conectar', exact: true }).click();
  await engine.page.locator('.ws-guest[data-name="Ana"]').waitFor();
  await validate(engine, phone);
  await editsTravelBothWays(engine, phone, sprite, 'Nave');
  assert.deepEqual([...engine.errors, ...phone.errors], []);
});

/** A room made with `voran-relay rooms create` whose project has one sprite, "Nave". */
async function makeRoom(r, name) {
  const file = path.join(r.data, `${name}.vrn`);
  await writeFile(file, JSON.stringify({
    name: 'Sala demo',
    layouts: [{ name: 'Nivel', objects: [{ id: 5, name: 'Nave', type: 'sprite', x: 40, y: 40, w: 32, h: 32, ptpl: true,
      anims: [{ id: 6, name: 'Idle', fps: 8, loop: true, cw: 16, ch: 16, frames: [] }] }] }],
  }));
  return r.rooms('create', '--name', name, '--project', file);
}

/** `from` draws on row `row` of "Nave" and `to` receives the frames. */
async function drawingReaches(from, to, row) {
  const before = await phoneFrames(to.page, 'Nave');
  await drawOn(from.page, 'Nave', row);
  await framesChange(phoneFrames, to.page, 'Nave', before);
  await from.page.getByRole('button', { name: 'Volver' }).click();
  await from.page.waitForSelector('.vm-tabs');
}

test('two phones in a room made with voran-relay rooms create see each other\'s drawing', async (t) => {
  const room = await makeRoom(relay, 'Estudio');
  const ana = await enter(t, room.code, 'Ana');
  const bea = await enter(t, room.code, 'Bea');
  assert.equal(await ana.page.evaluate(() => window.vRoom.phase), 'open');
  await drawingReaches(ana, bea, 2);
  await bea.page.getByRole('tab', { name: 'Sync' }).click();
  await keepShot('phone-room.png', bea.page);
  assert.deepEqual([...ana.errors, ...bea.errors], []);
});

test('phones in a room ride out a relay restart and keep drawing for each other', async (t) => {
  const own = await startRelay();
  t.after(() => own.stop());
  const room = await makeRoom(own, 'Taller');
  const ana = await enter(t, room.code, 'Ana', own);
  const bea = await enter(t, room.code, 'Bea', own);

  await own.kill();
  await overlayTitle(ana.page, 'RECONECTANDO');
  // The first try finds no relay; the phone waits longer and tries again.
  await ana.page.waitForFunction(() => /^Intento 2 de 8/.test(document.querySelector('#vm-live-overlay .dim')?.textContent ?? ''), null, { timeout: 10_000 });
  await keepShot('phone-room-reconnecting.png', ana.page);
  await own.restart();
  for (const phone of [ana, bea]) {
    await noticeShown(phone.page, 'Conexión con la sala recuperada', 20_000);
    await phone.page.locator('#vm-live-overlay').waitFor({ state: 'detached' });
  }
  await drawingReaches(ana, bea, 3);
  await drawingReaches(bea, ana, 5);
  assert.deepEqual([...ana.errors, ...bea.errors], []);
});

test('a member made view-only keeps its drawing on the phone: nothing reaches the other member', async (t) => {
  const room = await makeRoom(relay, 'Solo ver');
  const ana = await enter(t, room.code, 'Ana');
  const bea = await enter(t, room.code, 'Bea');
  const members = await relay.rooms('members', room.room);
  await relay.rooms('role', room.room, members.find((m) => m.name === 'Ana').id, 'audio');
  await noticeShown(ana.page, 'Tu rol en la sala cambió: ahora eres Audio');

  const before = await phoneFrames(bea.page, 'Nave');
  const sent = await ana.page.evaluate(() => window.vRoom.sent);
  await drawOn(ana.page, 'Nave', 2);
  await noticeShown(ana.page, 'Tu rol en la sala no puede editar sprites ni menús desde Mobile.');
  await keepShot('phone-view-only.png', ana.page);
  assert.notEqual(await phoneFrames(ana.page, 'Nave'), before);
  // Several sending rounds (800 ms each) go by without a frame.
  await new Promise((r) => setTimeout(r, 2_500));
  assert.equal(await ana.page.evaluate(() => window.vRoom.sent), sent);
  assert.equal(await phoneFrames(bea.page, 'Nave'), before);
  assert.deepEqual([...ana.errors, ...bea.errors], []);
});

test('a deleted room ends for the phone inside and is forgotten by the phone that comes back', async (t) => {
  const room = await makeRoom(relay, 'Efímera');
  const ana = await enter(t, room.code, 'Ana');
  await ana.page.getByRole('tab', { name: 'Sync' }).click();
  await ana.page.getByRole('button', { name: 'Salir de la sala' }).click();
  await ana.page.locator('.vm-sheet').getByRole('button', { name: 'Salir' }).click();
  await ana.page.waitForSelector('.vm-home');
  const bea = await enter(t, room.code, 'Bea');

  await relay.rooms('delete', room.room);
  await overlayTitle(bea.page, 'SESIÓN TERMINADA');
  assert.equal(await bea.page.locator('#vm-live-overlay p').first().textContent(), 'La sala ya no existe');
  assert.equal(await bea.page.evaluate(() => localStorage.getItem('voran_mroom')), null);

  await ana.page.getByRole('button', { name: /Sync con el Host/ }).click();
  await ana.page.getByRole('button', { name: 'Volver a «Efímera»' }).click();
  await statusIs(ana.page, 'room-error', 'La sala ya no existe');
  assert.equal(await ana.page.locator('#room-back').isHidden(), true);
  assert.equal(await ana.page.evaluate(() => localStorage.getItem('voran_mroom')), null);
  await keepShot('phone-room-gone.png', ana.page);
  assert.deepEqual([...ana.errors, ...bea.errors], []);
});

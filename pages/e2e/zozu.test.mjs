// ZozuRivoz in Chromium: two pages share a board by exchanging "VWC1." codes over a direct
// connection on loopback, draw on it with the sprite editor's tools (undo included) and end with
// the same pixels; after a reload the Host's room comes back and the board is in "Mis pizarras",
// while the guest, cut off, keeps a copy.
// One browser for the file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { keepShot, launchBrowser } from './support/browser.mjs';
import { servePages } from './support/live-pages.mjs';

let browser;
let server;
let base;

before(async () => {
  server = await servePages();
  base = server.base;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function boardPage(t) {
  const context = await browser.newContext({ viewport: { width: 900, height: 800 } });
  t.after(() => context.close());
  // Loopback only: a STUN address that answers nothing, so no request leaves the machine.
  await context.addInitScript(() => localStorage.setItem('vw:ice', JSON.stringify([{ urls: 'stun:127.0.0.1:9' }])));
  const page = await context.newPage();
  page.setDefaultTimeout(15_000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}/mobile`);
  await page.waitForSelector('.vm-home');
  await page.getByRole('button', { name: /ZozuRivoz/ }).click();
  return { page, errors };
}

/** FNV-1a of an RGBA image: the Host's master, a guest's copy, or what an editor shows. */
const hashOf = (page, which) => page.evaluate((which) => {
  const live = window.vBoard();
  const m = window.vSprite();
  const img = which === 'master' ? (live.host ?? live.guest).master : m.cel(m.activeFrame, m.activeLayer.id);
  let h = 2166136261;
  for (let i = 0; i < img.data.length; i++) h = Math.imul(h ^ img.data[i], 16777619);
  return h >>> 0;
}, which);

async function stroke(page, from, to) {
  const box = await page.locator('.sp-canvas').boundingBox();
  // The board sits centred in the canvas at a whole zoom: aim inside its middle half.
  const at = ([x, y]) => [box.x + box.width * (0.25 + x / 2), box.y + box.height * (0.25 + y / 2)];
  await page.mouse.move(...at(from));
  await page.mouse.down();
  await page.mouse.move(...at(to), { steps: 6 });
  await page.mouse.up();
}

const tool = (page, name) => page.getByRole('toolbar', { name: 'Herramientas' }).getByRole('button', { name, exact: true }).click();
const settled = (page) => page.waitForFunction(() => {
  const g = window.vBoard().guest;
  return g && g.pending.length === 0;
}, null, { timeout: 10_000 });

test('two pages share a ZozuRivoz board by exchanging codes, draw with the sprite tools and undo, and the board stays in Mis pizarras', async (t) => {
  const host = await boardPage(t);
  const guest = await boardPage(t);

  await host.page.getByRole('button', { name: 'Crear pizarra' }).click();
  await host.page.waitForSelector('.sp-board .sp-canvas');
  await host.page.getByRole('button', { name: 'Invitar a la pizarra' }).click();
  await host.page.locator('#zz-host-name').fill('Leo');
  await host.page.getByRole('button', { name: 'Abrir sala' }).click();
  const roomId = (await host.page.locator('#zz-room').textContent()).replace(/\D/g, '');
  assert.match(roomId, /^\d{6}$/);

  await guest.page.locator('#zz-name').fill('Ana');
  await guest.page.locator('#zz-key').fill(roomId);
  await guest.page.getByRole('button', { name: 'Generar mi código' }).click();
  await guest.page.waitForFunction(() => document.getElementById('zz-mycode')?.value.startsWith('VWC1.'), null, { timeout: 15_000 });
  const offer = await guest.page.locator('#zz-mycode').inputValue();
  // The guest's own code pasted back is refused with its sentence.
  await guest.page.locator('#zz-reply').fill(offer);
  await guest.page.getByRole('button', { name: 'Conectar' }).click();
  await guest.page.getByText('Ese es tu propio código. Pega la respuesta que te mandó el Host').waitFor();

  await host.page.locator('#zz-offer').fill(offer);
  await host.page.getByRole('button', { name: 'Crear respuesta' }).click();
  await host.page.waitForFunction(() => document.getElementById('zz-answer')?.value.startsWith('VWC1.'), null, { timeout: 15_000 });
  await guest.page.locator('#zz-reply').fill(await host.page.locator('#zz-answer').inputValue());
  await guest.page.getByRole('button', { name: 'Conectar' }).click();
  await guest.page.waitForSelector('.sp-board .sp-canvas', { timeout: 20_000 });
  await host.page.getByText('Conectados: Ana').waitFor();
  await keepShot('zozu-invite.png', host.page);
  await host.page.getByRole('button', { name: 'Listo' }).click();

  // Host: a pencil line. Guest: a rectangle, then a stroke taken back with undo.
  await stroke(host.page, [0.1, 0.2], [0.6, 0.2]);
  await tool(guest.page, 'Rectángulo');
  await stroke(guest.page, [0.3, 0.1], [0.5, 0.8]);
  await settled(guest.page);
  await guest.page.waitForFunction(() => window.vBoard().guest.seq >= 2);
  const beforeUndo = await hashOf(guest.page, 'master');
  await tool(guest.page, 'Lápiz');
  await stroke(guest.page, [0.9, 0.1], [0.9, 0.9]);
  await settled(guest.page);
  assert.notEqual(await hashOf(guest.page, 'master'), beforeUndo);
  await guest.page.getByRole('button', { name: 'Deshacer' }).click();
  await guest.page.waitForFunction(() => window.vBoard().guest.seq >= 4);
  await settled(guest.page);
  assert.equal(await hashOf(guest.page, 'master'), beforeUndo, 'the undo went out as the inverse patch');

  // Everyone — both masters and both editors' canvases — ends with the same pixels.
  await host.page.waitForFunction(() => window.vBoard().host.seq >= 4);
  await guest.page.waitForTimeout(300); // the canvas follows the master at most every 90 ms
  const master = await hashOf(host.page, 'master');
  assert.deepEqual([await hashOf(host.page, 'canvas'), await hashOf(guest.page, 'master'), await hashOf(guest.page, 'canvas')], [master, master, master]);
  await keepShot('zozu-guest-board.png', guest.page);

  // The Host's board is saved on the device; after a reload its room comes back with the same id.
  // The picture is written 600 ms after the last change and saved 700 ms after that.
  await host.page.waitForTimeout(1_500);
  await host.page.waitForFunction(() => /^Guardado/.test(document.getElementById('vm-status')?.textContent ?? '') && !window.vMobile.saver.pending, null, { timeout: 10_000 });
  await host.page.reload();
  await host.page.locator('#zz-room').waitFor();
  assert.equal((await host.page.locator('#zz-room').textContent()).replace(/\D/g, ''), roomId);
  await host.page.getByText('La sala sigue con la misma ID').waitFor();
  await host.page.waitForFunction((h) => {
    const m = window.vSprite?.();
    if (!m) return false;
    const img = m.cel(m.activeFrame, m.activeLayer.id);
    let x = 2166136261;
    for (let i = 0; i < img.data.length; i++) x = Math.imul(x ^ img.data[i], 16777619);
    return x >>> 0 === h;
  }, master);
  // The reload cut the guest off: its board ended, and it keeps a copy of how it looked.
  const ended = guest.page.getByRole('dialog', { name: 'Se terminó la pizarra' });
  await ended.getByText('Se perdió la conexión con el Host. Puedes guardar una copia de cómo quedó.').waitFor({ timeout: 20_000 });
  await ended.getByRole('button', { name: 'Guardar copia en mis pizarras' }).click();
  await guest.page.locator('#zz-boards .vm-proj', { hasText: 'Lluvia de ideas (copia)' }).waitFor();

  await host.page.getByRole('button', { name: 'Cerrar sala' }).click();
  await host.page.getByRole('dialog', { name: '¿Cerrar la sala?' }).getByRole('button', { name: 'Cerrar sala' }).click();
  await host.page.getByRole('button', { name: 'Volver' }).click();
  const row = host.page.locator('#zz-boards .vm-proj');
  await row.first().waitFor();
  assert.equal(await row.count(), 1);
  assert.match(await row.first().textContent(), /Lluvia de ideas.*640×360/);
  await keepShot('zozu-boards.png', host.page);
  // Boards stay out of the project list.
  await host.page.getByRole('button', { name: 'Volver' }).click();
  await host.page.getByText('Todavía no hay proyectos en este dispositivo.').waitFor();
  assert.deepEqual([...host.errors, ...guest.errors], []);
});

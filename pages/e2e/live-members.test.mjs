// Members and pins in a live session through a real voran-relay: the Engine validates a phone,
// changes its roles in the members page of the Workspace dialog, the phone points at an object
// and the Engine sees the card, the Engine points at a spot and the phone opens it with "Ver";
// a menu the phone opens is reserved for it on the Engine.
// One browser for the file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { keepShot, launchBrowser } from './support/browser.mjs';
import { PHONE, servePages } from './support/live-pages.mjs';
import { startRelay } from './support/relay.mjs';

let browser;
let relay;
let server;
let base;

before(async () => {
  server = await servePages();
  base = server.base;
  relay = await startRelay();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await relay?.stop();
  server?.close();
});

async function newPage(t, options) {
  const context = await browser.newContext(options);
  t.after(() => context.close());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  return { page, errors };
}

test('the Engine manages a phone\'s roles and both sides exchange pins', async (t) => {
  const engine = await newPage(t, { viewport: { width: 1280, height: 800 } });
  const ed = engine.page;
  await ed.goto(`${base}/engine`);
  await ed.getByRole('button', { name: 'Plantillas y ejemplos' }).click();
  await ed.getByRole('button', { name: /Juego inicial/ }).click();
  await ed.locator('#btn-workspace').click();
  await ed.locator('#ws-relay').fill(relay.url);
  await ed.locator('#ws-start').click();
  await ed.waitForFunction(() => /^Relay conectado · sala \d{6}$/.test(document.getElementById('ws-status')?.textContent ?? ''));
  const key = await ed.locator('#ws-key').textContent();

  // The phone records its vibrations.
  const phone = await newPage(t, PHONE);
  const ph = phone.page;
  await ph.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (p) => (window.vibrations.push(p), true);
  });
  await ph.goto(`${base}/mobile`);
  await ph.waitForSelector('.vm-home');
  await ph.getByRole('button', { name: /Sync con el Host/ }).click();
  await ph.locator('#sync-name').fill('Ana');
  await ph.locator('#sync-name').dispatchEvent('change');
  await ph.locator('#sync-relay').fill(relay.url);
  await ph.locator('#sync-key').fill(key);
  await ph.getByRole('button', { name: 'Conectar' }).click();

  const guest = ed.locator('.ws-guest[data-name="Ana"]');
  await guest.getByRole('button', { name: 'Validar' }).click();
  await ph.waitForSelector('.vm-tabs');

  // Members: Ana gets the Programmer role too; the phone's copy of the members follows.
  await ed.getByRole('tab', { name: /Miembros/ }).click();
  const card = ed.locator('.ws-member-card[data-member="Ana"]');
  await card.locator('summary').click();
  assert.equal(await card.locator('input[data-role="designer"]').isChecked(), true);
  await card.locator('input[data-role="programmer"]').check();
  await ed.waitForFunction(() => window.vEd.session.doc.ws.members.find((m) => m.name === 'Ana').roles.join() === 'designer,programmer');
  await ph.waitForFunction(() => window.vMobile.doc.ws.members.find((m) => m.name === 'Ana')?.roles.join() === 'designer,programmer', null, { timeout: 10_000 });
  // The only Owner cannot be removed.
  assert.equal(await ed.locator('.ws-member-card[data-member="Propietario"] button', { hasText: 'Eliminar' }).isDisabled(), true);
  await keepShot('engine-members.png', ed);

  // The phone points at its first object; the Engine shows the card and "Ver" selects it.
  const objName = await ph.locator('.vm-obj').first().getAttribute('data-name');
  await ph.locator('.vm-obj').first().getByRole('button', { name: `Opciones de ${objName}` }).click();
  await ph.getByRole('button', { name: 'Señalar al equipo' }).click();
  await ph.locator('.vm-sheet input').fill('¿Este color?');
  await ph.getByRole('button', { name: 'Enviar' }).click();
  const edCard = ed.locator('.ed-pin', { hasText: `Ana señaló «${objName}»` });
  await edCard.waitFor({ timeout: 10_000 });
  assert.match(await edCard.textContent(), /¿Este color\?/);
  await keepShot('engine-pin-card.png', ed);
  await edCard.getByRole('button', { name: 'Ver' }).click();
  const selected = await ed.evaluate(() => {
    const s = window.vEd.session;
    return s.layout.objects.find((o) => o.id === s.selection.single)?.name;
  });
  assert.equal(selected, objName);

  // The Engine points at the centre of its layout view; the phone vibrates and "Ver" opens it.
  await ed.locator('#btn-workspace').click();
  await ed.getByRole('tab', { name: /Señales/ }).click();
  await ed.locator('#ws-pin-what').selectOption({ label: await ed.locator('#ws-pin-what option', { hasText: 'Centro de la vista' }).textContent() });
  await ed.locator('#ws-pin-text').fill('Aquí va el jefe');
  await ed.locator('#ws-pin-send').click();
  await keepShot('engine-pins.png', ed);
  const phCard = ph.locator('.vm-pin', { hasText: 'Aquí va el jefe' });
  await phCard.waitFor({ timeout: 10_000 });
  assert.deepEqual(await ph.evaluate(() => window.vibrations), [[18, 60, 18]]);
  await keepShot('phone-pin-card.png', ph);
  await phCard.getByRole('button', { name: 'Ver' }).click();
  await ph.locator('#vm-pin-view canvas').waitFor();
  assert.match(await ph.locator('#vm-pin-view').textContent(), /Solo ver/);
  await keepShot('phone-pin-view.png', ph);
  assert.equal(await ph.locator('.vm-pin').count(), 0);
  await ph.locator('#vm-pin-view').getByRole('button', { name: 'Cerrar' }).click();

  // A menu the phone opens is reserved for Ana on the Engine; leaving the editor releases it.
  await ph.getByRole('tab', { name: 'Menús' }).click();
  await ph.locator('.vm-tabbody .btn.primary').click(); // "＋ Menú"
  await ph.locator('.vm-sheet input').fill('Pausa');
  await ph.getByRole('button', { name: 'Crear' }).click();
  const menuClaim = () => ed.evaluate(() => {
    const doc = window.vEd.session.doc;
    const menu = (doc.menus ?? []).find((m) => m.name === 'Pausa');
    return !!menu && (doc.claims ?? []).some((c) => c.name === 'Ana' && String(c.mn) === String(menu.id));
  });
  await ed.waitForFunction(() => (window.vEd.session.doc.claims ?? []).some((c) => c.name === 'Ana' && c.mn !== undefined), null, { timeout: 10_000 });
  assert.equal(await menuClaim(), true);
  await ph.getByRole('button', { name: 'Volver' }).click();
  await ed.waitForFunction(() => !(window.vEd.session.doc.claims ?? []).some((c) => c.mn !== undefined), null, { timeout: 10_000 });

  assert.deepEqual([...engine.errors, ...phone.errors], []);
});

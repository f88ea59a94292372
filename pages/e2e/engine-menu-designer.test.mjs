// The Engine's menu tab used with the mouse: create a menu from the project browser, add a button and
// a text, drag one, edit its text, undo once, and find the screen in the project; the tab closes with
// its ×. One browser for the file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { keepShot, launchBrowser, openStarterGame } from './support/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const menus = (page) => page.evaluate(() => structuredClone(window.vEd.session.doc.menus ?? []));

test('designing a menu in its tab: add, drag, edit, undo, close', async () => {
  const { page, errors } = await openStarterGame(browser);
  const menusBefore = (await menus(page)).length;

  // "+" of the browser's Menús: a new menu with a name of its own, open in a tab.
  await page.locator('section[data-view="menus"] button[title="Añadir: Menús"]').click();
  await page.locator('#md-editor').waitFor();
  let list = await menus(page);
  assert.equal(list.length, menusBefore + 1);
  const menu = list.at(-1);
  assert.deepEqual(await page.evaluate(() => window.vEd.session.tabs.current), { kind: 'menu', id: menu.id });
  assert.equal(await page.locator('.tab.active .tab-name').textContent(), menu.name);
  assert.equal(new Set(list.map((m) => m.name.toLowerCase())).size, list.length, 'menu names are unique');

  const undoBefore = await page.evaluate(() => window.vEd.session.history.undoCount);
  await page.getByRole('button', { name: 'Añadir: Botón' }).click();
  await page.getByRole('button', { name: 'Añadir: Texto' }).click();
  list = await menus(page);
  const [button, text] = list.at(-1).items;
  assert.deepEqual([button.k, text.k], ['button', 'text']);

  // The text sits over the button in the centre: drag it 100 screen pixels right and 50 down.
  const scale = await page.evaluate(() => document.getElementById('md-stage').getBoundingClientRect().width / 1920);
  const box = await page.locator(`.md-item[data-id="${text.id}"]`).boundingBox();
  const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 100, from.y + 50, { steps: 5 });
  await page.mouse.up();
  let moved = (await menus(page)).at(-1).items[1];
  assert.ok(Math.abs(moved.x - (text.x + 100 / scale)) <= 2 && Math.abs(moved.y - (text.y + 50 / scale)) <= 2, JSON.stringify(moved));

  // The fields follow the selection: a new text for the dragged one.
  await page.locator('#md-item-text').fill('¡A jugar!');
  await page.locator('#md-item-text').press('Enter');
  await page.waitForFunction(() => window.vEd.session.doc.menus.at(-1).items[1].text === '¡A jugar!');
  assert.equal(await page.locator(`.md-item[data-id="${text.id}"]`).textContent(), '¡A jugar!');
  assert.equal(await page.evaluate(() => window.vEd.session.history.undoCount) - undoBefore, 4, 'add, add, drag and text: one step each');
  await keepShot('menu-designer.png', page);

  // One undo takes the text back and leaves the move.
  await page.getByRole('button', { name: 'Deshacer (Ctrl+Z)' }).click();
  list = await menus(page);
  moved = list.at(-1).items[1];
  assert.equal(moved.text, 'Texto');
  assert.ok(moved.x !== text.x, 'the move stays');
  assert.equal(list.at(-1).items.length, 2);
  assert.equal(await page.locator(`.md-item[data-id="${text.id}"]`).textContent(), 'Texto');
  // The local save holds the screen.
  await page.waitForFunction((x) => (localStorage.getItem('vyn:projects') ?? '').includes(`"x":${x}`), moved.x, { timeout: 5000 });

  // Delete removes the selected component; × closes the tab.
  await page.locator(`.md-item[data-id="${button.id}"]`).click({ position: { x: 10, y: 10 } });
  await page.keyboard.press('Delete');
  assert.deepEqual((await menus(page)).at(-1).items.map((i) => i.id), [text.id]);
  await page.locator('.tab.active button[title="Cerrar pestaña"]').click();
  assert.notEqual(await page.evaluate(() => window.vEd.session.tabs.current?.kind), 'menu');
  assert.equal(await page.locator('#md-editor').count(), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

// The event-sheet editor in Chromium, on the starter project: a new event through the three-step
// dialog (searching "tecla"), an action with an expression that does not parse, a sub-event,
// undo and redo, folding, density and the column splitter.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser } from './support/browser.mjs';
import { buildEventSheetPage } from './support/event-sheet-page.mjs';

let browser, page, built;
const errors = [];
const shots = process.env.VORAN_E2E_SHOTS;
const keep = async (name) => {
  if (!shots) return;
  await mkdir(shots, { recursive: true });
  await writeFile(path.join(shots, name), await page.screenshot());
};
const sheet = () => page.evaluate(() => {
  const d = window.harness.doc();
  return { events: d.sheets.find((s) => s.id === d.layouts[0].sheet).events, ui: d.ui ?? {} };
});
const dialog = () => page.getByRole('dialog');
const row = (p) => page.locator(`.es-event[data-path="${p}"]`);

before(async () => {
  built = await buildEventSheetPage();
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.on('pageerror', (e) => errors.push(e.message));
  page.setDefaultTimeout(5000);
  await page.goto(built.url);
});

after(async () => {
  await browser?.close();
  await built?.cleanup();
});

test('a new event from the dialog, an action whose expression is checked, a sub-event, undo and redo', async () => {
  assert.equal(await page.locator('.es-event').count(), 6, 'five events and one sub-event');
  await keep('event-sheet.png');

  // Step 1: searching "tecla" lists the keyboard conditions directly.
  await page.getByRole('button', { name: '+ Evento', exact: true }).click();
  await assert.doesNotReject(dialog().getByRole('heading', { name: 'Nuevo evento · primera condición: elige un origen' }).waitFor());
  await dialog().getByRole('searchbox').fill('TÉCLA');
  await dialog().getByRole('button', { name: /Tecla pulsada/ }).waitFor();
  await keep('dialog-search.png');
  await dialog().getByRole('button', { name: /Tecla pulsada/ }).click();
  // Step 3: the key is captured by pressing it.
  await dialog().getByRole('button', { name: 'clic y pulsa una tecla' }).click();
  await page.keyboard.press('KeyJ');
  assert.equal(await dialog().getByLabel('Tecla').inputValue(), 'KeyJ');
  await keep('dialog-params.png');
  await dialog().getByRole('button', { name: 'Aceptar' }).click();
  await dialog().waitFor({ state: 'detached' });
  let s = await sheet();
  assert.equal(s.events.length, 6);
  assert.deepEqual(s.events[5].conds, [{ id: 'keyHit', p: { key: 'KeyJ' } }]);
  // An event without actions or sub-events is flagged.
  assert.equal(await row(5).locator('.es-warn').getAttribute('title'), 'Este evento no tiene acciones ni subeventos: no hace nada.');

  // An action on "Jugador": origin card, then search inside the object's entries.
  await row(5).getByRole('button', { name: '+ Acción' }).click();
  await dialog().getByRole('button', { name: 'Jugador', exact: true }).click();
  await dialog().getByRole('searchbox').fill('mover');
  await dialog().getByRole('button', { name: /Mover \(px\/s\)/ }).click();
  const vx = dialog().getByLabel('Velocidad X');
  await vx.fill('=Jugador.X +');
  const alert = dialog().getByRole('alert');
  assert.match(await alert.textContent(), /^La expresión está incompleta: falta un valor al final \(caracteres 13–13\)$/);
  await keep('dialog-error.png');
  await dialog().getByRole('button', { name: 'Aceptar' }).click();
  assert.equal(await dialog().count(), 1, 'the dialog stays open');
  assert.deepEqual((await sheet()).events[5].acts, [], 'nothing stored');
  await vx.fill('=Jugador.X + 10');
  assert.equal(await alert.count(), 0);
  await dialog().getByRole('button', { name: 'Aceptar' }).click();
  s = await sheet();
  const jugador = await page.evaluate(() => window.harness.doc().layouts[0].objects.find((o) => o.name === 'Jugador').id);
  assert.deepEqual(s.events[5].acts, [{ id: 'move', o: jugador, p: { vx: '=Jugador.X + 10', vy: '0' } }]);
  assert.equal(await row(5).locator('.es-warn').count(), 0);

  // A sub-event whose condition has no parameters is stored at step 2.
  await row(5).getByRole('button', { name: 'Añadir subevento' }).click();
  await dialog().getByRole('heading', { name: 'Nuevo subevento · primera condición: elige un origen' }).waitFor();
  await dialog().getByRole('button', { name: 'Sistema', exact: true }).click();
  await dialog().getByRole('searchbox').fill('cada tick');
  await dialog().getByRole('button', { name: /Cada tick/ }).click();
  s = await sheet();
  assert.deepEqual(s.events[5].subs.map((e) => e.conds), [[{ id: 'tick', p: {} }]]);
  assert.equal(await row('5.0').locator('.es-num').textContent(), '▾↳⚠');
  await keep('event-sheet-edited.png');

  // Undo three steps, then redo them.
  await page.locator('.es-scroll').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+z');
  assert.equal((await sheet()).events[5].subs.length, 0);
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  assert.equal((await sheet()).events.length, 5);
  assert.equal(await page.locator('.es-event').count(), 6);
  await page.keyboard.press('Control+y');
  await page.keyboard.press('Control+y');
  await page.keyboard.press('Control+Shift+z');
  s = await sheet();
  assert.equal(s.events.length, 6);
  assert.equal(s.events[5].acts.length, 1);
  assert.equal(s.events[5].subs.length, 1);
  assert.deepEqual(errors, []);
});

test('folding, density, zoom and the splitter are stored in the document', async () => {
  await row(4).getByRole('button', { name: 'Plegar' }).click();
  const line = await row(4).locator('.es-folded-line').textContent();
  assert.match(line, /^Jugador Mientras colisiona con \(Meta.*\)   ⇒   Sistema Sumar a variable \(score, 1\)  ·  Meta Destruir  ·  Sistema Mostrar mensaje \(¡Llegaste a la Meta!\)   \[\+1 sub\]$/);
  assert.equal(await row('4.0').count(), 0, 'the sub-event is hidden');
  await page.getByRole('button', { name: '⇥ Desplegar todo' }).click();
  assert.equal(await row('4.0').count(), 1);

  await page.getByRole('button', { name: 'Mini' }).click();
  assert.equal((await sheet()).ui.dens, 'm');
  await page.getByLabel('Zoom').fill('120');
  await page.getByLabel('Zoom').dispatchEvent('change');
  assert.equal((await sheet()).ui.zoom, 120);

  const bar = row(0).locator('.es-split');
  const box = await bar.boundingBox();
  const before = await row(0).locator('.es-conds').boundingBox();
  await page.mouse.move(box.x + 3, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + 103, box.y + box.height / 2, { steps: 5 });
  await page.mouse.up();
  const split = (await sheet()).ui.split;
  const afterBox = await row(3).locator('.es-conds').boundingBox();
  assert.ok(Math.abs(afterBox.width - before.width - 100) < 3, `every row's conditions column widened (${before.width} → ${afterBox.width})`);
  assert.ok(Math.abs(split - before.width - 100) < 3, `stored width ${split}`);
  // Far to the left: limited to 140 px.
  const box2 = await bar.boundingBox();
  await page.mouse.move(box2.x + 3, box2.y + box2.height / 2);
  await page.mouse.down();
  await page.mouse.move(10, box2.y + box2.height / 2, { steps: 4 });
  await page.mouse.up();
  assert.equal((await sheet()).ui.split, 140);
  await keep('event-sheet-mini.png');

  // Deleting the variable removes the condition and the action that use it; undo brings all back.
  await page.getByRole('button', { name: /score number = 0/ }).click();
  await page.getByRole('button', { name: 'Eliminar', exact: true }).click();
  assert.equal(await page.locator('#status').textContent(), 'Se eliminaron 2 condición(es)/acción(es) que usaban el elemento borrado');
  let s = await sheet();
  assert.deepEqual([s.events[4].acts.map((a) => a.id), s.events[4].subs[0].conds], [['destroy', 'log'], []]);
  await page.locator('.es-scroll').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+z');
  s = await sheet();
  assert.equal(s.events[4].subs[0].conds[0].id, 'cmpVar');
  assert.equal(await page.getByRole('button', { name: /score number = 0/ }).count(), 1);
  assert.deepEqual(errors, []);
});

test('inside the editor: the sheet tab of the starter game, an event from the dialog, undo and redo through the editor', async () => {
  const { pagesDir } = await import('./support/browser.mjs');
  const { pathToFileURL } = await import('node:url');
  const ed = await browser.newPage({ viewport: { width: 1280, height: 760 } });
  ed.setDefaultTimeout(5000);
  const edErrors = [];
  ed.on('pageerror', (e) => edErrors.push(e.message));
  try {
    await ed.goto(pathToFileURL(path.join(pagesDir(), 'Voran_Engine.html')).href);
    await ed.getByRole('button', { name: 'Plantillas y ejemplos' }).click();
    await ed.getByRole('button', { name: /Juego inicial/ }).click();
    await ed.getByRole('tab').getByRole('button', { name: 'Eventos · Layout 1' }).click();
    await ed.locator('.es-event').first().waitFor();
    assert.equal(await ed.locator('.es-event').count(), 6);
    const events = () => ed.evaluate(() => {
      const s = window.vEd.session;
      return s.doc.sheets.find((x) => x.id === s.doc.layouts[0].sheet).events.length;
    });

    await ed.getByRole('button', { name: '+ Evento', exact: true }).click();
    await ed.getByRole('dialog').getByRole('searchbox').fill('tecla');
    await ed.getByRole('dialog').getByRole('button', { name: /Tecla mantenida/ }).click();
    await ed.getByRole('dialog').getByLabel('Tecla').fill('KeyD');
    await ed.getByRole('dialog').getByRole('button', { name: 'Aceptar' }).click();
    assert.equal(await events(), 6);
    assert.equal(await ed.locator('.es-event').count(), 7);
    if (shots) await writeFile(path.join(shots, 'editor-event-sheet.png'), await ed.screenshot());

    await ed.locator('.es-scroll').click({ position: { x: 5, y: 5 } });
    await ed.keyboard.press('Control+z');
    assert.equal(await events(), 5);
    assert.equal(await ed.locator('.es-event').count(), 6, 'the sheet redrew after undo');
    await ed.keyboard.press('Control+y');
    assert.equal(await events(), 6);
    assert.equal(await ed.locator('.es-event').count(), 7);
    assert.deepEqual(edErrors, []);
  } finally {
    await ed.close();
  }
});

// The Engine editor used as a user would: mouse, keys and dialogs in Chromium, one browser for the
// whole file. Layout positions are turned into screen points through the canvas' own camera.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { keepShot, launchBrowser, pagesDir } from './support/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

async function openPage() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(path.join(pagesDir(), 'Voran_Engine.html')).href);
  return { page, errors };
}

async function starter(page) {
  await page.getByRole('button', { name: 'Plantillas y ejemplos' }).click();
  await page.getByRole('button', { name: /Juego inicial/ }).click();
}

// Screen point of a layout point.
const at = (page, x, y) => page.evaluate(([x, y]) => {
  const c = window.vEd.screen.canvas;
  const cam = c.cam();
  const r = c.canvas.getBoundingClientRect();
  return { x: r.left + (x - cam.x) * cam.z + r.width / 2, y: r.top + (y - cam.y) * cam.z + r.height / 2 };
}, [x, y]);

const objects = (page) => page.evaluate(() => window.vEd.session.layout.objects.map((o) => ({ id: o.id, name: o.name, x: o.x, y: o.y, w: o.w, h: o.h, layer: o.layer, tp: o.tp })));
const byName = async (page, name) => (await objects(page)).filter((o) => o.name === name);
const selected = (page) => page.evaluate(() => window.vEd.session.selection.ids());

async function drag(page, from, to, steps = 6) {
  const a = await at(page, ...from);
  const b = await at(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps });
  await page.mouse.up();
}

async function click(page, x, y) {
  const p = await at(page, x, y);
  await page.mouse.click(p.x, p.y);
}

async function setZoom(page, z, x = null) {
  await page.evaluate(([z, x]) => {
    const l = window.vEd.session.layout;
    l.cam = { x: x ?? l.w / 2, y: l.h / 2, z };
    window.vEd.screen.canvas.redraw();
  }, [z, x]);
}

test('a small game built from an empty project: objects, instances, undo, redo, an event from the dialog, and play in the editor', async () => {
  const { page, errors } = await openPage();
  await keepShot('start.png', page);
  await page.getByRole('button', { name: '＋ Proyecto vacío' }).click();
  const addObject = async (card) => {
    await page.locator('[data-view="objetos"] button[title^="Añadir"]').click();
    await page.getByRole('dialog', { name: 'Nuevo objeto: elige un tipo' }).getByRole('button', { name: card }).click();
  };
  await addObject('Sprite');
  const name = page.locator('#inspector-name');
  await name.fill('1 jugador rápido');
  await name.press('Enter');
  assert.equal((await objects(page))[0].name, '_1_jugador_rápido', 'the typed name became an identifier');
  await name.fill('Jugador');
  await name.press('Enter');
  await addObject('Sprite');
  await page.locator('#inspector-name').fill('Meta');
  await page.locator('#inspector-name').press('Enter');
  await setZoom(page, 0.5);
  await drag(page, [960, 540], [1500, 540]);
  const [meta] = await byName(page, 'Meta');
  assert.equal(meta.x, 1500);

  // A second instance of Meta dragged from the object browser.
  const canvasBox = await page.locator('#layout-canvas').boundingBox();
  const drop = await at(page, 1500, 300);
  await page.locator('.browser-row[data-type="Meta"]').dragTo(page.locator('#layout-canvas'), {
    targetPosition: { x: drop.x - canvasBox.x, y: drop.y - canvasBox.y },
  });
  let metas = await byName(page, 'Meta');
  assert.equal(metas.length, 2);
  assert.equal(metas[1].tp, metas[0].id, 'the copy is an instance of the same type');

  await page.getByRole('button', { name: '↶' }).click();
  assert.equal((await byName(page, 'Meta')).length, 1, 'undo removes the instance');
  await page.keyboard.press('Control+y');
  metas = await byName(page, 'Meta');
  assert.equal(metas.length, 2, 'redo brings it back');
  await keepShot('editor-layout.png', page);

  // An event through the sheet's three-step dialog: holding → moves Jugador right.
  await page.locator('.tab-name', { hasText: 'Eventos · Layout 1' }).click();
  const sheetDialog = page.getByRole('dialog');
  await page.getByRole('button', { name: '+ Evento', exact: true }).click();
  await sheetDialog.getByRole('searchbox').fill('tecla');
  await sheetDialog.getByRole('button', { name: /Tecla mantenida/ }).click();
  await sheetDialog.getByRole('button', { name: 'clic y pulsa una tecla' }).click();
  await page.keyboard.press('ArrowRight');
  await sheetDialog.getByRole('button', { name: 'Aceptar' }).click();
  await sheetDialog.waitFor({ state: 'detached' });
  await page.locator('.es-event[data-path="0"]').getByRole('button', { name: '+ Acción' }).click();
  await sheetDialog.getByRole('button', { name: 'Jugador', exact: true }).click();
  await sheetDialog.getByRole('searchbox').fill('mover');
  await sheetDialog.getByRole('button', { name: /Mover \(px\/s\)/ }).click();
  await sheetDialog.getByLabel('Velocidad X').fill('400');
  await sheetDialog.getByRole('button', { name: 'Aceptar' }).click();
  await sheetDialog.waitFor({ state: 'detached' });
  await keepShot('event-sheet.png', page);
  const events = await page.evaluate(() => window.vEd.session.doc.sheets[0].events);
  assert.equal(events.length, 1);
  assert.deepEqual(events[0].conds.map((c) => [c.id, c.p.key]), [['keyDown', 'ArrowRight']]);
  assert.equal(events[0].acts[0].id, 'move');
  await page.getByRole('button', { name: '▶ Jugar', exact: true }).click();
  await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 3);
  const x0 = await page.evaluate(() => window.vRun.instances.find((i) => i.name === 'Jugador').x);
  await page.keyboard.down('ArrowRight');
  await page.waitForFunction((x0) => window.vRun.instances.find((i) => i.name === 'Jugador').x > x0 + 100, x0);
  await page.keyboard.up('ArrowRight');
  await keepShot('playing.png', page);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.vRun === null);
  assert.equal((await byName(page, 'Jugador'))[0].x, 960, 'playing does not move the edited object');

  // The project was kept in this browser: it is listed on the start screen.
  await page.getByRole('button', { name: '←' }).click();
  await page.getByText('Proyectos guardados (1)').waitFor();
  assert.deepEqual(errors, []);
  await page.close();
});

test('overlap on two layers: the upper one is picked, the lower one once the upper is locked', async () => {
  const { page, errors } = await openPage();
  await page.getByRole('button', { name: '＋ Proyecto vacío' }).click();
  await page.evaluate(() => {
    const s = window.vEd.session;
    s.step((doc) => {
      const l = doc.layouts[0];
      const top = { id: 900, name: 'Arriba', vis: true, lock: false, px: 100, py: 100 };
      l.layers.push(top);
      l.objects.push({ id: 901, name: 'Alto', type: 'sprite', layer: 900, x: 560, y: 560, w: 200, h: 200, color: '#ff0000' });
      l.objects.unshift({ id: 902, name: 'Bajo', type: 'sprite', layer: l.layers[0].id, x: 500, y: 500, w: 200, h: 200, color: '#00ff00' });
      doc.next = 1000;
    });
  });
  await setZoom(page, 0.5);
  await click(page, 520, 520);
  assert.deepEqual(await selected(page), [901]);
  await page.locator('[data-layer="Arriba"] button[title="Bloqueado"]').click();
  await click(page, 520, 520);
  assert.deepEqual(await selected(page), [902]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('layout editing: corner handle over another object, snapping, guides, Alt, nudges, deleting a referenced type', async () => {
  const { page, errors } = await openPage();
  await starter(page);
  await setZoom(page, 0.5);
  // Marcador (text 600 × 80 at 960, 100); a Jugador instance put under Marcador's corner.
  await page.evaluate(() => {
    const s = window.vEd.session;
    s.step(() => void Object.assign(s.layout.objects[0], { x: 1300, y: 200 }));
  });
  await click(page, 960, 100);
  assert.deepEqual((await selected(page)).length, 1);
  // Marcador's bottom-right corner (1260, 140) lies inside Jugador (1240…1360, 140…260).
  await drag(page, [1260, 140], [1300, 180]);
  const [marcador] = await byName(page, 'Marcador');
  // Screen pixels at zoom 0.5 are two layout pixels: allow that much.
  const near = (a, b) => Math.abs(a - b) <= 2;
  assert.ok(near(marcador.w, 640) && near(marcador.h, 120), `Marcador grew from its corner (${marcador.w} × ${marcador.h})`);
  assert.ok(near(marcador.x - marcador.w / 2, 660) && near(marcador.y - marcador.h / 2, 60), 'its top-left corner stayed');
  assert.equal((await byName(page, 'Jugador'))[0].x, 1300, 'Jugador stayed');

  // Snap on: with 32-px cells in top-left mode the left edge lands on a line.
  await page.getByRole('button', { name: '▦ Grid ▾' }).click();
  await page.getByLabel('Ajustar a la cuadrícula (snap)').check();
  await page.getByLabel(/Guías inteligentes/).uncheck();
  await page.keyboard.press('Escape');
  await click(page, 300, 900); // empty canvas: Marcador's handles go away
  await drag(page, [1300, 220], [1317, 433]);
  let [j] = await byName(page, 'Jugador');
  assert.equal((j.x - 60) % 32, 0);
  assert.equal((j.y - 60) % 32, 0);

  // Smart guides while dragging: near the layout's left edge the label names it.
  await page.getByRole('button', { name: '▦ Grid ▾' }).click();
  await page.getByLabel('Ajustar a la cuadrícula (snap)').uncheck();
  await page.getByLabel(/Guías inteligentes/).check();
  await page.keyboard.press('Escape');
  [j] = await byName(page, 'Jugador');
  const a = await at(page, j.x, j.y);
  const b = await at(page, 68, j.y);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 8 });
  const labels = await page.evaluate(() => window.vEd.screen.canvas.tool.guides.map((g) => g.label));
  await keepShot('guides.png', page);
  await page.mouse.up();
  assert.ok(labels.includes('borde izquierdo del layout'), labels.join());
  assert.equal((await byName(page, 'Jugador'))[0].x, 60, 'pulled onto the edge');
  // With Alt the same move stays where it is dropped.
  await page.keyboard.down('Alt');
  await setZoom(page, 0.5, 700); // bring the left edge into view
  await drag(page, [60, j.y], [70, j.y]);
  await page.keyboard.up('Alt');
  assert.equal((await byName(page, 'Jugador'))[0].x, 70);

  // Ten quick nudges are one undo step.
  [j] = await byName(page, 'Jugador');
  await click(page, 70, j.y);
  for (let i = 0; i < 10; i++) await page.keyboard.press('ArrowDown');
  assert.equal((await byName(page, 'Jugador'))[0].y, j.y + 100);
  await page.keyboard.press('Control+z');
  assert.equal((await byName(page, 'Jugador'))[0].y, j.y);

  // Deleting the only "Meta" removes the condition and the action that used it.
  await setZoom(page, 0.5);
  await click(page, 1500, 540);
  await page.keyboard.press('Delete');
  await page.getByText('Se eliminaron 2 condición(es)/acción(es) que usaban el elemento borrado').waitFor();
  assert.equal((await byName(page, 'Meta')).length, 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('importing files: a damaged one is explained, an unusual one is reviewed, a good one opens', async () => {
  const { page, errors } = await openPage();
  const pick = async (name, text) => {
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: /Explorar archivos/ }).click();
    await (await chooser).setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
  };
  await pick('roto.vrn', '{"layouts": [');
  await page.getByText(/No se pudo abrir el proyecto\. El archivo está dañado o no es un proyecto de VORAN/).waitFor();
  await page.getByRole('button', { name: 'Aceptar' }).click();

  const odd = { name: 'Raro', layouts: [{ id: 1, w: 0, h: 100, layers: [], objects: [] }] };
  await pick('raro.json', JSON.stringify(odd));
  await page.getByText('Este proyecto tiene algo fuera de lo normal:').waitFor();
  await page.getByRole('button', { name: 'Cancelar' }).click();
  assert.equal(await page.locator('#start').isVisible(), true, 'cancelled: still on the start screen');

  await pick('raro.json', JSON.stringify(odd));
  await page.getByRole('button', { name: 'Abrir de todos modos' }).click();
  await page.locator('#editor').waitFor();
  assert.equal(await page.locator('.project-name').textContent(), 'Raro');
  assert.deepEqual(errors, []);
  await page.close();
});

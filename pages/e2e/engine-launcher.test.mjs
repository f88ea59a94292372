// The Engine page served by voran-testhost: real .vrn files through the scripted native dialogs,
// the title and autosave timers under the browser's clock control, drafts and their recovery,
// backups opened as copies, the start screen's project list, large projects in IndexedDB, F5/F6
// and the browser-shortcut guards of the launcher's fixed ports.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readdir, readFile, rm } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, pagesDir } from './support/browser.mjs';
import { startEngineHost } from './support/engine-host.mjs';
import { relayScripts, startLauncherHost } from './support/launcher-host.mjs';

let browser;
let host;
before(async () => {
  [browser, host] = await Promise.all([launchBrowser(), startEngineHost()]);
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls in Node (the page's own timers may be under clock control).
async function until(what, fn, ms = 8000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(40);
  }
}

// Every request to the launcher's own endpoints, with the headers the page sent.
function recordLauncher(page) {
  const sent = [];
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (url.pathname.startsWith('/__vl/')) sent.push({ path: url.pathname, headers: r.headers(), body: r.postData() ?? '' });
  });
  return sent;
}

async function engine(context, { clock = false } = {}) {
  const page = await context.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (clock) await page.clock.install();
  const sent = recordLauncher(page);
  await page.goto(host.url);
  await until('the bridge', () => page.evaluate(() => typeof window.vlAutoMin === 'function'));
  await page.evaluate(() => {
    window.__toasts = [];
    new MutationObserver((ms) => ms.forEach((m) => m.addedNodes.forEach((n) => {
      if (n.classList?.contains('toast')) window.__toasts.push(n.textContent);
    }))).observe(document.body, { childList: true });
  });
  return { page, sent, errors };
}

const titles = (sent) => sent.filter((s) => s.path === '/__vl/title').map((s) => s.body);
const saves = (sent) => sent.filter((s) => s.path === '/__vl/fs/save');
const status = (page) => page.locator('#status').textContent();
const toasts = (page) => page.evaluate(() => window.__toasts);
const edit = (page, bg) => page.evaluate((c) => window.vEd.session.step((d) => { d.layouts[0].bg = c; }), bg);
const dirty = (page) => page.evaluate(() => window.vEd.persistence.dirty());
const stored = (page, pid) => page.evaluate((k) => JSON.parse(localStorage.getItem('vyn:projects') || '{}')[k] ?? null, pid);

async function newProject(page, name) {
  await page.getByLabel('Nombre del proyecto').fill(name);
  await page.getByRole('button', { name: '＋ Proyecto vacío' }).click();
  return page.evaluate(() => window.vEd.session.doc.pid);
}

async function backToStart(page) {
  await page.getByRole('button', { name: '←' }).click();
  await page.getByRole('button', { name: 'Salir' }).click();
  await page.locator('#start').waitFor();
}

const row = (page, name) => page.locator('.recent-row', { has: page.getByText(name, { exact: true }) });

test('save as, saves with and without a backup, an edit during a save, the title, the reminder and autosave', async () => {
  const context = await browser.newContext();
  const { page, sent, errors } = await engine(context, { clock: true });
  const file = path.join(host.projects, 'Nave.vrn');
  await newProject(page, 'Nave');
  await page.clock.runFor(800);
  assert.equal(titles(sent).at(-1), 'VORAN Engine — Nave *', 'a project without a file is always dirty');

  // Unbound: one reminder, only after an edit and a whole interval since opening; never autosaved.
  await page.evaluate(() => window.vlSetAuto(1));
  assert.equal(await status(page), 'Guardado automático cada 1 min');
  await page.clock.runFor(61_000);
  assert.deepEqual(await toasts(page), [], 'no reminder without an edit');
  await edit(page, '#102030');
  await page.clock.runFor(16_000);
  await page.clock.runFor(120_000);
  assert.deepEqual(await toasts(page), ['Este proyecto aún no está guardado en un archivo: pulsa Guardar']);
  assert.equal(saves(sent).length, 0);

  // Ctrl+S without a file is "Guardar como…": the native dialog picks the file.
  await host.answer(file);
  await page.keyboard.press('Control+s');
  await until('save as', async () => (await status(page)) === '💾 Guardado en «Nave.vrn»');
  const saveAs = sent.find((s) => s.path === '/__vl/fs/saveas');
  assert.equal(saveAs.headers['x-vl-name'], 'Nave');
  assert.equal(saveAs.headers['x-vl-bk'], undefined, 'save as never asks for a backup');
  assert.equal(JSON.parse(await readFile(file, 'utf8')).layouts[0].bg, '#102030');
  await page.clock.runFor(700);
  assert.equal(titles(sent).at(-1), 'VORAN Engine — Nave');

  // The first save after binding asks for a backup, the next one (moments later) does not, one
  // more than three minutes later does again.
  await page.evaluate(() => window.vlSetAuto(0));
  const saveNow = async (bg) => {
    await edit(page, bg);
    const n = saves(sent).length;
    await page.keyboard.press('Control+s');
    await until('save', async () => saves(sent).length > n && (await status(page)) === '💾 Guardado' && !(await dirty(page)));
    return saves(sent).at(-1);
  };
  const first = await saveNow('#111111');
  assert.equal(first.headers['x-vl-bk'], '1');
  assert.match(first.headers['x-vl-stamp'], /^\d{4}-\d\d-\d\d \d\d-\d\d-\d\d$/);
  assert.equal(decodeURIComponent(first.headers['x-vl-path']), file);
  assert.equal((await saveNow('#222222')).headers['x-vl-bk'], '0');
  await page.clock.runFor(181_000);
  assert.equal((await saveNow('#333333')).headers['x-vl-bk'], '1');
  assert.equal((await readdir(path.join(host.projects, 'backups'))).length, 2);
  assert.equal(JSON.parse(await readFile(file, 'utf8')).layouts[0].bg, '#333333');

  // An edit while the save is outstanding keeps the project dirty.
  let release;
  await page.route('**/__vl/fs/save', async (route) => {
    await new Promise((r) => (release = r));
    await route.continue();
  });
  await edit(page, '#444444');
  await page.keyboard.press('Control+s');
  await until('the held save', () => release);
  await edit(page, '#555555');
  release();
  await until('the save answer', async () => (await status(page)) === '💾 Guardado');
  await page.unroute('**/__vl/fs/save');
  assert.equal(await dirty(page), true);
  await page.clock.runFor(700);
  assert.equal(titles(sent).at(-1), 'VORAN Engine — Nave *');

  // Autosave writes the dirty file once the interval has passed and says so in a toast.
  await page.evaluate(() => window.vlSetAuto(1));
  await page.clock.runFor(76_000);
  await until('autosave', async () => !(await dirty(page)));
  assert.match((await toasts(page)).at(-1), /^Auto-Save ✓ \d\d:\d\d$/);
  assert.equal(JSON.parse(await readFile(file, 'utf8')).layouts[0].bg, '#555555');
  assert.deepEqual(errors, []);
  await context.close();
});

test('drafts: closing keeps one, reopening asks only when it differs, a backup opens as an unbound copy', async () => {
  const context = await browser.newContext();
  let { page, sent, errors } = await engine(context);
  const file = path.join(host.projects, 'Borrador.vrn');
  const pid = await newProject(page, 'Borrador');
  await host.answer(file);
  await page.keyboard.press('Control+s');
  await until('save as', async () => (await status(page)) === '💾 Guardado en «Borrador.vrn»');
  await edit(page, '#0000aa');
  await page.keyboard.press('Control+s');
  await until('save', async () => !(await dirty(page)));

  // Closing the window writes the draft (not the file) and tells the launcher.
  await edit(page, '#00bb00');
  await page.evaluate(() => window.__vlClose());
  await until('closed', () => sent.some((s) => s.path === '/__vl/closed'));
  assert.equal(sent.find((s) => s.path === '/__vl/closed').headers['x-vl'], await page.evaluate(() => window.vEd.persistence.transport.session.tok));
  assert.deepEqual([(await stored(page, pid)).layouts[0].bg, (await stored(page, pid)).vlFile], ['#00bb00', file]);
  assert.equal(JSON.parse(await readFile(file, 'utf8')).layouts[0].bg, '#0000aa');
  await page.close();

  // Next start: the file is listed; opening it offers the newer draft.
  ({ page, sent, errors } = await engine(context));
  await row(page, 'Borrador').locator('.recent-open').click();
  const dlg = page.locator('.dlg');
  await assert.doesNotReject(dlg.getByText('¿Quieres recuperar el borrador?').waitFor());
  assert.match(await dlg.textContent(), /Se encontró un borrador de «Borrador» con cambios más recientes que el archivo \(guardado el .+\)\. Suele pasar cuando el Engine se cerró sin guardar\./);
  await dlg.getByRole('button', { name: 'Recuperar borrador' }).click();
  await until('the draft', async () => (await page.evaluate(() => window.vEd.session?.doc.layouts[0].bg)) === '#00bb00');
  assert.equal(await dirty(page), true, 'a recovered draft starts dirty');

  // Leaving saves the dirty file quietly; reopening finds a draft equal to the file: no question.
  await backToStart(page);
  assert.equal(JSON.parse(await readFile(file, 'utf8')).layouts[0].bg, '#00bb00');
  await row(page, 'Borrador').locator('.recent-open').click();
  await page.locator('#editor').waitFor();
  assert.equal(await page.locator('.dlg').count(), 0);
  assert.equal(await dirty(page), false);

  // A newer, different draft again, and this time the file is chosen.
  await edit(page, '#cc0000');
  await page.evaluate(() => window.__vlClose());
  await page.reload();
  await until('the bridge', () => page.evaluate(() => typeof window.vlAutoMin === 'function'));
  await row(page, 'Borrador').locator('.recent-open').click();
  await page.locator('.dlg').getByRole('button', { name: 'Usar el archivo' }).click();
  await until('the file', async () => (await page.evaluate(() => window.vEd.session?.doc.layouts[0].bg)) === '#00bb00');
  assert.equal(await dirty(page), false);

  // Backups: the list, then a copy that is bound to nothing; saving it asks for a new file.
  await backToStart(page);
  await row(page, 'Borrador').getByTitle('Copias de seguridad de este proyecto').click();
  await page.locator('.dlg').waitFor();
  await page.keyboard.press('Escape');
  await page.locator('.dlg').waitFor({ state: 'detached' });
  await row(page, 'Borrador').getByTitle('Copias de seguridad de este proyecto').click();
  const backups = page.locator('.dlg');
  await backups.getByText('🕘 Copias de seguridad').waitFor();
  assert.match(await backups.textContent(), /«Borrador» · se guardan en la carpeta «backups» junto al proyecto \(las 20 más recientes\)\./);
  assert.match(await backups.locator('.backup-row').first().textContent(), /\d+ KB/);
  await backups.getByRole('button', { name: 'Abrir copia' }).first().click();
  await until('the copy', async () => (await status(page)) === 'Copia abierta. Usa «Guardar como…» para conservarla como proyecto');
  assert.equal(await page.evaluate(() => window.vEd.persistence.binding.file), null);
  await host.answer(''); // the save dialog is cancelled: still unbound, nothing lost
  const asked = sent.filter((s) => s.path === '/__vl/fs/saveas').length;
  await page.keyboard.press('Control+s');
  await until('the save dialog', () => sent.filter((s) => s.path === '/__vl/fs/saveas').length > asked);
  await sleep(200);
  assert.equal(await page.evaluate(() => window.vEd.persistence.binding.file), null);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the project list: local-only projects, saving one as a file, a file deleted outside, deleting with backups', async () => {
  const context = await browser.newContext();
  const { page, errors } = await engine(context);
  const file = path.join(host.projects, 'Solo.vrn');
  await newProject(page, 'Solo');
  await backToStart(page);
  const local = page.locator('.recent-head', { hasText: 'Guardados solo en este equipo, sin archivo (1)' });
  await local.waitFor();
  assert.ok(await page.getByRole('heading', { name: /^Mis proyectos \(\d+\)$/ }).count(), 'the files of the earlier tests are listed');

  await host.answer(file);
  await row(page, 'Solo').getByTitle('Guardar como archivo…').click();
  await until('saved as a file', () => existsSync(file));
  await local.waitFor({ state: 'detached' });
  await row(page, 'Solo').getByTitle('Localizar: ver la ruta del archivo').waitFor();

  // The file disappears behind the launcher's back: its project is local-only again.
  await rm(file);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await local.waitFor();

  // Deleting a project file with its backups drops the file, the backups and its drafts.
  const borrador = path.join(host.projects, 'Borrador.vrn');
  const backupsOf = async () => (await readdir(path.join(host.projects, 'backups')).catch(() => [])).filter((n) => n.startsWith('Borrador - '));
  assert.ok((await backupsOf()).length > 0);
  await page.evaluate((p) => {
    const m = JSON.parse(localStorage.getItem('vyn:projects'));
    m.draftOfBorrador = { pid: 'draftOfBorrador', name: 'Borrador', updated: 1, vlFile: p };
    localStorage.setItem('vyn:projects', JSON.stringify(m));
  }, borrador);
  await row(page, 'Borrador').getByTitle('Borrar proyecto').click();
  const dlg = page.locator('.dlg');
  assert.match(await dlg.textContent(), /¿Borrar el proyecto «Borrador»\? El archivo se borra de forma definitiva\./);
  await dlg.getByLabel('Borrar también las copias de seguridad (carpeta backups)').check();
  await dlg.getByRole('button', { name: 'Borrar', exact: true }).click();
  await until('deleted', () => !existsSync(borrador));
  await until('the backups deleted', async () => (await backupsOf()).length === 0);
  await row(page, 'Borrador').waitFor({ state: 'detached' });
  assert.equal(await stored(page, 'draftOfBorrador'), null);
  assert.deepEqual(errors, []);
  await context.close();
});

test('VORAN Workspace lists the project files like the start screen and hosts the one picked, bound to its file', async () => {
  const context = await browser.newContext();
  const { page, errors } = await engine(context);
  const file = path.join(host.projects, 'Equipo.vrn');
  await newProject(page, 'Equipo');
  await host.answer(file);
  await page.keyboard.press('Control+s');
  await until('saved as a file', () => existsSync(file));
  await backToStart(page);
  await page.getByRole('button', { name: 'Entrar a Workspace →' }).click();
  // Nobody listens there: hosting starts and keeps trying, without leaving this machine.
  await page.locator('#wsh-relay').fill('ws://127.0.0.1:9');
  const equipo = page.locator('#wsh-recent .recent-row', { has: page.getByText('Equipo', { exact: true }) });
  await equipo.getByRole('button', { name: 'Alojar', exact: true }).click();
  await page.locator('#ws-key').waitFor();
  assert.match(await page.locator('#ws-key').textContent(), /^\d{6}$/);
  assert.equal(await page.evaluate(() => window.vEd.persistence.binding.file), file);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a project too big for local storage moves to IndexedDB and opens from there', async () => {
  const context = await browser.newContext();
  const { page, errors } = await engine(context);
  const pid = await newProject(page, 'Enorme');
  // About 12 MB of text: more than local storage holds for one origin.
  await page.evaluate(() => window.vEd.session.step((d) => { d.layouts[0].blob = 'x'.repeat(6_000_000); d.layouts[0].blob2 = 'y'.repeat(6_000_000); }));
  await until('the move', async () => (await status(page)) === '💾 Proyecto grande (audio/imágenes): guardado en el almacenamiento ampliado de este equipo');
  const stub = await stored(page, pid);
  assert.deepEqual(Object.keys(stub).sort(), ['_idb', 'name', 'updated']);
  await backToStart(page);
  await row(page, 'Enorme').locator('.recent-open').click();
  await until('opened from IndexedDB', () => page.evaluate(() => window.vEd.session?.doc.layouts[0].blob?.length === 6_000_000));
  assert.deepEqual(errors, []);
  await context.close();
});

test('F5 and F6 replay the last play; the launcher ports swallow browser shortcuts but not the page\'s', async () => {
  const context = await browser.newContext();
  const { page, sent } = await engine(context);
  await newProject(page, 'Teclas');
  await page.evaluate(() => (window.__same = 1));
  // Before any play F5 plays from the start in a separate game window.
  await page.keyboard.press('F5');
  await until('a game window', () => sent.some((s) => s.path === '/__vl/play'));
  await until('the answer', async () => (await status(page)) === 'Juego abierto en otra ventana');
  assert.equal(await page.evaluate(() => window.vRun), null);
  // F6 debugs the same start point inside the editor window.
  await page.keyboard.press('F6');
  await until('a game here', () => page.evaluate(() => !!window.vRun));
  assert.equal(sent.filter((s) => s.path === '/__vl/play').length, 1);
  // F5 again replays that last choice: here, while the running game is stopped first.
  await page.keyboard.press('F5');
  await sleep(300);
  assert.equal(sent.filter((s) => s.path === '/__vl/play').length, 1);
  assert.ok(await page.evaluate(() => !!window.vRun));
  assert.equal(await page.evaluate(() => window.__same), 1, 'F5 did not reload the page');
  await context.close();

  // The fixed launcher port: served here by the test itself (the page then stays a web page).
  const guarded = await browser.newContext();
  const html = await readFile(path.join(pagesDir(), 'Voran_Engine.html'));
  await guarded.route('http://127.0.0.1:17871/**', (route) =>
    new URL(route.request().url()).pathname === '/'
      ? route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html })
      : route.fulfill({ status: 404, body: '' }));
  const p = await guarded.newPage();
  await p.goto('http://127.0.0.1:17871/');
  await p.getByRole('button', { name: '＋ Proyecto vacío' }).click();
  await p.evaluate(() => {
    window.__seen = [];
    window.addEventListener('keydown', (e) => window.__seen.push([e.key, e.defaultPrevented]));
    window.addEventListener('contextmenu', (e) => window.__seen.push(['menu:' + e.target.tagName, e.defaultPrevented]));
  });
  for (const k of ['Control+r', 'Control+p', 'Control+f', 'Control+u', 'Control+o', 'Control+j', 'Control+h', 'Control+d', 'F3', 'F5', 'Alt+ArrowLeft', 'Alt+ArrowRight', 'Control+a']) await p.keyboard.press(k);
  await p.locator('aside.left').click({ button: 'right' });
  await p.getByRole('button', { name: 'Guardar' }).focus();
  await p.keyboard.press('Control+s');
  const seen = await p.evaluate(() => window.__seen);
  const prevented = Object.fromEntries(seen);
  for (const k of ['r', 'p', 'f', 'u', 'o', 'j', 'h', 'd', 'F3', 'F5', 'ArrowLeft', 'ArrowRight', 's']) assert.equal(prevented[k], true, k);
  assert.equal(prevented.a, false, 'Ctrl+A is left to the browser');
  assert.equal(seen.find(([k]) => k.startsWith('menu:'))[1], true);
  assert.equal(await p.locator('#status').textContent(), 'Guardado en este equipo', "the page's own Ctrl+S still saves");
  const inField = await p.evaluate(() => {
    const input = document.querySelector('#editor input') ?? document.body.appendChild(document.createElement('input'));
    const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    input.dispatchEvent(e);
    const drop = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() });
    drop.dataTransfer.items.add(new File(['x'], 'juego.vrn'));
    document.body.dispatchEvent(drop);
    return { menu: e.defaultPrevented, drop: drop.defaultPrevented, effect: drop.dataTransfer.dropEffect };
  });
  assert.deepEqual(inField, { menu: false, drop: true, effect: 'none' });
  await guarded.close();
});

test('closing the Engine window runs the close handshake: the draft is written, the file is not', async () => {
  const launcher = await startLauncherHost();
  const context = await browser.newContext();
  let stopRelay = () => {};
  try {
    const home = await context.newPage();
    await home.addInitScript(() => localStorage.setItem('vl_upd_url', 'http://127.0.0.1:9'));
    await home.goto(launcher.url);
    await home.locator('.card[data-id="engine"] .open:not([disabled])').click();
    const url = await until('the Engine window', () => launcher.windowUrl('engine'));
    const page = await context.newPage();
    const sent = recordLauncher(page);
    await page.goto(url);
    stopRelay = relayScripts(launcher, 'engine', page);
    await until('the bridge', () => page.evaluate(() => typeof window.vlAutoMin === 'function'));
    const pid = await newProject(page, 'Cierre');
    await edit(page, '#abcdef');
    await launcher.close('engine');
    await until('the window closed', async () => (await launcher.windowUrl('engine')) === null, 10_000);
    assert.ok(sent.some((s) => s.path === '/__vl/closed'));
    assert.equal(saves(sent).length + sent.filter((s) => s.path === '/__vl/fs/saveas').length, 0);
    assert.equal((await stored(page, pid)).layouts[0].bg, '#abcdef');
  } finally {
    stopRelay();
    await context.close();
    await launcher.stop();
  }
});

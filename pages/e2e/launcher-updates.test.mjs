// The launcher page against voran-testhost and a loopback update server: signed releases found,
// verified and installed; pending releases of open products; every refusal; the summary.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { generateKeyPairSync } from 'node:crypto';
import { gzipSync } from 'node:zlib';
import { launchBrowser, repoRoot } from './support/browser.mjs';
import { relayScripts, startLauncherHost } from './support/launcher-host.mjs';
import { ENTRY, gzip, makeSigningKey, productPage, publish, publishRaw, tarOf } from './support/releases.mjs';
import { startUpdateServer } from './support/update-server.mjs';

const shots = path.join(repoRoot, 'pages', 'test-results');
let browser;
let tmp;
let key;

before(async () => {
  browser = await launchBrowser();
  tmp = await mkdtemp(path.join(os.tmpdir(), 'voran-upd-'));
  key = await makeSigningKey(tmp);
  await mkdir(shots, { recursive: true });
});
after(async () => {
  await browser?.close();
  await rm(tmp, { recursive: true, force: true });
});

// One launcher (test host + page) and one empty update server per test.
async function setup(t, { pubkey = key.pub, storage = {}, updateBase } = {}) {
  const dir = await mkdtemp(path.join(tmp, 'srv-'));
  const out = path.join(dir, 'updates');
  await mkdir(out);
  const server = await startUpdateServer(out);
  const host = await startLauncherHost({ pubkey });
  const context = await browser.newContext({ viewport: { width: 1100, height: 720 } });
  const seed = { vl_upd_url: updateBase ?? server.base, ...storage };
  await context.addInitScript((items) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
  }, seed);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => d.dismiss());
  const stops = [];
  t.after(async () => {
    for (const s of stops) s();
    await context.close();
    await host.stop();
    await server.close();
  });
  const open = async () => {
    await page.goto(host.url);
    stops.push(relayScripts(host, 'main', page));
  };
  return { server, out, host, page, context, errors, open, stops };
}

const statusText = (page, id) => page.locator(`.card[data-id="${id}"] .ut`).textContent();

async function waitStatus(page, id, predicate, timeout = 15_000) {
  await page.waitForFunction(
    ([pid, src]) => {
      const el = document.querySelector(`.card[data-id="${pid}"] .ut`);
      return !!el && new Function('t', `return ${src}`)(el.textContent);
    },
    [id, predicate],
    { timeout },
  );
  return statusText(page, id);
}

async function checkNow(page, id) {
  await page.locator(`.card[data-id="${id}"] [data-act="check"]`).click();
}

describe('launcher page updates', () => {
  test('with nothing published both products are up to date', async (t) => {
    const s = await setup(t);
    await s.open();
    for (const id of ['engine', 'mobile']) {
      assert.match(await waitStatus(s.page, id, "t.startsWith('Al día')"), /^Al día · comprobado \d\d:\d\d$/);
    }
    assert.equal(await s.page.locator('.card').count(), 3);
    assert.equal(await s.page.locator('#vlver').textContent(), 'VORAN Launcher v0.0.1');
    await s.page.screenshot({ path: path.join(shots, 'launcher-idle.png') });
    assert.deepEqual(s.errors, []);
  });

  test('a newer release installs, switches state.json and marks the card', async (t) => {
    const s = await setup(t);
    await publish(key, s.out, 'engine', '1.1.0', { seq: 4, notes: 'Nuevo editor | Menos errores' });
    const pkgPath = '/stable/engine/1.1.0/engine-1.1.0.tar.gz';
    s.server.delay(pkgPath, 1200);
    await s.open();
    await s.page.waitForSelector('#vlups');
    assert.equal(await s.page.locator('#vlups h1').textContent(), 'Actualizando VORAN Engine');
    assert.equal(await s.page.locator('#vlups .vers').textContent(), 'v0.0.1 → v1.1.0');
    await s.page.screenshot({ path: path.join(shots, 'launcher-updating.png') });
    await s.page.waitForSelector('#vlups.done', { timeout: 15_000 });
    assert.equal(await s.page.locator('#vlups .okname').textContent(), 'VORAN Engine v1.1.0');
    await s.page.screenshot({ path: path.join(shots, 'launcher-updated.png') });
    await s.page.waitForSelector('#vlups', { state: 'detached', timeout: 10_000 });
    await s.page.waitForSelector('.card[data-id="engine"].fresh.glow');
    assert.equal(await s.page.locator('.card[data-id="engine"] .freshmark').textContent(), '✔ Actualizado');
    assert.equal(await s.page.locator('.card[data-id="engine"] .badge').textContent(), 'v1.1.0');
    assert.equal((await s.host.state()).engine, '1.1.0');
    const installed = await readFile(path.join(s.host.products, 'engine', '1.1.0', ENTRY.engine), 'utf8');
    assert.equal(installed, productPage('1.1.0'));
    assert.deepEqual(await s.page.evaluate(() => [localStorage.vl_seq_engine, localStorage.vl_fresh_engine]), ['4', '1.1.0']);
    assert.equal(await s.page.locator('#vlsummary').count(), 0, 'a single install shows no summary');
    // Opening the product clears the mark.
    await s.page.locator('.card[data-id="engine"] [data-act="open"]').click();
    await s.page.waitForFunction(() => !document.querySelector('.card[data-id="engine"].fresh'));
    assert.equal(await s.page.locator('.card[data-id="engine"] .rs').textContent(), 'En ejecución');
    assert.match(await s.page.locator('.card[data-id="engine"] .seen').textContent(), /^Última vez que entraste: v1\.1\.0 · hace un momento$/);
  });

  test('a release for an open product waits, tells the product, and installs once it closes', async (t) => {
    const s = await setup(t);
    await s.open();
    await waitStatus(s.page, 'mobile', "t.startsWith('Al día')");
    await s.page.locator('.card[data-id="mobile"] [data-act="open"]').click();
    await s.page.waitForFunction(() => document.querySelector('.card[data-id="mobile"] .rs')?.textContent === 'En ejecución');
    // The product window: the Mobile page from its product server, fed the scripts the launcher evaluates in it.
    const product = await s.context.newPage();
    await product.goto(await s.host.windowUrl('mobile'));
    s.stops.push(relayScripts(s.host, 'mobile', product));
    await publish(key, s.out, 'mobile', '1.2.0', { seq: 2 });
    await checkNow(s.page, 'mobile');
    assert.equal(await waitStatus(s.page, 'mobile', "t.startsWith('v1.2.0')"), 'v1.2.0 lista · se instala sola al cerrarlo');
    await product.waitForSelector('#vupbar', { timeout: 10_000 });
    assert.equal(await product.locator('#vupbar span').textContent(),
      'VORAN Mobile se actualizó (v1.2.0). Recarga para usar la versión nueva.');
    assert.deepEqual(await product.evaluate(() => window.vUpd.pending()), { ver: '1.2.0', build: '' });
    assert.equal((await s.host.state()).mobile, '0.0.1', 'nothing changes while the product is open');
    await s.host.close('mobile');
    await s.page.waitForSelector('.card[data-id="mobile"].fresh', { timeout: 20_000 });
    assert.equal((await s.host.state()).mobile, '1.2.0');
    assert.match(await statusText(s.page, 'mobile'), /^Al día · comprobado/);
    assert.equal(await s.page.locator('.card[data-id="mobile"] .rs').textContent(), 'Instalado');
  });

  test('two products updated in one sweep show the summary', async (t) => {
    const s = await setup(t);
    await publish(key, s.out, 'engine', '2.0.0', { notes: 'Capas | Luces' });
    await publish(key, s.out, 'mobile', '2.0.0');
    await s.open();
    await s.page.waitForSelector('#vlsummary', { timeout: 30_000 });
    assert.equal(await s.page.locator('#vlsummary h3').textContent(), 'Se actualizaron 2 productos');
    await s.page.screenshot({ path: path.join(shots, 'launcher-summary.png') });
    const items = await s.page.locator('#vlsummary .sumitem').allTextContents();
    assert.equal(items.length, 2);
    assert.match(items[0], /VORAN Engine\s*v0\.0\.1 → v2\.0\.0\s*Capas\nLuces/);
    assert.match(items[1], /VORAN Mobile\s*v0\.0\.1 → v2\.0\.0\s*Sin notas de cambios para esta versión\./);
    await s.page.locator('#vlsummary [data-close]').click();
    assert.equal(await s.page.locator('#vlsummary').count(), 0);
    assert.deepEqual(await s.host.state(), { engine: '2.0.0', mobile: '2.0.0' });
  });

  test('keys are swallowed while the Update Screen shows; Escape closes panels afterwards', async (t) => {
    const s = await setup(t);
    await publish(key, s.out, 'engine', '1.0.1');
    s.server.delay('/stable/engine/1.0.1/engine-1.0.1.tar.gz', 1500);
    s.server.delay('/stable/engine/latest.json', 800);
    await s.open();
    await s.page.evaluate(() => {
      window.keysSeen = 0;
      document.addEventListener('keydown', () => window.keysSeen++);
    });
    await s.page.locator('#vlcfg').click();
    await s.page.waitForSelector('#vlups');
    await s.page.keyboard.press('Escape');
    await s.page.keyboard.press('a');
    assert.equal(await s.page.evaluate(() => window.keysSeen), 0);
    assert.equal(await s.page.locator('#vlsettings').count(), 1, 'Escape did not close the panel');
    await s.page.waitForSelector('#vlups', { state: 'detached', timeout: 15_000 });
    await s.page.keyboard.press('Escape');
    assert.equal(await s.page.locator('#vlsettings').count(), 0);
  });
});

describe('launcher page refusals', () => {
  // Envelope problems end in the card's status line.
  const envelopeCases = [
    ['server error', async (s) => s.server.override('/stable/engine/latest.json', (_q, r) => r.writeHead(500).end()),
      'El servidor de actualizaciones respondió 500'],
    ['not an envelope', async (s) => s.server.override('/stable/engine/latest.json', (_q, r) => r.end('{"manifest":{}}')),
      'Respuesta de actualizaciones no válida'],
    ['signed by another key', async (s) => {
      const other = generateKeyPairSync('ed25519').privateKey;
      await publishRaw(key, s.out, 'engine', '1.5.0', gzip(tarOf([{ name: ENTRY.engine, data: productPage('1.5.0') }])), { sigKey: other });
    }, 'La firma de la actualización NO es válida: se ignoró.'],
    ['format as text', async (s) => publishRaw(key, s.out, 'engine', '1.5.0', Buffer.from('x'), { manifest: { format: '1' } }),
      'Manifiesto de actualización no válido'],
    ['expired', async (s) => publishRaw(key, s.out, 'engine', '1.5.0', Buffer.from('x'), { manifest: { expires: '2020-01-01T00:00:00Z' } }),
      'La actualización publicada está caducada'],
    ['needs a newer launcher', async (s) => publish(key, s.out, 'engine', '1.5.0', { minLauncher: '9.0.0' }),
      'Esta actualización necesita un Launcher más nuevo (9.0.0)'],
    ['older sequence', async (s) => publish(key, s.out, 'engine', '1.5.0', { seq: 3 }),
      'Actualización más vieja que una ya instalada (descartada)', { vl_seq_engine: '4' }],
  ];
  for (const [name, arrange, message, storage] of envelopeCases) {
    test(`envelope: ${name}`, async (t) => {
      const s = await setup(t, { storage });
      await arrange(s);
      await s.open();
      assert.equal(await waitStatus(s.page, 'engine', `t === ${JSON.stringify(message)}`), message);
      assert.ok(!s.server.requests.some((r) => r.endsWith('.tar.gz')), 'no package download');
      assert.equal((await s.host.state()).engine, '0.0.1');
    });
  }

  const page15 = productPage('1.5.0');
  const good = () => gzip(tarOf([{ name: ENTRY.engine, data: page15 }]));
  // Package problems end in the Update Screen's failure view.
  const packageCases = [
    ['package missing', async (s) => {
      await publish(key, s.out, 'engine', '1.5.0');
      await rm(path.join(s.out, 'stable/engine/1.5.0/engine-1.5.0.tar.gz'));
    }, 'No se pudo descargar (servidor: 404)'],
    ['more bytes than announced', async (s) => {
      const pkg = good();
      await publishRaw(key, s.out, 'engine', '1.5.0', pkg, { manifest: { size: pkg.length - 1 } });
    }, 'El archivo descargado es más grande de lo anunciado'],
    ['fewer bytes than announced', async (s) => {
      const pkg = good();
      await publishRaw(key, s.out, 'engine', '1.5.0', pkg, { manifest: { size: pkg.length + 1 } });
    }, 'El tamaño de lo descargado no coincide'],
    ['altered package', async (s) => {
      await publish(key, s.out, 'engine', '1.5.0');
      const file = path.join(s.out, 'stable/engine/1.5.0/engine-1.5.0.tar.gz');
      const bytes = await readFile(file);
      bytes[bytes.length - 12] ^= 0xff;
      await writeFile(file, bytes);
    }, 'El SHA-256 no coincide: archivo dañado o alterado'],
    ['damaged tar', async (s) => publishRaw(key, s.out, 'engine', '1.5.0', gzip(tarOf([{ name: ENTRY.engine, data: page15, sizeField: '77777777' }]))),
      'Paquete dañado'],
    // Signed, a few hundred KiB, and 128 MiB once unpacked: the page stops at what a package can hold.
    ['gzip bomb', async (s) => {
      const head = tarOf([{ name: 'junk', data: '', sizeField: (128 * 1024 * 1024).toString(8) }]).subarray(0, 512);
      const bomb = gzipSync(Buffer.concat([head, Buffer.alloc(128 * 1024 * 1024)]), { level: 1 });
      await publishRaw(key, s.out, 'engine', '1.5.0', bomb);
    }, 'Paquete dañado'],
    ['entry inside a folder', async (s) => publishRaw(key, s.out, 'engine', '1.5.0', gzip(tarOf([{ name: `./${ENTRY.engine}`, data: page15 }]))),
      'El paquete no trae el programa esperado'],
    ['not an html page', async (s) => publishRaw(key, s.out, 'engine', '1.5.0', gzip(tarOf([{ name: ENTRY.engine, data: 'x' + page15 }]))),
      'El contenido del paquete no es válido'],
    ['no version declaration', async (s) => publishRaw(key, s.out, 'engine', '1.5.0', gzip(tarOf([{ name: ENTRY.engine, data: productPage('1.5.0', 4096, 'window.VVER="1.5.0"') }]))),
      'El programa del paquete no declara la versión 1.5.0'],
  ];
  for (const [name, arrange, message] of packageCases) {
    test(`package: ${name}`, async (t) => {
      const s = await setup(t);
      await arrange(s);
      await s.open();
      await s.page.waitForSelector('#vlups.failed', { timeout: 15_000 });
      assert.equal(await s.page.locator('#vlups h1').textContent(), 'No se pudo actualizar');
      assert.equal(await s.page.locator('#vlups .ftext').textContent(), `${message} Tu versión actual sigue funcionando.`);
      if (name === 'altered package') await s.page.screenshot({ path: path.join(shots, 'launcher-failure.png') });
      await s.page.locator('#vlups .close').click();
      assert.equal(await waitStatus(s.page, 'engine', `t === ${JSON.stringify(message)}`), message);
      assert.equal(await s.page.evaluate(() => localStorage.vl_failed_engine), '1.5.0');
      assert.equal((await s.host.state()).engine, '0.0.1');
      // The next automatic sweep does not try the failed version again.
      const downloads = s.server.requests.filter((r) => r.endsWith('.tar.gz')).length;
      await s.page.evaluate(() => window.__VL.checkAll());
      assert.equal(await statusText(s.page, 'engine'), 'La última instalación falló. Pulsa «Buscar ahora» para reintentar.');
      assert.equal(s.server.requests.filter((r) => r.endsWith('.tar.gz')).length, downloads);
    });
  }

  test('a launcher without a key reports it and never downloads', async (t) => {
    const empty = path.join(tmp, 'empty.pem');
    await writeFile(empty, '');
    const s = await setup(t, { pubkey: empty });
    await publish(key, s.out, 'engine', '1.5.0');
    await s.open();
    for (const id of ['engine', 'mobile']) {
      assert.equal(await waitStatus(s.page, id, "t.startsWith('Falta')"), 'Falta la llave de verificación (ejecuta preparar_llave.ps1 y recompila)');
    }
    assert.deepEqual(s.server.requests, []);
  });

  test('a latest.json that stalls after its headers ends as offline, and the retry checks again', async (t) => {
    const s = await setup(t);
    s.server.override('/stable/engine/latest.json', (_req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.flushHeaders();
    });
    await s.open();
    assert.equal(await waitStatus(s.page, 'engine', "t.startsWith('Sin')", 30_000), 'Sin conexión con el servidor de actualizaciones');
    assert.match(await waitStatus(s.page, 'mobile', "t.startsWith('Al día')"), /^Al día/);
    s.server.clear();
    await checkNow(s.page, 'engine');
    assert.match(await waitStatus(s.page, 'engine', "t.startsWith('Al día')"), /^Al día/);
  });

  test('an unreachable server shows the offline line with a retry link', async (t) => {
    const s = await setup(t, { updateBase: 'http://127.0.0.1:9' });
    await s.open();
    assert.equal(await waitStatus(s.page, 'engine', "t.startsWith('Sin')"), 'Sin conexión con el servidor de actualizaciones');
    assert.equal(await s.page.locator('.card[data-id="engine"] [data-act="check"]').textContent(), 'Reintentar');
  });
});

// The page's save path (button → local copy → request → file) against the bare HTTP save of the
// same bytes by curl, both against one voran-testhost.
import { execFileSync } from 'node:child_process';
import { readFile, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser } from '../../pages/e2e/support/browser.mjs';
import { startEngineHost } from '../../pages/e2e/support/engine-host.mjs';

const RUNS = Number(process.argv[2] || 7);
const SIZE = 20_000_000;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const host = await startEngineHost();
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(host.url);
  await page.waitForFunction(() => typeof window.vlAutoMin === 'function');
  await page.getByLabel('Nombre del proyecto').fill('Bench');
  await page.getByRole('button', { name: '＋ Proyecto vacío' }).click();
  // About 20 MB of text inside the document, the way embedded images and sounds make it big.
  await page.evaluate((size) => window.vEd.session.step((d) => { d.layouts[0].blob = 'x'.repeat(size); }), SIZE);
  const file = path.join(host.projects, 'Bench.vrn');
  await host.answer(file);
  await page.evaluate(() => window.vlSaveAs());
  await page.waitForFunction(() => window.vEd.persistence.binding.file !== null, null, { timeout: 60_000 });
  const token = await page.evaluate(() => window.vEd.persistence.transport.session.tok);

  const pageSave = async (i) => {
    await page.evaluate((c) => window.vEd.session.step((d) => { d.layouts[0].bg = c; }), `#0000${String(i).padStart(2, '0')}`);
    const start = performance.now();
    await page.getByRole('button', { name: 'Guardar', exact: true }).click();
    await page.waitForFunction(() => !window.vEd.persistence.dirty() && window.vEd.persistence.binding.busy === 0, null, { polling: 5, timeout: 60_000 });
    return performance.now() - start;
  };
  const body = path.join(host.home, 'body.json');
  await writeFile(body, await readFile(file));
  const curlSave = () => {
    const start = performance.now();
    const code = execFileSync('curl', ['-s', '-o', '/dev/null', '-w', '%{http_code}',
      '-H', `x-vl: ${token}`, '-H', 'sec-fetch-site: same-origin', '-H', `origin: ${host.url.replace(/\/$/, '')}`,
      '-H', `x-vl-path: ${encodeURIComponent(file)}`, '-H', 'x-vl-bk: 0', '-H', 'Content-Type: text/plain',
      '--data-binary', `@${body}`, `${host.url}__vl/fs/save`]).toString();
    if (code !== '200') throw new Error(`curl save answered ${code}`);
    return performance.now() - start;
  };

  const ours = [];
  const reference = [];
  await pageSave(0); // warm-up: the first save after binding also makes a backup
  for (let i = 1; i <= RUNS; i++) {
    reference.push(curlSave());
    ours.push(await pageSave(i));
    await sleep(50);
  }
  const size = (await stat(file)).size;
  const r = median(reference), o = median(ours);
  console.log(`saving a ${(size / 1e6).toFixed(1)} MB project, ${RUNS} runs each, medians:`);
  console.log(`  curl POST /__vl/fs/save (reference)  ${r.toFixed(1).padStart(8)} ms`);
  console.log(`  page "Guardar" to file on disk       ${o.toFixed(1).padStart(8)} ms   ratio ${(o / r).toFixed(2)}`);
} finally {
  await browser.close();
  await host.stop();
}

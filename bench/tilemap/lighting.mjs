// Lighting frame benchmark in headless Chromium: one 1280 × 720 frame of a layout with 50 lights
// casting shadows and 300 shadow casters, against the same frame drawn without the lighting module
// in the same page. Static lights reuse their shadow polygons; moving lights recompute them.
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchBrowser } from '../../pages/e2e/support/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pages = path.resolve(here, '..', '..', 'pages');
const FRAMES = Number(process.env.FRAMES || 30);
const RUNS = Number(process.env.RUNS || 3);

const out = await mkdtemp(path.join(os.tmpdir(), 'lighting-bench-'));
try {
  execFileSync(path.join(pages, 'node_modules', '.bin', 'esbuild'), [path.join(here, 'lighting-frame.ts'), '--bundle', '--format=iife',
    '--log-level=warning', `--outfile=${path.join(out, 'bench.js')}`], { stdio: 'inherit' });
  await writeFile(path.join(out, 'bench.html'), '<!doctype html><meta charset="utf-8"><body><script src="bench.js"></script></body>');
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto(pathToFileURL(path.join(out, 'bench.html')).href);
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await page.evaluate((n) => window.lightingBench(n), FRAMES));
    const median = (k) => runs.map((r) => r[k]).sort((a, b) => a - b)[Math.floor(runs.length / 2)];
    const m = Object.fromEntries(['plain', 'lit', 'plainMoving', 'litMoving'].map((k) => [k, median(k)]));
    const f = (v) => v.toFixed(2);
    console.log(`lighting frame, 50 lights + 300 shadow casters, 1280x720, median of ${RUNS} runs of ${FRAMES} frames`);
    console.log(`  without lighting:            ${f(m.plain)} ms/frame`);
    console.log(`  with lighting, still lights: ${f(m.lit)} ms/frame   ratio ${f(m.lit / m.plain)}`);
    console.log(`  without lighting, moving:    ${f(m.plainMoving)} ms/frame`);
    console.log(`  with lighting, moving:       ${f(m.litMoving)} ms/frame   ratio ${f(m.litMoving / m.plainMoving)}`);
  } finally {
    await browser.close();
  }
} finally {
  await rm(out, { recursive: true, force: true });
}

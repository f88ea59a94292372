// Lighting frame benchmark in headless Chromium: bundles frame.ts into a page, runs it and prints
// its report (the frame with 50 shadow-casting lights and 300 shadow casters, still and moving,
// against the same frame drawn without the lighting module in the same page).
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
  execFileSync(path.join(pages, 'node_modules', '.bin', 'esbuild'), [path.join(here, 'frame.ts'), '--bundle', '--format=iife',
    '--log-level=warning', `--outfile=${path.join(out, 'bench.js')}`], { stdio: 'inherit' });
  await writeFile(path.join(out, 'bench.html'), '<!doctype html><meta charset="utf-8"><body><script src="bench.js"></script></body>');
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto(pathToFileURL(path.join(out, 'bench.html')).href);
    const lines = await page.evaluate(([runs, frames]) => window.lightingBench(runs, frames), [RUNS, FRAMES]);
    console.log(lines.join('\n'));
  } finally {
    await browser.close();
  }
} finally {
  await rm(out, { recursive: true, force: true });
}

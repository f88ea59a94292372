// Shared helpers for browser tests: Debian's Chromium driven by playwright-core.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..', '..');
export const buildDir = () => process.env.VORAN_BUILD_DIR || path.join(repoRoot, 'build');
export const pagesDir = () => path.join(buildDir(), 'pages');

export const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// A fresh persistent-less browser; callers close it.
export async function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS, // playwright gives every launch a fresh temporary profile
  });
}

// The headless Engine command line of the build being tested (`voran-engine new`, `export` …).
export const engineCli = (...args) => execFileSync('node', [path.join(pagesDir(), 'voran-engine.mjs'), ...args], { encoding: 'utf8' });

// Keeps a screenshot for a look when VORAN_E2E_SHOTS names a folder.
export async function keepShot(name, page) {
  const shots = process.env.VORAN_E2E_SHOTS;
  if (!shots) return;
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, name) });
}

// A new page of the built Engine with the starter game open in the editor, collecting page errors.
export async function openStarterGame(browser, viewport = { width: 1280, height: 760 }) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(path.join(pagesDir(), 'Voran_Engine.html')).href);
  await page.getByRole('button', { name: 'Plantillas y ejemplos' }).click();
  await page.getByRole('button', { name: /Juego inicial/ }).click();
  return { page, errors };
}

// Smoke test: each built page opens in Chromium and declares its version.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, pagesDir } from './support/browser.mjs';

test('every built page is a self-contained document that declares its version', async () => {
  const browser = await launchBrowser();
  try {
    for (const file of ['index.html', 'Voran_Engine.html', 'Voran_Mobile.html']) {
      const html = await readFile(path.join(pagesDir(), file), 'utf8');
      assert.ok(html.startsWith('<!doctype html>'), file);
      assert.ok(html.slice(0, 1000).includes("window.VVER='0.0.1'"), file);
      const page = await browser.newPage();
      await page.setContent(html);
      assert.equal(await page.evaluate(() => window.VVER), '0.0.1');
      assert.equal(await page.evaluate(() => window.VBUILD), '2026.11.27');
      await page.close();
    }
  } finally {
    await browser.close();
  }
});

test('the Engine page marks its editor so that a game page can cut it out', async () => {
  const html = await readFile(path.join(pagesDir(), 'Voran_Engine.html'), 'utf8');
  assert.match(html, /\/\*@ED:home\*\/[\s\S]+\/\*@\/ED:home\*\//);
  assert.match(html, /<!--@ED:markup-->[\s\S]+<!--@\/ED:markup-->/);
  const cut = html
    .replace(/\/\*@ED:([\w-]+)\*\/[\s\S]*?\/\*@\/ED:\1\*\//g, '')
    .replace(/<!--@ED:markup-->[\s\S]*?<!--@\/ED:markup-->/, '');
  for (const text of ['Nuevo objeto: elige un tipo', 'Proyectos recientes', 'id="editor"']) assert.ok(!cut.includes(text), text);
  // What is left still parses as script.
  for (const [, script] of cut.matchAll(/<script[^>]*>([\s\S]*?)<\/script>/g)) new Function(script);
});

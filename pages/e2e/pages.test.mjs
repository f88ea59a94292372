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

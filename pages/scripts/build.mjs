// Builds the three self-contained pages (launcher, Engine, Mobile) and the Node CLI.
//
// Each page is one HTML file: its template from src/<page>/page.html with the bundled CSS and
// script inlined. Product pages get the shared update-notice script appended at the very end.
// Usage: node scripts/build.mjs [--out DIR]
import { build } from 'esbuild';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const outArg = process.argv.indexOf('--out');
const outDir = outArg > 0 ? path.resolve(process.argv[outArg + 1]) : path.join(root, 'dist');

// The version every built page declares; the native catalog carries the same value.
export const PAGE_VERSION = process.env.VORAN_PAGE_VERSION || '0.0.1';
export const PAGE_BUILD = process.env.VORAN_PAGE_BUILD || '2026.11.27';

const pages = [
  { dir: 'launcher', file: 'index.html', product: false },
  { dir: 'engine', file: 'Voran_Engine.html', product: 'engine' },
  { dir: 'mobile', file: 'Voran_Mobile.html', product: 'mobile' },
];

async function bundle(entry, platform = 'browser', define = {}) {
  const result = await build({
    define,
    entryPoints: [entry],
    bundle: true,
    write: false,
    format: platform === 'browser' ? 'iife' : 'esm',
    platform,
    target: platform === 'browser' ? ['chrome110', 'safari16'] : ['node20'],
    minify: platform === 'browser',
    legalComments: 'none',
    charset: 'utf8',
    outdir: 'out',
    loader: { '.css': 'css' },
  });
  const files = { js: '', css: '' };
  for (const f of result.outputFiles) {
    if (f.path.endsWith('.js') || f.path.endsWith('.mjs')) files.js += f.text;
    else if (f.path.endsWith('.css')) files.css += f.text;
  }
  return files;
}

// Text inlined into <script> or <style> must not close its element early.
const inlineSafe = (text) => text.replace(/<\/(script|style)/gi, '<\\/$1');

function versionScript() {
  return `<script>window.VVER='${PAGE_VERSION}';window.VBUILD='${PAGE_BUILD}';</script>`;
}

async function buildPage(page) {
  const srcDir = path.join(root, 'src', page.dir);
  const template = await readFile(path.join(srcDir, 'page.html'), 'utf8');
  const { js, css } = await bundle(path.join(srcDir, 'main.ts'));
  let html = template
    .replace('<!--VERSION-->', () => versionScript())
    .replace('<!--STYLE-->', () => `<style>${inlineSafe(css)}</style>`)
    .replace('<!--SCRIPT-->', () => `<script>${inlineSafe(js)}</script>`);
  if (page.product) {
    // The notice is the same script in every product page except for its product id constant.
    const notice = await bundle(path.join(root, 'src', 'common', 'update-notice', 'main.ts'), 'browser', {
      VUPD_PRODUCT: JSON.stringify(page.product),
    });
    html = html.replace(/\s*$/, '') + `\n<script id="vupd">${inlineSafe(notice.js)}</script>\n`;
  }
  if (!/^<!doctype html>/.test(html)) throw new Error(`${page.file}: the template must begin with <!doctype html>`);
  await writeFile(path.join(outDir, page.file), html);
}

async function main() {
  await mkdir(outDir, { recursive: true });
  await Promise.all(pages.map((p) => buildPage(p)));
  const cli = await bundle(path.join(root, 'cli', 'voran-engine.ts'), 'node');
  await writeFile(path.join(outDir, 'voran-engine.mjs'), cli.js);
  console.log(`pages built in ${path.relative(process.cwd(), outDir) || '.'}`);
}

main().catch((err) => {
  console.error(err.message || err);
  process.exit(1);
});

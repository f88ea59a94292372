// Builds the three self-contained pages (launcher, Engine, Mobile) and the Node CLI.
//
// Each page is one HTML file: its template from src/<page>/page.html with the bundled CSS and
// script inlined. Product pages get the shared update-notice script appended at the very end.
// Usage: node scripts/build.mjs [--out DIR]
import { build } from 'esbuild';
import { readFileSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const outArg = process.argv.indexOf('--out');
const outDir = outArg > 0 ? path.resolve(process.argv[outArg + 1]) : path.join(root, 'dist');

// The version every built page declares; the native catalog carries the same value.
// The CMake build passes it; run on its own, the build reads it from the same project() line.
export const PAGE_VERSION = process.env.VORAN_PAGE_VERSION || projectVersion();
export const PAGE_BUILD = process.env.VORAN_PAGE_BUILD || '2026.11.27';

function projectVersion() {
  const cmake = readFileSync(path.join(root, '..', 'CMakeLists.txt'), 'utf8');
  return /project\([^)]*VERSION\s+(\d+\.\d+\.\d+)/.exec(cmake)[1];
}

const pages = [
  { dir: 'launcher', file: 'index.html', product: false },
  // The editor is a page part after the entry: game pages cut it out between its marks.
  { dir: 'engine', file: 'Voran_Engine.html', product: 'engine', parts: ['editor/index.ts'] },
  { dir: 'mobile', file: 'Voran_Mobile.html', product: 'mobile' },
];

// Editor-only code carries the marks `/*! @ED:name */` … `/*! @/ED:name */` in the source (legal
// comments, so the minifier keeps them in place); the page gets them as `/*@ED:name*/`.
const markers = (js) => js.replace(/\/\*! @(\/?)ED:([\w-]+) \*\//g, '/*@$1ED:$2*/');

async function bundle(entry, platform = 'browser', define = {}, parts = []) {
  const input = parts.length
    ? { stdin: { contents: [entry, ...parts].map((f) => `import ${JSON.stringify('./' + path.relative(path.dirname(entry), f))};`).join('\n'), resolveDir: path.dirname(entry), sourcefile: 'page.ts', loader: 'ts' } }
    : { entryPoints: [entry] };
  const result = await build({
    define,
    ...input,
    bundle: true,
    write: false,
    format: platform === 'browser' ? 'iife' : 'esm',
    platform,
    target: platform === 'browser' ? ['chrome110', 'safari16'] : ['node20'],
    minify: platform === 'browser',
    legalComments: parts.length ? 'inline' : 'none',
    charset: 'utf8',
    outdir: 'out',
    loader: { '.css': 'css' },
  });
  const files = { js: '', css: '' };
  for (const f of result.outputFiles) {
    if (f.path.endsWith('.js') || f.path.endsWith('.mjs')) files.js += markers(f.text);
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
  const { js, css } = await bundle(path.join(srcDir, 'main.ts'), 'browser', {}, (page.parts ?? []).map((f) => path.join(srcDir, f)));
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

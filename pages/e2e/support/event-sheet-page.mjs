// Builds the event-sheet test page (harness + editor code) with esbuild into a temporary folder.
import { build } from 'esbuild';
import { mkdtemp, writeFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

export async function buildEventSheetPage() {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'voran-es-'));
  const out = await build({
    entryPoints: [path.join(here, 'event-sheet-harness.ts')],
    bundle: true, write: false, format: 'iife', target: 'es2022', outdir: dir,
    loader: { '.css': 'css' }, logLevel: 'silent',
  });
  const js = out.outputFiles.find((f) => f.path.endsWith('.js')).text;
  const css = out.outputFiles.filter((f) => f.path.endsWith('.css')).map((f) => f.text).join('\n');
  const html = `<!doctype html><html lang="es"><head><meta charset="utf-8"><title>Hoja de eventos</title>
<style>html,body{margin:0;height:100%;background:#0b0c10;color:#e8e9f0;font-family:system-ui,sans-serif}
#sheet{height:calc(100% - 24px)}#status{height:24px;font-size:12px;padding:0 8px}</style><style>${css}</style></head>
<body><div id="sheet"></div><div id="status"></div><script>${js.replace(/<\/script/gi, '<\\/script')}</script></body></html>`;
  const file = path.join(dir, 'event-sheet.html');
  await writeFile(file, html);
  return { url: pathToFileURL(file).href, cleanup: () => rm(dir, { recursive: true, force: true }) };
}

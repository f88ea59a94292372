// Measures the layout editor in Chromium against plain references run in the same page.
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchBrowser } from '../../pages/e2e/support/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pagesDir = path.resolve(here, '..', '..', 'pages');
const FRAMES = Number(process.env.FRAMES || 120);
const RUNS = Number(process.env.RUNS || 5);

// A fresh build of the pages, so the benchmark measures the sources as they are.
const out = await mkdtemp(path.join(os.tmpdir(), 'editor-bench-'));
execFileSync('node', [path.join(pagesDir, 'scripts', 'build.mjs'), '--out', out], { stdio: 'ignore' });
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1600, height: 900 } });
  await page.goto(pathToFileURL(path.join(out, 'Voran_Engine.html')).href);
  await page.waitForFunction(() => window.vEd);

  const drag = await page.evaluate(({ FRAMES }) => {
    // Sprite frames: five small PNGs made here, shared by the 3,000 instances.
    const pngs = ['#ff5b6b', '#35d0a5', '#7c5cff', '#ffb347', '#4dabf7'].map((c) => {
      const cv = document.createElement('canvas');
      cv.width = cv.height = 32;
      const g = cv.getContext('2d');
      g.fillStyle = c;
      g.fillRect(0, 0, 32, 32);
      g.fillStyle = '#000';
      g.fillRect(8, 8, 16, 16);
      return cv.toDataURL('image/png');
    });
    const objects = [];
    let id = 100;
    const reps = pngs.map((d, i) => ({ id: id++, name: `Tipo_${i}`, type: 'sprite', layer: 1, x: 100 + i * 50, y: 100, w: 48, h: 48, color: '#fff',
      anims: [{ id: id++, name: 'Idle', fps: 8, loop: true, frames: [{ id: id++, d }] }], cur: 0 }));
    for (const r of reps) r.cur = r.anims[0].id;
    objects.push(...reps);
    let seed = 7;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    while (objects.length < 3000) {
      const r = reps[objects.length % reps.length];
      objects.push({ ...structuredClone(r), id: id++, tp: r.id, x: Math.round(rnd() * 3800), y: Math.round(rnd() * 2100) });
    }
    const doc = { pid: 'pbench', name: 'Banco', next: id + 10, sheets: [{ id: 2, name: 'E', events: [] }], vars: [], sounds: [],
      layouts: [{ id: 3, name: 'Grande', w: 3840, h: 2160, bg: '#2a2d3a', sheet: 2, active: 1, layers: [{ id: 1, name: 'L', vis: true, lock: false }], objects }] };
    window.vEd.open(doc);
    return new Promise((resolve) => setTimeout(() => resolve(pngs.length), 300));
  }, { FRAMES });
  void drag;

  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const dragTimes = [], plainTimes = [];
  for (let run = 0; run < RUNS; run++) {
    const r = await page.evaluate(({ FRAMES }) => {
      const app = window.vEd;
      const s = app.session, view = app.screen.canvas, tool = view.tool;
      const layout = s.layout;
      const moving = layout.objects.slice(5, 205);
      s.select(moving.map((o) => o.id));
      view.draw();
      const ctx = view.canvas.getContext('2d');
      const flush = () => ctx.getImageData(0, 0, 1, 1);
      const first = moving[0];
      tool.down(first.x, first.y, {});
      const editor = [];
      for (let i = 1; i <= FRAMES; i++) {
        const t0 = performance.now();
        tool.move(first.x + 3, first.y + 2, { alt: true });
        view.draw();
        flush();
        editor.push(performance.now() - t0);
      }
      tool.up();
      // The reference: the same images at the same places with the same transform, nothing else.
      const cam = view.cam();
      const w = view.canvas.clientWidth, h = view.canvas.clientHeight, dpr = window.devicePixelRatio || 1;
      const images = new Map();
      for (const o of layout.objects) {
        const rep = layout.objects.find((x) => x.id === (o.tp ?? o.id));
        const src = rep.anims[0].frames[0].d;
        if (!images.has(src)) { const im = new Image(); im.src = src; images.set(src, im); }
      }
      const plain = [];
      for (let i = 1; i <= FRAMES; i++) {
        const t0 = performance.now();
        ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
        ctx.fillStyle = '#101218';
        ctx.fillRect(0, 0, w, h);
        ctx.translate(w / 2, h / 2);
        ctx.scale(cam.z, cam.z);
        ctx.translate(-cam.x, -cam.y);
        for (const o of layout.objects) {
          const rep = o.tp ? layout.objects.find((x) => x.id === o.tp) : o;
          ctx.drawImage(images.get(rep.anims[0].frames[0].d), o.x - o.w / 2, o.y - o.h / 2, o.w, o.h);
        }
        flush();
        plain.push(performance.now() - t0);
      }
      const med = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
      return { editor: med(editor), plain: med(plain) };
    }, { FRAMES });
    dragTimes.push(r.editor);
    plainTimes.push(r.plain);
  }
  const dragMs = median(dragTimes), plainMs = median(plainTimes);

  // Opening: a project of about 5 MB (3,000 instances and embedded images).
  const open = [], parse = [], reads = [];
  for (let run = 0; run < RUNS; run++) {
    const r = await page.evaluate(async () => {
      const doc = structuredClone(window.vEd.session.doc);
      doc.pid = 'popen' + Math.random().toString(36).slice(2);
      const filler = 'data:image/png;base64,' + 'A'.repeat(4096);
      let i = 0;
      while (JSON.stringify(doc).length < 5_000_000) doc.layouts[0].objects[i++ % 3000].anims[0].frames.push({ id: 900000 + i, d: filler });
      const text = JSON.stringify(doc);
      const t0 = performance.now();
      JSON.parse(text);
      const parseMs = performance.now() - t0;
      const view = () => window.vEd.screen?.canvas;
      // Reading a picked file is the browser's Blob read, measured apart.
      const tr = performance.now();
      await new File([text], 'grande.vrn').text();
      const readMs = performance.now() - tr;
      const t1 = performance.now();
      await window.vEd.openText(text);
      const v = view();
      // The first frame painted by the new editor screen.
      await new Promise((resolve) => {
        const wait = () => (v.frames > 0 && v !== undefined ? resolve() : requestAnimationFrame(wait));
        wait();
      });
      v.canvas.getContext('2d').getImageData(0, 0, 1, 1);
      return { open: performance.now() - t1, parse: parseMs, read: readMs, bytes: text.length };
    });
    open.push(r.open);
    parse.push(r.parse);
    reads.push(r.read);
    if (run === 0) console.log(`project text: ${(r.bytes / 1_000_000).toFixed(1)} MB`);
  }
  const openMs = median(open), parseMs = median(parse);
  console.log(`drag redraw, 3000 instances, 200 dragged: editor ${dragMs.toFixed(2)} ms/frame, plain canvas loop ${plainMs.toFixed(2)} ms/frame, ratio ${(dragMs / plainMs).toFixed(2)}`);
  console.log(`open 5 MB project to first painted frame: editor ${openMs.toFixed(1)} ms, JSON.parse ${parseMs.toFixed(1)} ms, ratio ${(openMs / parseMs).toFixed(2)}`);
  console.log(`  (reading the same text back from a File in this Chromium: ${median(reads).toFixed(1)} ms more when it comes from the picker)`);
} finally {
  await browser.close();
  await rm(out, { recursive: true, force: true });
}

// Browser side of the lighting benchmark: a 1920 × 1080 layout with 300 shadow casters and 50
// lights casting shadows, drawn with the game's own scene drawing into a 1280 × 720 canvas, timed
// with and without the lighting module in the same page, the lights still and moving. Bundled by
// lighting.mjs and run in headless Chromium; prints nothing itself, it returns the report.
import { catalogue, MODULES } from '../../pages/src/engine/modules';
import { drawRun } from '../../pages/src/engine/render';
import { buildCatalogue, startHeadless, type Inst } from '../../pages/src/engine/runtime';
import { alternate, median, msPer, ratio } from '../timing';

type J = any; // eslint-disable-line @typescript-eslint/no-explicit-any

function level(): J {
  let seed = 11;
  const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const objects: J[] = [];
  let id = 100;
  for (let i = 0; i < 300; i++) {
    objects.push({ id: id++, name: `Bloque_${i}`, type: 'sprite', layer: 1, x: Math.round(rnd() * 1900), y: Math.round(rnd() * 1060),
      w: 30 + Math.round(rnd() * 40), h: 30 + Math.round(rnd() * 40), color: '#8a8f9c', rot: i % 5 === 0 ? 30 : 0, bhv: [{ id: id++, t: 'shadowc', on: true, p: { soft: i % 3 === 0 ? 1 : 0 } }] });
  }
  for (let i = 0; i < 50; i++) {
    objects.push({ id: id++, name: `Farol_${i}`, type: 'sprite', layer: 1, x: Math.round(rnd() * 1900), y: Math.round(rnd() * 1060), w: 12, h: 12, color: '#ffffff',
      bhv: [{ id: id++, t: 'light', on: true, p: { radius: 220, shadow: 1, cone: i % 4 === 0 ? 90 : 360, color: i % 2 ? '#ffc266' : '#66ccff' } }] });
  }
  return {
    pid: 'pbench', name: 'Luces', next: id + 10, vars: [], sounds: [], sheets: [{ id: 2, name: 'E', events: [] }],
    layouts: [{ id: 3, name: 'Noche', w: 1920, h: 1080, bg: '#3a3f55', sheet: 2, active: 1, layers: [{ id: 1, name: 'L', vis: true }],
      objects, light: { on: 1, amb: '#0b1230', lvl: 80, res: 60, max: 50, above: 0, sh: 1 } }],
  };
}

const withoutLighting = buildCatalogue(MODULES.filter((m) => m.id !== 'lighting'));

// Milliseconds per frame over `frames` frames. With `move`, every light drifts 1.5 px a frame in
// a direction of its own, so it never comes back to a place it was drawn at: its shadows are cast
// afresh every frame, as for a torch carried by a running character.
function measure(lit: boolean, move: boolean, frames: number, canvas: HTMLCanvasElement): number {
  const game = startHeadless(level(), { catalogue, seed: 1 });
  const rs = game.rs;
  const cat = lit ? catalogue : withoutLighting;
  const lights = rs.instances.filter((i: Inst) => String(i.name).startsWith('Farol_'));
  const ctx = canvas.getContext('2d')!;
  // Reading a pixel waits for the canvas to be drawn.
  const flush = () => ctx.getImageData(0, 0, 1, 1);
  drawRun(canvas, rs, cat);
  flush();
  return msPer(() => {
    if (move) lights.forEach((l: Inst, i: number) => {
      l.x += 1.5 * Math.cos(2.39996 * i);
      l.y += 1.5 * Math.sin(2.39996 * i);
    });
    rs.clock.time += 1 / 60;
    drawRun(canvas, rs, cat);
    flush();
  }, frames, { clock: () => performance.now() });
}

const f = (v: number) => v.toFixed(2);

// Runs of the four frames in turn; the report's lines with medians and ratios.
(window as J).lightingBench = (runs: number, frames: number): string[] => {
  const canvas = document.createElement('canvas');
  canvas.width = 1280;
  canvas.height = 720;
  document.body.append(canvas);
  const [plain, lit, plainMoving, litMoving] = alternate(runs,
    () => measure(false, false, frames, canvas), () => measure(true, false, frames, canvas),
    () => measure(false, true, frames, canvas), () => measure(true, true, frames, canvas)).map(median);
  return [
    `lighting frame, 50 lights + 300 shadow casters, 1280x720, median of ${runs} runs of ${frames} frames`,
    `  without lighting:            ${f(plain)} ms/frame`,
    `  with lighting, still lights: ${f(lit)} ms/frame   ratio ${ratio(lit, plain)}`,
    `  without lighting, moving:    ${f(plainMoving)} ms/frame`,
    `  with lighting, moving:       ${f(litMoving)} ms/frame   ratio ${ratio(litMoving, plainMoving)}`,
    `  moving lights against still ones: ratio ${ratio(litMoving, lit)}`,
  ];
};

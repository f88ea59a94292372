// Game audio in Chromium: an exported game plays a synthetic sound through Web Audio (the signal
// reaches the output, seen by an analyser the test hangs on it), the pause ducks the tracks'
// volume gains and brings them back, and a sound that fails to decode is silent with one message
// while the game goes on.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { engineCli, launchBrowser } from './support/browser.mjs';

const cli = engineCli;

// Records the graph as the game builds it: oscillators, connections, scheduled parameter values,
// and an analyser fed with everything that reaches the output.
function recordGraph() {
  const rec = { osc: [], edges: [], analyser: null };
  window.__audio = rec;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (to, ...rest) {
    rec.edges.push([this, to]);
    if (to instanceof AudioDestinationNode) {
      if (!rec.analyser) {
        rec.analyser = this.context.createAnalyser();
        rec.analyser.fftSize = 2048;
      }
      connect.call(this, rec.analyser);
    }
    return connect.call(this, to, ...rest);
  };
  // Where each parameter was last sent (a node with nothing to play is not rendered, so the value
  // Chromium reports for it can lag behind what was scheduled).
  for (const name of ['setValueAtTime', 'linearRampToValueAtTime']) {
    const schedule = AudioParam.prototype[name];
    AudioParam.prototype[name] = function (v, t) {
      this.__sent = v;
      return schedule.call(this, v, t);
    };
  }
  const createOscillator = BaseAudioContext.prototype.createOscillator;
  BaseAudioContext.prototype.createOscillator = function () {
    const o = createOscillator.call(this);
    rec.osc.push(o);
    return o;
  };
}

const BROKEN = 'data:audio/wav;base64,UklGRgAAAABXQVZFZGF0YQAAAAA=';
const project = {
  pid: 'paudio', name: 'Sonidos', next: 100,
  layouts: [{ id: 1, name: 'Nivel', w: 1920, h: 1080, sheet: 2, active: 10, layers: [{ id: 10, name: 'L0', vis: true }], objects: [] }],
  sheets: [{ id: 2, name: 'Eventos', events: [
    { conds: [{ id: 'start', p: {} }], acts: [{ id: 'play', p: { snd: 5, track: 21 } }], subs: [] },
    { conds: [{ id: 'every', p: { sec: '0.25' } }], acts: [{ id: 'play', p: { snd: 'syn:boom', track: 20, vp: '=50 * 2' } }], subs: [] },
    { conds: [{ id: 'keyHit', p: { key: 'KeyP' } }], acts: [{ id: 'pause', p: { audio: 1, duck: '30', fade: '0' } }], subs: [] },
    { conds: [{ id: 'isPaused', p: {} }, { id: 'keyHit', p: { key: 'KeyR' } }], acts: [{ id: 'resume', p: {} }], subs: [] },
  ] }],
  vars: [], sounds: [{ id: 5, name: 'roto', d: BROKEN }],
  tracks: [{ id: 20, name: 'Efectos', vol: 1, mute: false }, { id: 21, name: 'Voces', vol: 1, mute: false }],
};

let browser;
let dir;
before(async () => {
  browser = await launchBrowser();
  dir = await mkdtemp(path.join(tmpdir(), 'voran-audio-'));
});
after(async () => {
  await browser?.close();
  await rm(dir, { recursive: true, force: true });
});

// Where the tracks' volume gains were sent: volume → panner → master → output.
const trackVolumes = () => {
  const { edges } = window.__audio;
  const into = (set) => new Set(edges.filter(([, to]) => set.has(to)).map(([from]) => from));
  const master = into(new Set(edges.filter(([, to]) => to instanceof AudioDestinationNode).map(([, to]) => to)));
  const panners = into(master);
  return [...into(panners)].filter((n) => n instanceof GainNode).map((g) => Math.round(g.gain.__sent * 1000) / 1000);
};

test('a game plays through Web Audio, ducks it while paused, and a broken sound is silent with one message', async () => {
  const file = path.join(dir, 'sonidos.vrn');
  await writeFile(file, JSON.stringify(project));
  const html = path.join(dir, 'sonidos.html');
  cli('export', file, '--out', html);

  const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(recordGraph);
  await page.goto(pathToFileURL(html).href);
  await page.getByRole('button', { name: '▶ Jugar', exact: true }).click();
  await page.waitForFunction(() => window.vRun && window.vRun.clock.tick > 5);

  // The synthetic explosion: a sawtooth sweeping down, and signal at the output.
  await page.waitForFunction(() => window.__audio.osc.length >= 2);
  assert.equal(await page.evaluate(() => window.__audio.osc[0].type), 'sawtooth');
  await page.waitForFunction(() => {
    const a = window.__audio.analyser;
    if (!a || a.context.state !== 'running') return false;
    const d = new Float32Array(a.fftSize);
    a.getFloatTimeDomainData(d);
    return d.some((v) => Math.abs(v) > 0.01);
  }, null, { timeout: 10000 });

  // The broken sound: one warning, the game keeps running, nothing thrown.
  await page.waitForFunction(() => window.vRun.game.warnings.some((w) => w.includes('«roto»')));
  assert.deepEqual(await page.evaluate(() => window.vRun.game.warnings.filter((w) => w.includes('«roto»'))),
    ['⚠ No se pudo reproducir el sonido «roto». El archivo parece estar dañado o no es del tipo esperado.']);

  // Pause ducks both tracks to 30 %; resuming brings them back.
  assert.deepEqual(await page.evaluate(trackVolumes), [1, 1]);
  await page.keyboard.press('KeyP');
  await page.waitForFunction(() => window.vRun.paused);
  await page.waitForFunction(`(${trackVolumes})().every((v) => v === 0.3)`);
  const tick = await page.evaluate(() => window.vRun.clock.tick);
  await page.keyboard.press('KeyR');
  await page.waitForFunction(() => !window.vRun.paused);
  await page.waitForFunction(`(${trackVolumes})().every((v) => v === 1)`);
  assert.ok((await page.evaluate(() => window.vRun.clock.tick)) > tick);
  assert.deepEqual(errors, []);
  await page.close();
});

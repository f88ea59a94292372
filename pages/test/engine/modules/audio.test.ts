// Audio tracks in running games: the mixer's graph (nodes, gains, panners, sources) read from a
// silent graph, the audio actions and conditions, the pause's effect on tracks, emitters, decoding
// failures and stops while a sound is still decoding.
import { afterEach, describe, expect, it } from 'vitest';
import {
  SilentGraph, SilentParam, soundDuration, stopGameAudio, useAudioGraph, type AudioGraph, type BufferLike,
} from '../../../src/engine/modules/audio';
import { runHeadless } from '../../../src/engine/runtime';
import { catalogue } from '../../../src/engine/modules';
import { Runner, a, c, ev, obj, project, type J } from '../runtime/fixture';

// An 8-bit mono PCM WAV of silence (byte rate = sample rate), as a data URL.
export function wav(seconds: number, rate = 8000): string {
  const n = Math.round(seconds * rate);
  const b = Buffer.alloc(44 + n, 128);
  b.write('RIFF', 0);
  b.writeUInt32LE(36 + n, 4);
  b.write('WAVE', 8);
  b.write('fmt ', 12);
  b.writeUInt32LE(16, 16);
  b.writeUInt16LE(1, 20);
  b.writeUInt16LE(1, 22);
  b.writeUInt32LE(rate, 24);
  b.writeUInt32LE(rate, 28);
  b.writeUInt16LE(1, 32);
  b.writeUInt16LE(8, 34);
  b.write('data', 36);
  b.writeUInt32LE(n, 40);
  return 'data:audio/wav;base64,' + b.toString('base64');
}

const SOUNDS = [
  { id: 50, name: 'musica', d: wav(4), ls: 1, le: 3 },
  { id: 51, name: 'golpe', d: wav(0.5) },
  { id: 52, name: 'roto', d: 'data:audio/wav;base64,AAAAAAAA' },
  { id: 53, name: 'al revés', d: wav(4), ls: 1, le: 0.5 },
];
const TRACKS = [{ id: 70, name: 'Música', vol: 0.8 }, { id: 71, name: 'Efectos' }];

function game(events: J[], opts: { objects?: J[]; tracks?: J[] | null } = {}): Runner {
  const p = project({ events, objects: opts.objects });
  p.sounds = structuredClone(SOUNDS);
  if (opts.tracks !== null) p.tracks = structuredClone(opts.tracks ?? TRACKS);
  return new Runner(p);
}

// A game on a silent graph the test can look into (the page's graph seam).
function onGraph(events: J[], opts: { objects?: J[]; tracks?: J[] | null } = {}): { r: Runner; g: SilentGraph } {
  let r: Runner | null = null;
  const g = new SilentGraph(() => (r ? r.game.nowMs / 1000 : 0));
  useAudioGraph(() => g);
  r = game(events, opts);
  return { r, g };
}

const nodes = (g: SilentGraph, kind: string): J[] => g.created.filter((n) => n.kind === kind) as J[];
const audio = (r: Runner): J => (r.summary as J).audio;
const track = (r: Runner, name: string): J => audio(r).tracks.find((t: J) => t.name === name);
const onStart = (...acts: J[]) => ev([c('start')], acts);
const onKey = (key: string, ...acts: J[]) => ev([c('keyHit', { key })], acts);
const play = (snd: number | string, trackId: number | string, extra: J = {}) => a('play', { snd, track: trackId, ...extra });

afterEach(() => useAudioGraph(null));

describe('tracks and voices', () => {
  it('a project without tracks plays on "Pista 1" … and a deleted track means the first', () => {
    const r = game([onStart(play(51, 99), play(51, 3))], { tracks: null }).step(1);
    expect(audio(r).tracks.map((t: J) => [t.name, t.voices.length])).toEqual([['Pista 1', 1], ['Pista 3', 1]]);
    expect(r.game.project.tracks).toBeUndefined(); // the document is left alone
  });

  it('wires voice → distance → panner → track input → volume → panner → master → output', () => {
    const { r, g } = onGraph([onStart(play(51, 70, { vp: '=25 * 2' }))]);
    r.step(1);
    const [master, input, volume, vol, distG] = nodes(g, 'gain');
    const [trackPanner, voicePanner] = nodes(g, 'panner');
    const src = nodes(g, 'buffer')[0];
    expect(master.outputs).toEqual([g.destination]);
    expect([input.outputs[0], volume.outputs[0], trackPanner.outputs[0]]).toEqual([volume, trackPanner, master]);
    expect([src.outputs[0], vol.outputs[0], distG.outputs[0], voicePanner.outputs[0]]).toEqual([vol, distG, voicePanner, input]);
    expect([volume.gain.value, vol.gain.value, src.buffer.duration, src.loop]).toEqual([0.8, 0.5, 0.5, false]);
  });

  it('a fade-in starts at 0.0001 and reaches the volume after its seconds', () => {
    const { r } = onGraph([onStart(play(50, 70, { loop: 1, vp: '60', fade: 1, fsec: '1' }), play(50, 71, { loop: 1, vp: '0', fade: 1, fsec: '1' }))]);
    r.step(1);
    expect([track(r, 'Música').voices[0].vol, track(r, 'Efectos').voices[0].vol]).toEqual([0, 0]);
    r.step(30);
    expect(track(r, 'Música').voices[0].vol).toBeCloseTo(0.3, 1);
    r.step(31);
    expect([track(r, 'Música').voices[0].vol, track(r, 'Efectos').voices[0].vol]).toEqual([0.6, 0]);
  });

  it('the 49th simultaneous voice on one track is not played', () => {
    const acts = Array.from({ length: 49 }, () => play(50, 70, { loop: 1 }));
    const { r, g } = onGraph([onStart(...acts, play(50, 71, { loop: 1 }))]);
    r.step(1);
    expect([track(r, 'Música').voices.length, track(r, 'Efectos').voices.length, nodes(g, 'buffer').length]).toEqual([48, 1, 49]);
  });

  it.each([
    // [sound, loop flag, expected loop, loopStart, loopEnd]
    ['ls 1, le 3 loops between 1 s and 3 s', 50, 1, true, 1, 3],
    ['ls 1, le 0.5 loops the whole sound', 53, 1, true, 0, 0],
    ['without the loop flag there is no loop', 50, 0, false, 0, 0],
  ])('%s', (_n, snd, loop, wantLoop, start, end) => {
    const { r, g } = onGraph([onStart(play(snd, 70, { loop }))]);
    r.step(1);
    const src = nodes(g, 'buffer')[0];
    expect([src.loop, src.loopStart, src.loopEnd]).toEqual([wantLoop, start, end]);
  });

  it('a voice leaves its track when its sound ends; the conditions follow', () => {
    const events = [
      onStart(play(51, 70)),
      ev([c('trkPlaying', { track: 70 })], [a('addVar', { var: 1, value: '1' })]),
      ev([c('sndIdle', { snd: 51 })], [a('addVar', { var: 2, value: '1' })]),
    ];
    const p = project({ events, vars: [{ id: 1, name: 'sonando', type: 'number', v: '0' }, { id: 2, name: 'quieto', type: 'number', v: '0' }] });
    p.sounds = structuredClone(SOUNDS);
    const r = new Runner(p).step(60); // 1 s; the sound lasts 0.5 s
    const [playing, idle] = [r.g('sonando') as number, r.g('quieto') as number];
    expect(playing).toBeGreaterThanOrEqual(29);
    expect(playing).toBeLessThanOrEqual(32);
    expect(playing + idle).toBe(60);
  });
});

describe('synthetic sounds', () => {
  it.each([
    // [id, wave, from Hz, to Hz, seconds]
    ['syn:coin', 'triangle', 900, 1400, 0.16],
    ['syn:boom', 'sawtooth', 140, 30, 0.5],
    ['syn:nada', 'square', 660, 660, 0.12], // an unknown key plays the beep
  ])('%s: wave, sweep and envelope, then the voice ends', (id, wave, f0, f1, dur) => {
    const { r, g } = onGraph([onStart(play(id, 71))]);
    r.step(1);
    const osc = nodes(g, 'oscillator')[0];
    const env = nodes(g, 'gain').find((n) => n.outputs[0] === nodes(g, 'gain')[3]);
    const t0 = osc.startAt;
    expect(osc.type).toBe(wave);
    expect([osc.frequency.at(t0), osc.frequency.at(t0 + dur)]).toEqual([f0, f1]);
    expect(osc.frequency.at(t0 + dur / 2)).toBeCloseTo(f0 * Math.sqrt(f1 / f0), 6); // exponential sweep
    expect([env.gain.at(t0), env.gain.at(t0 + dur)]).toEqual([0.3, 0.001]);
    expect(osc.stopAt).toBeCloseTo(t0 + dur, 9);
    expect(track(r, 'Efectos').voices).toHaveLength(1);
    r.step(Math.ceil(dur * 60) + 1);
    expect(track(r, 'Efectos').voices).toHaveLength(0);
  });
});

describe('track actions', () => {
  it('volume up, down and set ramp over their seconds; mute ramps in 0.03 s; the master follows', () => {
    const { r } = onGraph([
      onStart(play(50, 70, { loop: 1 })),
      onKey('KeyA', a('setVol', { track: 70, vp: '40', sec: '1' })),
      onKey('KeyB', a('volUp', { track: 70, amt: '100', sec: '0' })),
      onKey('KeyC', a('muteTrack', { track: 70, mode: 2 })),
      onKey('KeyD', a('masterVol', { vp: '150', sec: '0.5' })),
    ]);
    r.step(1).step(1, { down: ['KeyA'] }).step(30);
    expect(track(r, 'Música').gain).toBeCloseTo(0.6, 1); // half way from 0.8 to 0.4
    r.step(31);
    expect([track(r, 'Música').vol, track(r, 'Música').gain]).toEqual([0.4, 0.4]);
    r.step(1, { up: ['KeyA'], down: ['KeyB'] }).step(1);
    expect(track(r, 'Música').gain).toBe(1); // clamped to 1, at once
    r.step(1, { up: ['KeyB'], down: ['KeyC'] }).step(3);
    expect([track(r, 'Música').mute, track(r, 'Música').gain]).toEqual([true, 0]);
    r.step(1, { up: ['KeyC'], down: ['KeyD'] }).step(31);
    expect(audio(r).master).toBe(1.5);
  });

  it.each([
    // [speed %, rate]
    ['0', 1],
    ['500', 4],
    ['50', 0.5],
  ])('"Velocidad de reproducción" %s %% plays at %d × (track and voices)', (rate, want) => {
    const { r, g } = onGraph([onStart(play(50, 70, { loop: 1 }), a('pitch', { track: 70, rate }), play(50, 70, { loop: 1 }))]);
    r.step(1);
    expect(nodes(g, 'buffer').map((s) => s.playbackRate.value)).toEqual([want, want]);
    expect(track(r, 'Música').rate).toBe(want);
  });

  it('mono switches the track input to one channel and back; pan ramps the track panner', () => {
    const { r, g } = onGraph([
      onStart(a('mono', { track: 71, mode: 0 }), a('panTrack', { track: 71, pan: '-150', sec: '0' })),
      onKey('KeyM', a('mono', { track: 71, mode: 2 })),
    ]);
    r.step(1);
    const input = nodes(g, 'gain')[1];
    expect([input.channelCount, input.channelCountMode, nodes(g, 'panner')[0].pan.value]).toEqual([1, 'explicit', -1]);
    r.step(1, { down: ['KeyM'] });
    expect([input.channelCount, input.channelCountMode, track(r, 'Efectos').mono]).toEqual([2, 'max', false]);
  });

  it('"Parar pista" with fade keeps the voice while it fades, then stops it; other tracks go on', () => {
    const { r, g } = onGraph([
      onStart(play(50, 70, { loop: 1 }), play(50, 71, { loop: 1 })),
      onKey('KeyS', a('stopTrack', { track: 70, fade: 1, fsec: '1' })),
    ]);
    r.step(1).step(1, { down: ['KeyS'] }).step(30);
    expect(track(r, 'Música').voices[0].vol).toBeCloseTo(0.5, 1);
    r.step(32);
    expect([track(r, 'Música').voices.length, track(r, 'Efectos').voices.length]).toEqual([0, 1]);
    expect(nodes(g, 'buffer')[0].ended).toBe(true);
  });

  it('"Detener todo el audio" stops every voice, forgets the tracks and resets the master', () => {
    const { r } = onGraph([
      onStart(play(50, 70, { loop: 1 }), a('masterVol', { vp: '20' }), a('setVol', { track: 70, vp: '10' })),
      onKey('KeyX', a('stopSnd')),
      onKey('KeyY', play(50, 70, { loop: 1 })),
    ]);
    r.step(2).step(1, { down: ['KeyX'] });
    expect(audio(r)).toEqual({ master: 1, tracks: [] });
    r.step(1, { up: ['KeyX'], down: ['KeyY'] });
    expect([track(r, 'Música').gain, track(r, 'Música').voices.length]).toEqual([0.8, 1]); // back to the project's volume
  });
});

describe('emitters', () => {
  const camera = { x: 960, y: 540 }; // the camera point of a 1920 × 1080 layout
  it.each([
    // [emitter offset from the camera point, pan flag, dist flag, expected pan, expected distance gain]
    ['960 px right pans fully right', 960, 0, 1, 0, 1, 1],
    ['480 px left pans half left', -480, 0, 1, 0, -0.5, 1],
    ['600 px away plays at half volume', 0, 600, 0, 1, 0, 0.5],
    ['1200 px away is silent', 1200, 0, 1, 1, 1, 0],
  ])('%s', (_n, dx, dy, pan, dist, wantPan, wantGain) => {
    const e = obj(5, 'Altavoz', camera.x + dx, camera.y + dy);
    const { r } = onGraph([onStart(a('playFrom', { snd: 50, track: 70, loop: 1, pan, dist, range: '1200' }, 5))], { objects: [e] });
    r.step(1);
    expect(track(r, 'Música').voices.map((v: J) => [v.pan, v.dist])).toEqual([[wantPan, wantGain]]);
  });

  it('"Reproducir audio desde este objeto" plays once per picked instance, each its own emitter (pan on by default)', () => {
    const left = obj(5, 'Altavoz', 480, 540), right = obj(6, 'Altavoz', 1440, 540, { tp: 5 });
    const { r } = onGraph([onStart(a('playFrom', { snd: 'syn:hit', track: 71 }, 5))], { objects: [left, right] });
    r.step(1);
    expect(track(r, 'Efectos').voices.map((v: J) => v.pan)).toEqual([-0.5, 0.5]);
  });

  it('a moving emitter is followed every frame; "Reproducir audio en pista" takes its emitter object', () => {
    const e = obj(5, 'Altavoz', 960, 540);
    const { r } = onGraph([
      onStart(play(50, 70, { loop: 1, em: 5, pan: 1, dist: 1, range: '1000' })),
      ev([c('keyDown', { key: 'ArrowRight' })], [a('setPos', { x: '1460', y: '540' }, 5)]),
    ], { objects: [e] });
    r.step(1);
    expect(track(r, 'Música').voices[0]).toMatchObject({ pan: 0, dist: 1 });
    r.step(30, { down: ['ArrowRight'] });
    expect(track(r, 'Música').voices[0]).toMatchObject({ pan: 0.521, dist: 0.5 });
  });
});

describe('pause', () => {
  it.each([
    // [pause parameters, gain of "Música" while paused, gain of "Efectos" while paused]
    ['duck to 30 %', { audio: 1, duck: '30', fade: '0' }, 0.24, 0.3],
    ['mute, except "Efectos"', { audio: 2, fade: '0', trk: 71 }, 0, 1],
    ['keep playing', { audio: 0 }, 0.8, 1],
  ])('%s, and back on resume', (_n, pause, music, effects) => {
    const { r } = onGraph([
      onStart(play(50, 70, { loop: 1 }), play(50, 71, { loop: 1 })),
      onKey('KeyP', a('pause', pause)),
      ev([c('isPaused'), c('keyHit', { key: 'KeyR' })], [a('resume')]),
    ]);
    r.step(1).step(1, { down: ['KeyP'] }).step(2);
    expect(r.rs.paused).toBe(true);
    expect([track(r, 'Música').gain, track(r, 'Efectos').gain]).toEqual([music, effects]);
    r.step(1, { up: ['KeyP'], down: ['KeyR'] }).step(2);
    expect([r.rs.paused, track(r, 'Música').gain, track(r, 'Efectos').gain]).toEqual([false, 0.8, 1]);
  });

  it('the pause fade ramps the volume over its seconds', () => {
    const { r } = onGraph([onStart(play(50, 71, { loop: 1 })), onKey('KeyP', a('pause', { audio: 1, duck: '0', fade: '1' }))]);
    r.step(1).step(1, { down: ['KeyP'] }).step(31);
    expect(track(r, 'Efectos').gain).toBeCloseTo(0.5, 1);
  });
});

describe('bad sounds and stops while decoding', () => {
  it('a sound that fails to decode stays silent with one message; the game goes on', () => {
    const p = project({ events: [onStart(play(52, 70), play(52, 70)), ev([], [a('addVar', { var: 1, value: '1' })])], vars: [{ id: 1, name: 'n', type: 'number', v: '0' }] });
    p.sounds = structuredClone(SOUNDS);
    p.tracks = structuredClone(TRACKS);
    const r = new Runner(p).step(10);
    const said = r.game.warnings.filter((w) => w.includes('roto'));
    expect(said).toEqual(['⚠ No se pudo reproducir el sonido «roto». El archivo parece estar dañado o no es del tipo esperado.']);
    expect([r.g('n'), track(r, 'Música').voices.length]).toEqual([10, 0]);
  });

  it('the layout check knows the synthetic sounds and the tracks a project without tracks gets', () => {
    const r = game([onStart(play('syn:coin', 1), play(77, 5), play(51, 99), a('pause', { trk: 0 }))], { tracks: null });
    expect(r.game.validation).toEqual([
      'Eventos · Layout 1 · evento 1 · Reproducir audio en pista: «Sonido»: el sonido ya no existe',
      'Eventos · Layout 1 · evento 1 · Reproducir audio en pista: «Pista»: la pista ya no existe',
    ]);
  });

  it('while the browser keeps audio locked, one-shot sounds are skipped and looping ones start', () => {
    let r: Runner | null = null;
    let open = false;
    const silent = new SilentGraph(() => (r ? r.game.nowMs / 1000 : 0));
    const g: AudioGraph = Object.assign(Object.create(silent), {
      running: () => open,
      createGain: silent.createGain, createStereoPanner: silent.createStereoPanner,
      createBufferSource: silent.createBufferSource, createOscillator: silent.createOscillator,
    });
    useAudioGraph(() => g);
    r = game([ev([c('keyHit', { key: 'KeyA' })], [play('syn:coin', 71), play(50, 70, { loop: 1 })])]);
    r.step(1, { down: ['KeyA'] });
    expect([track(r, 'Música').voices.length, audio(r).tracks.some((t: J) => t.name === 'Efectos')]).toEqual([1, false]);
    open = true;
    r.step(1, { up: ['KeyA'] }).step(1, { down: ['KeyA'] });
    expect([track(r, 'Música').voices.length, track(r, 'Efectos').voices.length]).toEqual([2, 1]);
  });

  it('a sound id that does not exist plays nothing', () => {
    const r = game([onStart(play(999, 70))]).step(1);
    expect(track(r, 'Música').voices).toEqual([]);
  });

  it('stopping everything, or the game, while a long sound decodes keeps it from starting', async () => {
    const pending: ((b: BufferLike) => void)[] = [];
    let r: Runner | null = null;
    const silent = new SilentGraph(() => (r ? r.game.nowMs / 1000 : 0));
    const g: AudioGraph = Object.assign(Object.create(silent), {
      decode: () => new Promise<BufferLike>((resolve) => pending.push(resolve)),
      createGain: silent.createGain, createStereoPanner: silent.createStereoPanner,
      createBufferSource: silent.createBufferSource, createOscillator: silent.createOscillator,
    });
    useAudioGraph(() => g);
    r = game([onStart(play(50, 70, { loop: 1 }), a('stopSnd'), play(51, 71, { loop: 1 }))]);
    r.step(1);
    expect(track(r, 'Efectos').voices).toHaveLength(1); // waiting for its sound
    stopGameAudio(r.game);
    pending.forEach((resolve) => resolve({ duration: 4 }));
    await Promise.resolve();
    await Promise.resolve();
    expect(silent.created.filter((n) => n.kind === 'buffer')).toHaveLength(0);
  });
});

describe('headless runs', () => {
  it('`run` reports the master and the tracks in use', () => {
    const p = project({ events: [onStart(play(50, 70, { loop: 1, vp: '50' }), play('syn:jump', 71))] });
    p.sounds = structuredClone(SOUNDS);
    p.tracks = structuredClone(TRACKS);
    const out = runHeadless(p, { catalogue, ticks: 30 }) as J;
    expect(out.audio).toEqual({
      master: 1,
      tracks: [
        { name: 'Música', vol: 0.8, mute: false, mono: false, rate: 1, pan: 0, gain: 0.8, voices: [{ sound: '50', vol: 0.5, dist: 1, pan: 0 }] },
        { name: 'Efectos', vol: 1, mute: false, mono: false, rate: 1, pan: 0, gain: 1, voices: [] },
      ],
    });
    expect(runHeadless(project({}), { catalogue, ticks: 2 })).not.toHaveProperty('audio');
  });
});

describe('the silent graph', () => {
  it.each([
    // [schedule, time, expected value]
    ['linear ramp half way', (p: SilentParam) => p.setValueAtTime(1, 0).linearRampToValueAtTime(0, 2), 1, 0.5],
    ['linear ramp done', (p: SilentParam) => p.setValueAtTime(1, 0).linearRampToValueAtTime(0, 2), 3, 0],
    ['exponential ramp half way', (p: SilentParam) => p.setValueAtTime(1, 0).exponentialRampToValueAtTime(0.01, 2), 1, 0.1],
    ['target after one time constant', (p: SilentParam) => p.setValueAtTime(0, 0).setTargetAtTime(1, 0, 0.5), 0.5, 1 - Math.exp(-1)],
    ['set in the future not yet', (p: SilentParam) => p.setValueAtTime(5, 3), 1, 1],
    ['cancel drops a ramp in progress, as Web Audio does', (p: SilentParam) => p.setValueAtTime(1, 0).linearRampToValueAtTime(0, 2).cancelScheduledValues(1), 1.5, 1],
  ])('%s', (_n, schedule, t, want) => {
    const p = new SilentParam(() => t, 1);
    schedule(p);
    expect(p.value).toBeCloseTo(want, 6);
  });

  it('a parameter followed every frame keeps a short schedule and the right value', () => {
    let now = 0;
    const p = new SilentParam(() => now, 0);
    for (let f = 0; f < 600; f++, now += 1 / 60) {
      p.cancelScheduledValues(now);
      p.setTargetAtTime(f < 300 ? 1 : 0.25, now, 0.04);
    }
    expect(p.value).toBeCloseTo(0.25, 6);
    expect((p as unknown as { events: unknown[] }).events.length).toBeLessThanOrEqual(33);
  });

  it.each([
    // [data URL, seconds or null when it must fail]
    ['WAV from its header', wav(1.25), 1.25],
    ['compressed audio estimated at 128 kbit/s', 'data:audio/mpeg;base64,' + Buffer.alloc(16000).toString('base64'), 1],
    ['a WAV without a header', 'data:audio/wav;base64,AAAAAAAA', null],
    ['not a data URL', 'http://example.com/a.wav', null],
    ['not audio', 'data:text/plain;base64,aGVsbG8=', null],
    ['empty', 'data:audio/mpeg;base64,', null],
  ])('sound length: %s', (_n, url, want) => {
    if (want === null) expect(() => soundDuration(url)).toThrow(/EncodingError/);
    else expect(soundDuration(url)).toBeCloseTo(want, 6);
  });
});

// The mixer of one game: a master gain and, per track used, an input gain (2 channels, or 1 in
// mono), a volume gain and a stereo panner; per playing sound a voice with its own volume gain,
// distance gain and panner. Tracks and voices last for the whole game (music goes on across
// layouts); stopping everything forgets them. The graph is the page's Web Audio context or, with
// none, a silent graph on the game's frame clock.
import { translateError } from '../../doc';
import { layerCamera, warn, type Game, type Inst, type Json, type RunState } from '../../runtime';
import {
  hasPageAudio, pageAudioGraph,
  type AudioGraph, type BufferLike, type BufferSourceLike, type GainLike, type PannerLike, type ParamLike, type SourceLike,
} from './graph';
import {
  applyMode, fadeIn, loopRange, masterGain, MAX_VOICES, playbackRate, projectTracks, rampSeconds, resolveTrack, spatial, synthOf,
  trackGain, trackPan, type Synth, type Track,
} from './rules';
import { SilentGraph } from './silent';

export interface PlayRequest {
  sound: string; // project sound id, or "syn:" + key
  track: Json; // track id or name
  vol: number; // fraction (vp / 100)
  loop: boolean;
  fade: boolean;
  fsec: number;
  emitter: Inst | null;
  pan: boolean;
  dist: boolean;
  range: number;
}

interface TrackRun {
  id: number;
  name: string;
  v: number;
  mute: boolean;
  mono: boolean;
  rate: number;
  pan: number;
  factor: number; // pause factor
  input: GainLike;
  volume: GainLike;
  panner: PannerLike | null;
  voices: Voice[];
}

interface Voice {
  sound: string;
  track: TrackRun;
  vol: GainLike;
  distG: GainLike;
  panner: PannerLike | null;
  src: SourceLike | null;
  rate: ParamLike | null; // playback rate of a buffer source
  emitter: Inst | null;
  rs: RunState | null; // the run the emitter belongs to
  pan: boolean;
  dist: boolean;
  range: number;
  last: { pan: number; gain: number };
  stopped: boolean;
}

// Time constant of the frame-by-frame approach of emitter pan and distance gain.
const FOLLOW = 0.04;
const MUTE_RAMP = 0.03;
const STOP_TAIL = 0.03;

// Sets a parameter now, dropping what was scheduled.
function setNow(p: ParamLike, v: number, now: number): void {
  p.cancelScheduledValues(now);
  p.setValueAtTime(v, now);
}

// Ramps linearly from the value it has now; at once when `sec` is 0.
function rampTo(p: ParamLike, v: number, sec: number, now: number): void {
  if (sec <= 0) return setNow(p, v, now);
  const cur = p.value;
  p.cancelScheduledValues(now);
  p.setValueAtTime(cur, now);
  p.linearRampToValueAtTime(v, now + sec);
}

const thenable = (v: unknown): v is Promise<BufferLike> => !!v && typeof (v as { then?: unknown }).then === 'function';
const clamp01 = (v: number): number => Math.min(1, Math.max(0, v));
const round = (v: number): number => Math.round(v * 1000) / 1000;

export class Mixer {
  private graph: AudioGraph | null = null;
  private master: GainLike | null = null;
  private silent: SilentGraph | null = null;
  private readonly tracks = new Map<number, TrackRun>();
  // Decoded sounds by sound id for the game (a failure is remembered too, so it is told once).
  private readonly buffers = new Map<string, BufferLike | Promise<BufferLike> | Error>();
  // Raised by stop-all: a sound still decoding from before does not start.
  private gen = 0;

  constructor(private readonly game: Game) {}

  // The graph to play on, made on first use and rebuilt when the page's context changed.
  private ensure(): AudioGraph | null {
    let g: AudioGraph | null;
    try {
      g = hasPageAudio() ? pageAudioGraph() : (this.silent ??= new SilentGraph(() => this.game.nowMs / 1000));
    } catch {
      g = null;
    }
    if (!g) return null;
    if (g !== this.graph) {
      this.forget();
      this.buffers.clear();
      this.graph = g;
      this.master = g.createGain();
      this.master.connect(g.destination);
      g.output?.(this.master);
    }
    return g;
  }

  private get now(): number {
    return this.graph ? this.graph.currentTime : 0;
  }

  // ---- tracks ---------------------------------------------------------------------------------

  private trackDef(ref: Json): Track {
    return resolveTrack(projectTracks(this.game.project as { tracks?: unknown }), ref);
  }

  // The track's nodes, made on first use from the project's values.
  private track(ref: Json): TrackRun | null {
    const g = this.ensure();
    if (!g || !this.master) return null;
    const t = this.trackDef(ref);
    const id = Number(t.id);
    const have = this.tracks.get(id);
    if (have) return have;
    const input = g.createGain(), volume = g.createGain(), panner = g.createStereoPanner?.() ?? null;
    input.channelCount = 2;
    input.channelCountMode = 'max';
    input.connect(volume);
    if (panner) {
      volume.connect(panner);
      panner.connect(this.master);
    } else volume.connect(this.master);
    const vol = Number(t.vol);
    const tr: TrackRun = {
      id, name: String(t.name ?? ''), v: t.vol === undefined || t.vol === null || !Number.isFinite(vol) ? 1 : clamp01(vol),
      mute: !!t.mute, mono: false, rate: 1, pan: 0, factor: pauseFactor(this.game.rs, id), input, volume, panner, voices: [],
    };
    setNow(volume.gain, trackGain(tr.v, tr.mute, tr.factor), g.currentTime);
    this.tracks.set(id, tr);
    return tr;
  }

  private applyVolume(tr: TrackRun, sec: number): void {
    rampTo(tr.volume.gain, trackGain(tr.v, tr.mute, tr.factor), sec, this.now);
  }

  setVolume(ref: Json, change: (v: number) => number, sec: number): void {
    const tr = this.track(ref);
    if (!tr) return;
    tr.v = clamp01(change(tr.v));
    this.applyVolume(tr, rampSeconds(sec));
  }

  mute(ref: Json, mode: Json): void {
    const tr = this.track(ref);
    if (!tr) return;
    tr.mute = applyMode(tr.mute, mode);
    this.applyVolume(tr, MUTE_RAMP);
  }

  mono(ref: Json, mode: Json): void {
    const tr = this.track(ref);
    if (!tr) return;
    tr.mono = applyMode(tr.mono, mode);
    tr.input.channelCount = tr.mono ? 1 : 2;
    tr.input.channelCountMode = tr.mono ? 'explicit' : 'max';
  }

  pan(ref: Json, pan: number, sec: number): void {
    const tr = this.track(ref);
    if (!tr) return;
    tr.pan = trackPan(pan);
    if (tr.panner) rampTo(tr.panner.pan, tr.pan, rampSeconds(sec), this.now);
  }

  pitch(ref: Json, pct: number): void {
    const tr = this.track(ref);
    if (!tr) return;
    tr.rate = playbackRate(pct);
    for (const v of tr.voices) if (v.rate) setNow(v.rate, tr.rate, this.now);
  }

  masterVolume(vp: number, sec: number): void {
    if (!this.ensure() || !this.master) return;
    rampTo(this.master.gain, masterGain(vp), rampSeconds(sec), this.now);
  }

  // ---- playing --------------------------------------------------------------------------------

  play(req: PlayRequest): void {
    const g = this.ensure();
    if (!g) return;
    g.resume?.();
    // While the browser keeps audio locked, one-shot sounds would all sound at once when it opens:
    // they are skipped; looping sounds start and are heard from then on.
    if (!req.loop && g.running && !g.running()) return;
    const tr = this.track(req.track);
    if (!tr || tr.voices.length >= MAX_VOICES) return;
    const now = g.currentTime;
    const vol = g.createGain(), distG = g.createGain(), panner = g.createStereoPanner?.() ?? null;
    vol.connect(distG);
    if (panner) {
      distG.connect(panner);
      panner.connect(tr.input);
    } else distG.connect(tr.input);
    const f = fadeIn(Math.max(0, req.vol), req.fade, req.fsec);
    setNow(vol.gain, f.start, now);
    if (f.sec) vol.gain.linearRampToValueAtTime(f.end, now + f.sec);
    const voice: Voice = {
      sound: req.sound, track: tr, vol, distG, panner, src: null, rate: null, emitter: req.emitter, rs: req.emitter ? this.game.rs : null,
      pan: req.pan, dist: req.dist, range: req.range, last: { pan: 0, gain: 1 }, stopped: false,
    };
    tr.voices.push(voice);
    if (voice.emitter) this.place(voice, true);
    const syn = synthOf(req.sound);
    if (syn) return this.startSynth(g, voice, syn);
    const sound = this.projectSound(req.sound);
    if (!sound) return this.drop(voice);
    const buf = this.buffer(g, sound);
    if (buf instanceof Error) return this.drop(voice);
    if (!thenable(buf)) return this.startBuffer(g, voice, buf, sound, req.loop);
    const gen = this.gen;
    buf.then(
      (b) => (gen === this.gen && this.graph === g && !voice.stopped ? this.startBuffer(g, voice, b, sound, req.loop) : this.drop(voice)),
      () => this.drop(voice),
    );
  }

  private projectSound(id: string): Record<string, Json> | null {
    const list: Json[] = Array.isArray(this.game.project.sounds) ? this.game.project.sounds : [];
    const s = list.find((x) => x && String(x.id) === id);
    return s && typeof s.d === 'string' ? s : null;
  }

  // Decoded once per game; a sound that cannot be decoded stays silent and is told once.
  private buffer(g: AudioGraph, sound: Record<string, Json>): BufferLike | Promise<BufferLike> | Error {
    const key = String(sound.id);
    const have = this.buffers.get(key);
    if (have) return have;
    const failed = (e: unknown): Error => {
      const err = e instanceof Error ? e : new Error(String(e));
      this.buffers.set(key, err);
      warn(this.game, translateError(err, `No se pudo reproducir el sonido «${String(sound.name ?? key)}»`).t);
      return err;
    };
    try {
      const r = g.decode(String(sound.d));
      if (!thenable(r)) {
        this.buffers.set(key, r);
        return r;
      }
      const p = r.then(
        (b) => {
          if (this.buffers.get(key) === p) this.buffers.set(key, b);
          return b;
        },
        (e) => {
          throw failed(e);
        },
      );
      this.buffers.set(key, p);
      return p;
    } catch (e) {
      return failed(e);
    }
  }

  private startSynth(g: AudioGraph, voice: Voice, s: Synth): void {
    const now = g.currentTime;
    const osc = g.createOscillator(), env = g.createGain();
    osc.type = s.wave;
    osc.frequency.setValueAtTime(s.f0, now);
    if (s.f1 !== s.f0) osc.frequency.exponentialRampToValueAtTime(s.f1, now + s.dur);
    env.gain.setValueAtTime(0.3, now);
    env.gain.exponentialRampToValueAtTime(0.001, now + s.dur);
    osc.connect(env);
    env.connect(voice.vol);
    this.begin(voice, osc, now, now + s.dur);
  }

  private startBuffer(g: AudioGraph, voice: Voice, b: BufferLike, sound: Record<string, Json>, loop: boolean): void {
    const src: BufferSourceLike = g.createBufferSource();
    src.buffer = b;
    src.loop = loop;
    const range = loop ? loopRange(sound.ls, sound.le) : null;
    if (range) {
      src.loopStart = range.start;
      src.loopEnd = range.end;
    }
    src.playbackRate.value = voice.track.rate;
    voice.rate = src.playbackRate;
    src.connect(voice.vol);
    this.begin(voice, src, g.currentTime, null);
  }

  private begin(voice: Voice, src: SourceLike, now: number, stopAt: number | null): void {
    voice.src = src;
    src.onended = () => this.drop(voice);
    src.start(now);
    if (stopAt !== null) src.stop(stopAt);
  }

  // The voice leaves its track and its nodes are let go.
  private drop(voice: Voice): void {
    voice.stopped = true;
    const list = voice.track.voices;
    const i = list.indexOf(voice);
    if (i >= 0) list.splice(i, 1);
    for (const n of [voice.src, voice.vol, voice.distG, voice.panner]) {
      try {
        n?.disconnect();
      } catch {
        // Already disconnected.
      }
    }
  }

  private stopVoice(voice: Voice, fadeSec: number): void {
    voice.stopped = true;
    const src = voice.src;
    if (!src) return this.drop(voice); // still decoding: it will not start
    const now = this.now;
    try {
      if (fadeSec > 0) {
        rampTo(voice.vol.gain, 0.0001, fadeSec, now);
        src.stop(now + fadeSec + STOP_TAIL);
      } else src.stop(now);
    } catch {
      this.drop(voice);
    }
  }

  stopTrack(ref: Json, fade: boolean, sec: number): void {
    if (!this.graph) return;
    const tr = this.tracks.get(Number(this.trackDef(ref).id));
    if (!tr) return;
    for (const v of [...tr.voices]) this.stopVoice(v, fade && sec > 0.01 ? sec : 0);
  }

  // Every voice stops at once, the tracks' nodes are forgotten and the master is back at 1; a
  // sound still decoding will not start.
  stopAll(): void {
    this.gen++;
    if (!this.graph) return;
    this.forget();
    if (this.master) setNow(this.master.gain, 1, this.now);
  }

  private forget(): void {
    for (const tr of this.tracks.values()) {
      for (const v of [...tr.voices]) {
        v.stopped = true;
        try {
          v.src?.stop();
        } catch {
          // Never started or already stopped.
        }
        this.drop(v);
      }
      for (const n of [tr.input, tr.volume, tr.panner]) {
        try {
          n?.disconnect();
        } catch {
          // Already disconnected.
        }
      }
    }
    this.tracks.clear();
  }

  // ---- every frame ----------------------------------------------------------------------------

  // Ends of silent sources, the pause factor of each track and the emitters' pan and distance.
  frame(rs: RunState): void {
    if (!this.graph) return;
    this.graph.pump?.();
    for (const tr of this.tracks.values()) {
      const f = pauseFactor(rs, tr.id);
      if (f !== tr.factor) {
        tr.factor = f;
        this.applyVolume(tr, rampSeconds(rs.pauseAudio?.fade ?? 0));
      }
      for (const v of tr.voices) if (v.emitter) this.place(v, false);
    }
  }

  // Pan and distance gain of a voice from its emitter, seen from the camera point of the
  // emitter's layer. An emitter that is gone leaves the voice where it was.
  private place(v: Voice, atOnce: boolean): void {
    const rs = this.game.rs, e = v.emitter;
    if (!e || e.dead || e.gone || v.rs !== rs) return;
    const layer = rs.layers.find((l) => l.id === e.layer);
    const cam = layerCamera(rs.camera, layer);
    const s = spatial(Number(e.x) - cam.x, Number(e.y) - cam.y, v.pan, v.dist, v.range);
    if (!Number.isFinite(s.pan) || !Number.isFinite(s.gain)) return;
    const now = this.now;
    const put = (p: ParamLike, val: number) => {
      if (atOnce) return setNow(p, val, now);
      p.cancelScheduledValues(now);
      p.setTargetAtTime(val, now, FOLLOW);
    };
    if (v.pan && v.panner && (atOnce || Math.abs(s.pan - v.last.pan) > 1e-4)) put(v.panner.pan, s.pan);
    if (v.dist && (atOnce || Math.abs(s.gain - v.last.gain) > 1e-4)) put(v.distG.gain, s.gain);
    v.last = s;
  }

  // ---- reading --------------------------------------------------------------------------------

  resume(): void {
    this.graph?.resume?.();
  }

  trackPlaying(ref: Json): boolean {
    const tr = this.tracks.get(Number(this.trackDef(ref).id));
    return !!tr && tr.voices.length > 0;
  }

  soundPlaying(sound: string): boolean {
    for (const tr of this.tracks.values()) if (tr.voices.some((v) => v.sound === sound)) return true;
    return false;
  }

  // What the headless dump shows: the master gain and each track in use.
  report(): Record<string, Json> {
    return {
      master: round(this.master ? this.master.gain.value : 1),
      tracks: [...this.tracks.values()].map((tr) => ({
        name: tr.name, vol: round(tr.v), mute: tr.mute, mono: tr.mono, rate: tr.rate, pan: tr.pan,
        gain: round(tr.volume.gain.value),
        voices: tr.voices.map((v) => ({
          sound: v.sound, vol: round(v.vol.gain.value), dist: round(v.distG.gain.value), pan: round(v.panner ? v.panner.pan.value : 0),
        })),
      })),
    };
  }
}

// The factor a paused game applies to a track's volume: 1 unless the pause asked to duck or mute
// (the track it excepted keeps playing as it is).
export function pauseFactor(rs: RunState, trackId: number): number {
  const pa = rs.pauseAudio;
  if (!rs.paused || !pa || pa.mode === 'keep' || pa.except === trackId) return 1;
  return pa.mode === 'duck' ? clamp01(pa.duck / 100) : 0;
}

const mixers = new WeakMap<Game, Mixer>();

export function mixerOf(game: Game): Mixer {
  let m = mixers.get(game);
  if (!m) mixers.set(game, (m = new Mixer(game)));
  return m;
}

export const existingMixer = (game: Game): Mixer | undefined => mixers.get(game);

// The game stops: its sounds stop with it.
export function stopGameAudio(game: Game): void {
  mixers.get(game)?.stopAll();
  mixers.delete(game);
}

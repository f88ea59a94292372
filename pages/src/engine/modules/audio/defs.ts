// The audio actions and conditions. Numbers are expressions, read with the emitter (or the first
// picked instance) as "self"; sounds and tracks are picked by id.
import {
  Definitions, P, num, truthyParam, type CItem, type Inst, type Json, type ParamDef, type Sol, type World,
} from '../../runtime';
import { mixerOf, type PlayRequest } from './mixer';
import { volumeDown, volumeSet, volumeUp } from './rules';

export const defs = new Definitions();
const cat = 'Audio';

const SOUND: ParamDef = { k: 'snd', t: 'snd', l: 'Sonido' };
const TRACK: ParamDef = { k: 'track', t: 'trk', l: 'Pista' };
const MODE = P.sel('mode', 'Modo', ['Activar', 'Desactivar', 'Alternar'], 0);
const EMITTER: ParamDef = { k: 'em', t: 'obj', l: 'Emisor (objeto)', zero: true };

const playPs = (panDefault: number): ParamDef[] => [
  SOUND, TRACK,
  P.expr('vp', 'Volumen (%)', '100'),
  P.chk('loop', 'Repetir en bucle', 0),
  P.chk('fade', 'Fade in', 0),
  P.expr('fsec', 'Segundos al 100 %', '2'),
  P.chk('pan', 'Panear según posición', panDefault),
  P.chk('dist', 'Bajar con la distancia', 0),
  P.expr('range', 'Alcance (px)', '1200'),
];

// A number parameter; a value that is not a finite number counts as the default.
function n(w: World, it: CItem, sol: Sol, k: string, d: number, self: Inst | null = null): number {
  const v = num(w, it, k, sol, self, d);
  return Number.isFinite(v) ? v : d;
}

const soundId = (it: CItem): string => String(it.p.snd ?? '');

function request(w: World, it: CItem, sol: Sol, emitter: Inst | null, panDefault: number): PlayRequest {
  return {
    sound: soundId(it),
    track: it.p.track ?? null,
    vol: n(w, it, sol, 'vp', 100, emitter) / 100,
    loop: truthyParam(it.p.loop),
    fade: truthyParam(it.p.fade),
    fsec: n(w, it, sol, 'fsec', 2, emitter),
    emitter,
    pan: truthyParam(it.p.pan, !!panDefault),
    dist: truthyParam(it.p.dist),
    range: n(w, it, sol, 'range', 1200, emitter),
  };
}

// The emitter of "Reproducir audio en pista": the first picked instance of the chosen object.
function emitterOf(w: World, it: CItem, sol: Sol): Inst | null {
  const em = Number(it.p.em);
  if (!em) return null;
  const key = 't' + em;
  return w.typesByKey.has(key) ? w.picked(sol, key)[0] ?? null : null;
}

defs.action({ id: 'play', s: 'sys', l: 'Reproducir audio en pista', ic: '🔊', cat,
  ps: [...playPs(0).slice(0, 6), EMITTER, ...playPs(0).slice(6)] }, (w, it, sol) => {
  mixerOf(w.rs.game).play(request(w, it, sol, emitterOf(w, it, sol), 0));
});

defs.action({ id: 'playFrom', s: 'obj', l: 'Reproducir audio desde este objeto', ic: '🔊', cat, ps: playPs(1) }, (w, it, sol) => {
  if (!it.target) return;
  const mixer = mixerOf(w.rs.game);
  for (const inst of w.picked(sol, it.target)) mixer.play(request(w, it, sol, inst, 1));
});

defs.action({ id: 'stopTrack', s: 'sys', l: 'Parar pista', ic: '⏹', cat,
  ps: [TRACK, P.chk('fade', 'Fade out', 1), P.expr('fsec', 'Segundos', '1.5')] }, (w, it, sol) => {
  mixerOf(w.rs.game).stopTrack(it.p.track ?? null, truthyParam(it.p.fade, true), n(w, it, sol, 'fsec', 1.5));
});

const SEC = P.expr('sec', 'Duración (s)', '0.5');

defs.action({ id: 'volUp', s: 'sys', l: 'Subir volumen de pista', ic: '🔊', cat,
  ps: [TRACK, P.expr('amt', 'Subir (%)', '20'), SEC] }, (w, it, sol) => {
  const amt = n(w, it, sol, 'amt', 20);
  mixerOf(w.rs.game).setVolume(it.p.track ?? null, (v) => volumeUp(v, amt), n(w, it, sol, 'sec', 0.5));
});

defs.action({ id: 'volDown', s: 'sys', l: 'Atenuar volumen de pista', ic: '🔉', cat,
  ps: [TRACK, P.expr('amt', 'Bajar (%)', '20'), SEC] }, (w, it, sol) => {
  const amt = n(w, it, sol, 'amt', 20);
  mixerOf(w.rs.game).setVolume(it.p.track ?? null, (v) => volumeDown(v, amt), n(w, it, sol, 'sec', 0.5));
});

defs.action({ id: 'setVol', s: 'sys', l: 'Establecer volumen de pista', ic: '🎚', cat,
  ps: [TRACK, P.expr('vp', 'Volumen (%)', '100'), P.expr('sec', 'Duración (s)', '0')] }, (w, it, sol) => {
  const vp = n(w, it, sol, 'vp', 100);
  mixerOf(w.rs.game).setVolume(it.p.track ?? null, () => volumeSet(vp), n(w, it, sol, 'sec', 0));
});

defs.action({ id: 'mono', s: 'sys', l: 'Pista en mono', ic: '🎧', cat, ps: [TRACK, MODE] }, (w, it) => {
  mixerOf(w.rs.game).mono(it.p.track ?? null, it.p.mode ?? 0);
});

defs.action({ id: 'muteTrack', s: 'sys', l: 'Silenciar pista (mute)', ic: '🔇', cat, ps: [TRACK, MODE] }, (w, it) => {
  mixerOf(w.rs.game).mute(it.p.track ?? null, it.p.mode ?? 0);
});

defs.action({ id: 'panTrack', s: 'sys', l: 'Panear pista (izq. ↔ der.)', ic: '↔', cat,
  ps: [TRACK, P.expr('pan', 'Paneo (-100 a 100)', '0'), P.expr('sec', 'Duración (s)', '0')] }, (w, it, sol) => {
  mixerOf(w.rs.game).pan(it.p.track ?? null, n(w, it, sol, 'pan', 0), n(w, it, sol, 'sec', 0));
});

defs.action({ id: 'pitch', s: 'sys', l: 'Velocidad de reproducción', ic: '⏩', cat,
  ps: [TRACK, P.expr('rate', 'Velocidad (%)', '100')] }, (w, it, sol) => {
  mixerOf(w.rs.game).pitch(it.p.track ?? null, n(w, it, sol, 'rate', 100));
});

defs.action({ id: 'masterVol', s: 'sys', l: 'Volumen general', ic: '🔊', cat,
  ps: [P.expr('vp', 'Volumen (%)', '100'), P.expr('sec', 'Duración (s)', '0')] }, (w, it, sol) => {
  mixerOf(w.rs.game).masterVolume(n(w, it, sol, 'vp', 100), n(w, it, sol, 'sec', 0));
});

defs.action({ id: 'stopSnd', s: 'sys', l: 'Detener todo el audio', ic: '🔇', cat }, (w) => {
  mixerOf(w.rs.game).stopAll();
});

const trackRef = (it: CItem): Json => it.p.track ?? null;

defs.condition({ id: 'trkPlaying', s: 'sys', l: 'Pista está sonando', ic: '🔊', cat, ps: [TRACK] }, (w, it) =>
  mixerOf(w.rs.game).trackPlaying(trackRef(it)));
defs.condition({ id: 'trkIdle', s: 'sys', l: 'Pista en silencio', ic: '🔇', cat, ps: [TRACK] }, (w, it) =>
  !mixerOf(w.rs.game).trackPlaying(trackRef(it)));
defs.condition({ id: 'sndPlaying', s: 'sys', l: 'Sonido está sonando', ic: '🔊', cat, ps: [SOUND] }, (w, it) =>
  mixerOf(w.rs.game).soundPlaying(soundId(it)));
defs.condition({ id: 'sndIdle', s: 'sys', l: 'Sonido NO está sonando', ic: '🔇', cat, ps: [SOUND] }, (w, it) =>
  !mixerOf(w.rs.game).soundPlaying(soundId(it)));

// The track rules of the mixer, free of any audio API: the project's track list, which track a
// reference means, volumes, panning, speed, loop ranges and the spatial values of emitters. The
// browser layer turns these numbers into gain and panner settings.

export interface Track {
  id: number;
  name: string;
  vol?: number; // 0..1, absent = 1
  mute?: boolean;
}

export const MAX_TRACKS = 32;
export const MAX_VOICES = 48;
export const HALF_VIEW = 960; // half the 1920-pixel view: full pan at this distance

// The five tracks "Pista 1" … "Pista 5" a project gets on first use.
export function defaultTracks(): Track[] {
  const list: Track[] = [];
  for (let n = 1; n <= 5; n++) list.push({ id: n, name: 'Pista ' + n, vol: 1, mute: false });
  return list;
}

// The tracks a game plays on, without touching the document: its own list, or the five defaults
// when the list is missing or empty. Entries without a numeric id are skipped.
export function projectTracks(project: { tracks?: unknown }): Track[] {
  const own = Array.isArray(project.tracks)
    ? (project.tracks as Track[]).filter((t) => t && typeof t === 'object' && Number.isFinite(Number(t.id)))
    : [];
  return own.length ? own : defaultTracks();
}

// The project's tracks, made on first use: five tracks "Pista 1" … "Pista 5".
export function ensureTracks(project: { tracks?: unknown; next?: number }): Track[] {
  if (Array.isArray(project.tracks) && project.tracks.length) return project.tracks as Track[];
  const list = defaultTracks();
  project.tracks = list;
  return list;
}

// A reference (id or name) that names no existing track means the first track.
export function resolveTrack(tracks: Track[], ref: unknown): Track {
  const n = Number(ref);
  return tracks.find((t) => t.id === n && ref !== '' && ref !== null) ?? tracks.find((t) => t.name === String(ref)) ?? tracks[0];
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

// The gain of a track's volume node: 0 when muted, else its volume times the pause factor.
export const trackGain = (v: number, mute: boolean, pauseFactor = 1): number => (mute ? 0 : v * pauseFactor);

// "Subir volumen de pista" / "Atenuar volumen de pista" / "Establecer volumen de pista".
export const volumeUp = (v: number, amt: number): number => clamp(v + amt / 100, 0, 1);
export const volumeDown = (v: number, amt: number): number => clamp(v - amt / 100, 0, 1);
export const volumeSet = (vp: number): number => clamp(vp / 100, 0, 1);
// Ramps shorter than this are applied at once.
export const rampSeconds = (sec: number): number => (sec <= 0.01 ? 0 : sec);

export const trackPan = (pan: number): number => clamp((Number(pan) || 0) / 100, -1, 1);
// "Velocidad de reproducción": 0 % (or nothing) means 100 %.
export const playbackRate = (pct: number): number => clamp((Number(pct) || 100) / 100, 0.1, 4);
export const masterGain = (vp: number): number => Math.max(0, (Number(vp) || 0) / 100);

export type Mode = 'on' | 'off' | 'toggle';
export function applyMode(cur: boolean, mode: unknown): boolean {
  const m = mode === 1 || mode === 'off' ? 'off' : mode === 2 || mode === 'toggle' ? 'toggle' : 'on';
  return m === 'on' ? true : m === 'off' ? false : !cur;
}

// Loop range of a buffer source: from `ls` to `le` when `le` > `ls` ≥ 0, else the whole sound.
export function loopRange(ls: unknown, le: unknown): { start: number; end: number } | null {
  const s = Number(ls), e = Number(le);
  return Number.isFinite(s) && Number.isFinite(e) && s >= 0 && e > s ? { start: s, end: e } : null;
}

// Pan and distance gain of an emitter seen from the camera point of its layer.
export function spatial(dx: number, dy: number, pan: boolean, dist: boolean, range: number): { pan: number; gain: number } {
  return {
    pan: pan ? clamp(dx / HALF_VIEW, -1, 1) : 0,
    gain: dist ? Math.max(0, 1 - Math.hypot(dx, dy) / (range > 0 ? range : 1200)) : 1,
  };
}

// The fade-in of a new voice: where the volume starts and where it ramps to.
export function fadeIn(vol: number, fade: boolean, sec: number): { start: number; end: number; sec: number } {
  return fade && sec > 0 ? { start: 0.0001, end: Math.max(0.0001, vol), sec } : { start: vol, end: vol, sec: 0 };
}

export interface Synth {
  label: string;
  f0: number;
  f1: number;
  dur: number;
  wave: 'square' | 'triangle' | 'sawtooth';
}

export const SYNTHS: Record<string, Synth> = {
  beep: { label: 'Pitido', f0: 660, f1: 660, dur: 0.12, wave: 'square' },
  jump: { label: 'Salto', f0: 300, f1: 650, dur: 0.18, wave: 'square' },
  coin: { label: 'Moneda', f0: 900, f1: 1400, dur: 0.16, wave: 'triangle' },
  hit: { label: 'Golpe', f0: 220, f1: 60, dur: 0.2, wave: 'sawtooth' },
  boom: { label: 'Explosión', f0: 140, f1: 30, dur: 0.5, wave: 'sawtooth' },
};

// "syn:" + key; an unknown key plays the beep. Null for project sounds.
export function synthOf(soundId: unknown): Synth | null {
  const s = String(soundId ?? '');
  if (!s.startsWith('syn:')) return null;
  return SYNTHS[s.slice(4)] ?? SYNTHS.beep;
}

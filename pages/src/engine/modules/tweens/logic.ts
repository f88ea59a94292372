// Running tweens: each eases one or two properties of an instance from where they were when it
// started to a target over a duration. Pure: the step takes the seconds to advance.
import type { Inst, Json } from '../../runtime';
import { easeOf, type Ease } from './ease';

// Properties a tween can move; `iv:` + name for a number instance variable.
export const PROPS = ['X', 'Y', 'Ancho', 'Alto', 'Ángulo', 'Opacidad', 'Variable de instancia'] as const;
const FIELDS = ['x', 'y', 'w', 'h', 'rot', 'op'];
export const PAIRS = ['Posición (X, Y)', 'Tamaño (ancho, alto)', 'Escala (factor del tamaño actual)'] as const;
export const REPEATS = ['Una vez', 'Repetir', 'Ida y vuelta'] as const;

export interface Channel {
  get: (i: Inst) => number;
  set: (i: Inst, v: number) => void;
  from: number;
  to: number;
}

export interface Tween {
  name: string; // tag named by the events ('' = none)
  key: string; // the properties it moves: a new tween on the same ones replaces it
  ch: Channel[];
  dur: number;
  t: number;
  ease: Ease;
  repeat: number; // index in REPEATS
  back: boolean; // ping-pong: on the way back
  paused: boolean;
  done: boolean;
}

const fieldChannel = (f: string): Omit<Channel, 'from' | 'to'> => ({
  get: (i) => (f === 'op' && !Number.isFinite(Number(i.op)) ? 100 : Number(i[f]) || 0),
  set: (i, v) => {
    i[f] = v;
  },
});

export function propChannel(prop: number, ivar: string | null): Omit<Channel, 'from' | 'to'> | null {
  if (prop >= 0 && prop < FIELDS.length) return fieldChannel(FIELDS[prop]);
  if (prop === 6 && ivar) {
    return {
      get: (i) => Number(i.iv?.[ivar]) || 0,
      set: (i, v) => {
        if (i.iv && typeof i.iv[ivar] !== 'string') i.iv[ivar] = v;
      },
    };
  }
  return null;
}

export function makeTween(inst: Inst, name: string, key: string, parts: { ch: Omit<Channel, 'from' | 'to'>; to: number }[], dur: number, ease: Json, repeat: Json): Tween {
  const r = Number(repeat);
  return {
    name,
    key,
    ch: parts.map(({ ch, to }) => ({ ...ch, from: ch.get(inst), to })),
    dur: Number.isFinite(dur) && dur > 0 ? dur : 0,
    t: 0,
    ease: easeOf(ease),
    repeat: r === 1 || r === 2 ? r : 0,
    back: false,
    paused: false,
    done: false,
  };
}

// The clock adds up steps like 1/60 that are not exact in binary: a tween this close to its end
// has ended (so a 0.5 s tween takes 30 ticks at 60 fps, not 31).
const EPS = 1e-9;

// The end of a run lands exactly on the target (or, coming back, on the start).
function land(inst: Inst, tw: Tween): void {
  for (const c of tw.ch) c.set(inst, tw.back ? c.from : c.to);
}

function apply(inst: Inst, tw: Tween, p: number): void {
  const e = tw.ease(tw.back ? 1 - p : p);
  for (const c of tw.ch) c.set(inst, c.from + (c.to - c.from) * e);
}

// Advances one tween by dt seconds; true when it finished on this step.
export function advance(inst: Inst, tw: Tween, dt: number): boolean {
  if (tw.done || tw.paused) return false;
  if (tw.dur <= 0) {
    land(inst, tw);
    tw.done = true;
    return true;
  }
  tw.t += dt;
  while (tw.t >= tw.dur - EPS) {
    if (tw.repeat === 0) {
      land(inst, tw);
      tw.done = true;
      return true;
    }
    tw.t = Math.max(0, tw.t - tw.dur);
    if (tw.repeat === 2) tw.back = !tw.back;
  }
  apply(inst, tw, tw.t / tw.dur);
  return false;
}

// A tween's tag matches an empty filter (every tween) or its name, ignoring case.
export const matches = (tw: Tween, name: string): boolean => !name || tw.name.toLowerCase() === name.toLowerCase();

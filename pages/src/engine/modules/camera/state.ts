// The camera-effect state of a run: zoom, rotation, shake and the channels that animate them,
// plus who the camera follows and the transition between targets.
import { mulberry32, slot, slotOf, type Inst, type RunState, type Rng } from '../../runtime';
import type { Channel } from './channels';

export interface Shake {
  a: number; // amplitude in view pixels
  t: number;
  d: number;
  fade: boolean;
}

export interface Transition {
  type: number;
  t: number;
  d: number;
  sx: number; // camera point when it started
  sy: number;
  switched: boolean; // "Fundido a negro" has jumped to the new target
}

export interface CameraFx {
  zoom: number;
  rot: number;
  sx: number;
  sy: number;
  free: boolean; // the camera ignores "Scroll to"
  ch: { zoom: Channel; rot: Channel; cx: Channel; cy: Channel };
  shake: Shake | null;
  forced: Inst | null; // "Cámara sigue a este objeto"
  pending: { type: number; d: number } | null;
  trans: Transition | null;
  last: Inst | null; // the target of the previous step
  rng: Rng | null; // the shake's own generator: shaking does not move the game's random sequence
}

export const TRANSITIONS = ['Al instante', 'Desvanecido', 'Fundido a negro', 'Movimiento lineal', 'Movimiento suave', 'Frenar al final'];

function fresh(): CameraFx {
  return {
    zoom: 1, rot: 0, sx: 0, sy: 0, free: false,
    ch: { zoom: [], rot: [], cx: [], cy: [] },
    shake: null, forced: null, pending: null, trans: null, last: null, rng: null,
  };
}

const FX = slot(fresh);

export const fxOf = (rs: RunState): CameraFx => slotOf(rs, FX);

export function shakeRng(rs: RunState, fx: CameraFx): Rng {
  if (!fx.rng) fx.rng = mulberry32((rs.seed ^ 0x5eed) >>> 0);
  return fx.rng;
}

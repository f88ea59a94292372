// Small platform levels built in code for the behaviour tests.
import { applyInput } from '../../../src/engine/runtime';
import { obj, project, Runner, type J } from '../runtime/fixture';

export { a, c, ev, project, Runner, type J } from '../runtime/fixture';

export const bhv = (t: string, p: J = {}, id = 1): J => ({ id, t, on: true, p });

// An object of its own type with the given box and behaviours.
export const box = (id: number, name: string, x: number, y: number, w: J, h: J, behaviours: J[], extra: J = {}): J =>
  obj(id, name, x, y, { w, h, bhv: behaviours, ...extra });

// A solid whose top edge is at `top`.
export const ground = (id: number, name: string, top: number, x = 960, w = 1920, h = 100): J =>
  box(id, name, x, top + h / 2, w, h, [bhv('solid')]);

// A 32 × 32 platform character standing with its feet at `feet`.
export const hero = (x: number, feet: number, p: J = {}): J => box(1, 'Jugador', x, feet - 16, 32, 32, [bhv('platform', p)]);

export function level(objects: J[], events: J[] = []): Runner {
  return new Runner(project({ objects, events }));
}

export const the = (r: Runner, name: string): J => r.live(name)[0];
export const feet = (i: J): number => i.y + i.h / 2;
// The character's movement as the behaviour copy shows it (`_vx`, `_vy`, `_floor`).
export const mot = (r: Runner, name = 'Jugador'): J => the(r, name).bhv[0];

// Holds keys for n ticks (pressed before the first), then releases them before the next tick.
export function hold(r: Runner, keys: string[], n: number): void {
  r.step(1, { down: keys });
  if (n > 1) r.step(n - 1);
  applyInput(r.game, { tick: 0, up: keys });
}

// Runs until the test holds or the tick budget is spent; returns the ticks taken (−1 = never).
export function until(r: Runner, test: () => boolean, budget = 600): number {
  for (let t = 1; t <= budget; t++) {
    r.step();
    if (test()) return t;
  }
  return -1;
}

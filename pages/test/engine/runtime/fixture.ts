// Small projects built in code for the runtime tests.
import { catalogue } from '../../../src/engine/modules';
import { startHeadless, applyInput, summarise, type InputStep } from '../../../src/engine/runtime/headless';
import type { Game } from '../../../src/engine/runtime/state';
import { tick } from '../../../src/engine/runtime/step';

export type J = any; // eslint-disable-line @typescript-eslint/no-explicit-any

export const LAYER = 10;

export function obj(id: number, name: string, x: number, y: number, extra: J = {}): J {
  return { id, name, type: 'sprite', layer: LAYER, x, y, w: 100, h: 100, color: '#fff', ivars: [], bhv: [], ...extra };
}

export const c = (id: string, p: J = {}, o?: number, extra: J = {}): J => ({ id, p, ...(o !== undefined ? { o } : {}), ...extra });
export const a = c;
export const ev = (conds: J[], acts: J[], subs: J[] = [], extra: J = {}): J => ({ conds, acts, subs, ...extra });

export function project(opts: { objects?: J[]; events?: J[]; vars?: J[]; layers?: J[]; sheets?: J[]; layouts?: J[]; data?: J[]; fams?: J[]; seed?: number }): J {
  const sheet = { id: 2, name: 'Eventos · Layout 1', events: opts.events ?? [], inc: [] };
  const layout = {
    id: 1, name: 'Layout 1', w: 1920, h: 1080, bg: '#000', sheet: 2,
    layers: opts.layers ?? [{ id: LAYER, name: 'Layer 0', vis: true, lock: false }],
    active: LAYER, objects: opts.objects ?? [],
  };
  return {
    pid: 'ptest', name: 'Prueba', next: 1000,
    layouts: [layout, ...(opts.layouts ?? [])],
    sheets: [sheet, ...(opts.sheets ?? [])],
    vars: opts.vars ?? [], sounds: [], data: opts.data ?? [], fams: opts.fams ?? [],
    seed: opts.seed ?? 1,
  };
}

export const num = (id: number, name: string, v = '0'): J => ({ id, name, type: 'number', v });

export class Runner {
  game: Game;
  t = 0;
  constructor(p: J, opts: { layout?: number } = {}) {
    this.game = startHeadless(p, { catalogue, seed: 7, layout: opts.layout });
  }
  get rs() {
    return this.game.rs;
  }
  step(n = 1, input?: Omit<InputStep, 'tick'>): this {
    for (let i = 0; i < n; i++) {
      if (input && i === 0) applyInput(this.game, { tick: 0, ...input });
      this.t++;
      tick(this.game, 1 / 60, (this.t * 1000) / 60);
    }
    return this;
  }
  g(name: string): unknown {
    return this.rs.globals.get(name);
  }
  live(name: string): J[] {
    return this.rs.instances.filter((i) => !i.dead && i.name === name);
  }
  get summary() {
    return summarise(this.game);
  }
}

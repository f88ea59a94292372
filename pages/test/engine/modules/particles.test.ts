// The particles module: bursts, continuous emission and its switch, all through the catalogue.
import { describe, expect, it } from 'vitest';
import { particlesOf } from '../../../src/engine/modules/particles';
import { Runner, a, c, ev, obj, project } from '../runtime/fixture';

const count = (r: Runner, name: string) => particlesOf(r.rs, r.live(name)[0]).length;

describe('particles', () => {
  it('particle bursts are scaled by light mode\'s particle factor', () => {
    const p = project({ objects: [obj(1, 'Chispas', 100, 100, { type: 'particles', rate: 0 })], events: [ev([c('start')], [a('psBurst', { n: '30' }, 1), a('psBurstAt', { n: '10', ref: 1 }, 1)])] });
    const full = new Runner(p).step();
    const light = new Runner(p);
    light.game.particleFactor = 0.5;
    light.step();
    expect([count(full, 'Chispas'), count(light, 'Chispas')]).toEqual([40, 20]);
  });

  it('emits at its rate, stops when switched off, and expires particles after their life', () => {
    const p = project({
      objects: [obj(1, 'Humo', 100, 100, { type: 'particles', rate: 60, life: 0.5, max: 300 })],
      events: [ev([c('keyHit', { key: 'KeyX' })], [a('psOff', {}, 1)])],
    });
    const r = new Runner(p).step(30);
    expect(count(r, 'Humo')).toBeGreaterThanOrEqual(28);
    r.step(1, { down: ['KeyX'] }).step(60);
    expect(count(r, 'Humo')).toBe(0);
  });

  it('does not advance while the game is paused', () => {
    const p = project({
      objects: [obj(1, 'Humo', 100, 100, { type: 'particles', rate: 60 })],
      events: [ev([c('keyHit', { key: 'KeyP' })], [a('pause')])],
    });
    const r = new Runner(p).step(1, { down: ['KeyP'] }).step(1);
    const before = count(r, 'Humo');
    r.step(30);
    expect(count(r, 'Humo')).toBe(before);
  });
});

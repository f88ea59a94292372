// Bad parameters and odd objects never throw out of the tick nor make positions NaN; each bad
// value is reported once. And the headless dump of instances.
import { describe, expect, it } from 'vitest';
import { catalogue } from '../../../src/engine/modules';
import { runHeadless } from '../../../src/engine/runtime';
import { bhv, box, ground, level, project } from './fixture';

describe('bad parameters', () => {
  it('replaces wrong values, reports each once and keeps every position finite', () => {
    const r = level([
      box(1, 'Jugador', 400, 500, 32, 32, [bhv('platform', { gravity: -5, speed: 'rápido', jump: null, djump: 1e9, coyote: 'NaN' })]),
      box(3, 'Bola', 600, 300, 20, 20, [bhv('physics', { mass: 0, bounce: 7, friction: -1, gravity: 'x' })]),
      box(4, 'Bala', 100, 100, 10, 10, [bhv('bullet', { speed: '1e999', angle: {} })]),
      box(5, 'Nave', 800, 200, 20, 20, [bhv('eight', { dirs: 9, speed: -3 })]),
      box(6, 'Sinsize', 900, 200, 'x', 20, [bhv('platform')]), // no width: moves as a line
      box(7, 'Cero', 1000, 200, 0, 0, [bhv('physics'), bhv('solid', {}, 2)]),
      box(8, 'Rampa', 1200, 550, 0, 100, [bhv('slope', { dir: 'no' })]),
      box(9, 'Carro', 1500, 400, 100, 20, [bhv('carry', { tol: -4, who: 'todos' })]),
      ground(2, 'Suelo', 600),
    ]);
    for (let i = 0; i < 120; i++) r.step(1, i % 30 === 0 ? { down: ['ArrowRight', 'Space'] } : undefined);
    for (const i of r.rs.instances) {
      expect([i.name, Number.isFinite(i.x) && Number.isFinite(i.y)]).toEqual([i.name, true]);
    }
    const warnings = r.summary.warnings;
    expect(warnings).toContain('⚠ «Plataforma»: el valor -5 de «Gravedad (px/s²)» no es válido; se usa 0');
    expect(warnings).toContain('⚠ «Física»: el valor 0 de «Masa» no es válido; se usa 0.001');
    expect(warnings).toContain('⚠ «8 direcciones»: el valor 9 de «Direcciones» no es válido; se usa 0');
    expect(new Set(warnings).size).toBe(warnings.length);
    expect(warnings.filter((w) => w.includes('Gravedad (px/s²)') && w.includes('Plataforma'))).toHaveLength(1);
    // Gravity clamped to 0: the character does not float away upwards.
    expect(r.live('Jugador')[0].y).toBeLessThanOrEqual(500);
  });
});

describe('headless dump', () => {
  it('lists the asked objects with position, size, velocity, floor, animation and state', () => {
    const p = project({
      objects: [
        box(1, 'Jugador', 400, 584, 32, 32, [bhv('platform')], {
          anims: [{ id: 11, name: 'quieto', fps: 8, loop: true, frames: [] }], cur: 11,
          sm: { init: 1, states: [{ id: 1, name: 'Libre', anim: 0, dur: 0, next: 0, mv: 1, jp: 1, at: 1 }] },
        }),
        ground(2, 'Suelo', 600),
      ],
    });
    const out = runHeadless(p, { catalogue, ticks: 10, dump: ['Jugador', 'Suelo', 'Nadie'] });
    expect(out.instances?.Jugador).toEqual([{ x: 400, y: 584, w: 32, h: 32, anim: 'quieto', vx: 0, vy: 0, floor: true, state: 'Libre' }]);
    expect(out.instances?.Suelo).toEqual([{ x: 960, y: 650, w: 1920, h: 100, anim: '' }]);
    expect(out.instances?.Nadie).toEqual([]);
    expect(runHeadless(p, { catalogue, ticks: 1 }).instances).toBeUndefined();
  });
});

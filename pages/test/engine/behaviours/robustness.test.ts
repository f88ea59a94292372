// Bad parameters and odd objects never throw out of the tick nor make positions NaN; each bad
// value is reported once. And the headless dump of instances.
import { describe, expect, it } from 'vitest';
import { catalogue } from '../../../src/engine/modules';
import { runHeadless } from '../../../src/engine/runtime';
import { a, bhv, box, c, ev, ground, level, project } from './fixture';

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

describe('bad input to the other behaviours', () => {
  it('replaces bad parameters once, keeps every position finite and destroyed hosts never throw', () => {
    const junk = { speed: 'rápido', period: -1, cell: 0, gw: 'x', range: {}, cone: 999, mag: null, delay: -3, rate: 0, mode: 7, prop: 42 };
    const keys = ['sine', 'rotate', 'timer', 'fade', 'flash', 'pin', 'orbit', 'follow', 'moveto', 'chase', 'car', 'tile', 'pathfind', 'los', 'turret', 'drag'];
    const r = level([
      box(1, 'Todo', 400, 400, 30, 30, keys.map((k, i) => bhv(k, junk, i + 1))),
      box(2, 'Jefe', 600, 400, 30, 30, []),
      ground(3, 'Suelo', 900),
    ], [
      ev([c('start')], [
        a('pinTo', { ref: 2 }, 1), a('foObj', { ref: 2 }, 1), a('obPin', { ref: 2 }, 1), a('chTarget', { ref: 2 }, 1),
        a('tuAdd', { ref: 2 }, 1), a('losTrack', { ref: 2 }, 1), a('pfGoObj', { ref: 2 }, 1), a('mtGoObj', { ref: 2 }, 1),
        a('btStart', { name: '=1/0', sec: '=0/0' }, 1), a('flash', { on: 'no', off: '-1', dur: 'x' }, 1), a('tlGo', { cx: '=0/0', cy: '1' }, 1),
      ]),
      ev([c('every', { sec: '0.2' })], [a('destroy', {}, 2)]),
      ev([c('tick')], [a('sineMag', { mag: '=1/0' }, 1), a('pfGo', { x: '=0/0', y: '10' }, 1), a('obRadius', { rx: '"a"', ry: '-5' }, 1)]),
    ]);
    expect(() => r.step(120, { down: ['ArrowRight', 'ArrowUp'] })).not.toThrow();
    const i = r.live('Todo')[0];
    for (const k of ['x', 'y', 'rot', 'w', 'h']) expect([k, Number.isFinite(i[k] ?? 0)]).toEqual([k, true]);
    const warnings = r.summary.warnings;
    expect(new Set(warnings).size).toBe(warnings.length);
    expect(warnings).toContain('⚠ «Sinusoidal»: el valor -1 de «Periodo (s)» no es válido; se usa 0.001');
    expect(warnings).toContain('⚠ «Búsqueda de camino»: el valor 0 de «Tamaño de celda (px)» no es válido; se usa 4');
    expect(warnings).toContain('⚠ «Anclar»: el valor 7 de «Modo» no es válido; se usa 0');
  });
});

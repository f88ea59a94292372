// Plataforma through the runner: steps, jumps (held, double, buffered, coyote, variable),
// jump-thrus, slopes, ladders, walls and a spawn inside a wall.
import { describe, expect, it } from 'vitest';
import { a, bhv, box, c, ev, feet, ground, hero, hold, level, mot, project, Runner, the, until } from './fixture';

describe('walking into steps', () => {
  it.each([
    [10, true],
    [13, true],
    [20, false],
  ])('a %i px step at 260 px/s is climbed: %s', (height, climbs) => {
    const r = level([hero(100, 600), ground(2, 'Suelo', 600), ground(3, 'Escalon', 600 - height, 500, 200)]);
    r.step(5);
    hold(r, ['ArrowRight'], 90);
    r.step(10);
    const p = the(r, 'Jugador');
    if (climbs) {
      expect(p.x).toBeGreaterThan(400);
      expect(feet(p)).toBeCloseTo(600 - height, 6);
    } else {
      expect(p.x + 16).toBeCloseTo(400, 6);
      expect(feet(p)).toBeCloseTo(600, 6);
    }
  });
});

describe('jumps', () => {
  const flat = (p = {}) => level([hero(400, 600, p), ground(2, 'Suelo', 600)]);

  it('jumps while Space is held, again at each landing', () => {
    const r = flat();
    r.step(3);
    r.step(1, { down: ['Space'] });
    const p = the(r, 'Jugador');
    expect(feet(p)).toBeLessThan(600);
    // 720 px/s against 1800 px/s²: back on the floor after 0.8 s, and up again at once.
    const landed = until(r, () => feet(p) >= 600 - 1e-9 || p.y < 0, 120);
    expect(landed).toBeGreaterThan(40);
    r.step(2);
    expect(feet(p)).toBeLessThan(600);
  });

  it('with djump 1 jumps once more in the air, and landing gives the extra jump back', () => {
    const r = flat({ djump: 1 });
    r.step(3);
    hold(r, ['Space'], 5);
    const p = the(r, 'Jugador');
    r.step(10);
    const before = p.y;
    hold(r, ['Space'], 2);
    expect(mot(r)._vy).toBeLessThan(-600); // a fresh jump, not gravity
    r.step(2);
    hold(r, ['Space'], 2); // a third press does nothing
    expect(mot(r)._vy).toBeGreaterThan(-600);
    expect(p.y).toBeLessThan(before);
    until(r, () => mot(r)._floor === true);
    r.step(2);
    hold(r, ['Space'], 2);
    r.step(10);
    hold(r, ['Space'], 2);
    expect(mot(r)._vy).toBeLessThan(-600);
  });

  it('remembers a press just before landing with jbuf, and not without', () => {
    for (const [jbuf, jumps] of [[0.1, true], [0, false]] as const) {
      const r = level([hero(400, 500, { jbuf }), ground(2, 'Suelo', 600)]);
      const p = the(r, 'Jugador');
      // Falling from 100 px up: press Space 3 ticks before touching down.
      const t = until(r, () => feet(p) > 600 - 18);
      expect(t).toBeGreaterThan(0);
      hold(r, ['Space'], 1);
      until(r, () => mot(r)._floor === true, 10);
      r.step(2);
      expect(feet(p) < 599).toBe(jumps);
    }
  });

  it('jumps within the coyote time after walking off a ledge, and not after it', () => {
    for (const [coyote, jumps] of [[0.15, true], [0, false]] as const) {
      const r = level([hero(380, 600, { coyote }), ground(2, 'Repisa', 600, 200, 400), ground(3, 'Suelo', 900)]);
      const p = the(r, 'Jugador');
      r.step(3);
      r.step(1, { down: ['ArrowRight'] });
      until(r, () => mot(r)._floor === false, 60);
      r.step(2);
      hold(r, ['Space'], 1);
      expect(mot(r)._vy < -600).toBe(jumps);
      expect(p.y).toBeLessThan(900);
    }
  });

  it('cuts a variable jump when the key is released', () => {
    const heights: number[] = [];
    for (const vjump of [0, 1]) {
      const r = flat({ vjump, vjcut: 35 });
      r.step(3);
      hold(r, ['Space'], 3);
      let top = 600;
      for (let i = 0; i < 60; i++) {
        r.step();
        top = Math.min(top, feet(the(r, 'Jugador')));
      }
      heights.push(600 - top);
    }
    expect(heights[0]).toBeGreaterThan(120);
    expect(heights[1]).toBeLessThan(heights[0] / 2);
  });
});

describe('motion conditions', () => {
  it('are true on the tick after the change: jumped, landed, run and idle starts, jump end', () => {
    const counters = ['saltos', 'aterrizajes', 'arranques', 'paradas', 'cimas'].map((name, i) => ({ id: 20 + i, name, type: 'number', v: '0' }));
    const count = (cond: string, v: number) => ev([c(cond, {}, 1)], [a('addVar', { var: v, value: '1' })]);
    const r = new Runner(project({
      objects: [hero(400, 600), ground(2, 'Suelo', 600)], vars: counters,
      events: [
        ev([c('keyHit', { key: 'KeyJ' })], [a('jump', { power: '500' }, 1)]),
        count('justJumped', 20), count('justLanded', 21), count('runStart', 22), count('idleStart', 23), count('jumpEnd', 24),
      ],
    }));
    r.step(5);
    hold(r, ['ArrowRight'], 10);
    r.step(10);
    r.step(1, { down: ['KeyJ'] });
    expect(mot(r)._vy).toBeCloseTo(-500 + 30, 6); // the action's speed, then one step of gravity
    r.step(90);
    expect(r.summary.vars).toEqual({ saltos: 1, aterrizajes: 2, arranques: 1, paradas: 3, cimas: 1 });
  });
});

describe('jump-thrus, slopes and ladders', () => {
  it('falls through a jump-thru with ↓ and lands on the next one below', () => {
    const jt = (id: number, name: string, top: number) => box(id, name, 400, top + 10, 300, 20, [bhv('jumpthru')]);
    const r = level([hero(400, 300), jt(2, 'Alta', 300), jt(3, 'Baja', 500), ground(4, 'Suelo', 800)]);
    const p = the(r, 'Jugador');
    r.step(10);
    expect(feet(p)).toBeCloseTo(300, 6);
    hold(r, ['ArrowDown'], 2);
    r.step(60);
    expect(feet(p)).toBeCloseTo(500, 6);
    // Jumping up from below passes through it and lands on top.
    hold(r, ['Space'], 1);
    until(r, () => mot(r)._floor === true);
    expect(feet(p)).toBeCloseTo(500, 6);
  });

  it('walks up a slope and back down it, on the floor all the way', () => {
    // ◢ from x 400 (foot) to 600 (top, 100 px up), then a plateau.
    const r = level([hero(300, 600), ground(2, 'Suelo', 600), box(3, 'Rampa', 500, 550, 200, 100, [bhv('slope', { dir: 0 })]), ground(4, 'Meseta', 500, 800, 400)]);
    const p = the(r, 'Jugador');
    r.step(3);
    r.step(1, { down: ['ArrowRight'] });
    until(r, () => p.x >= 500, 120);
    expect(feet(p)).toBeCloseTo(600 - (p.x - 400) / 2, 4);
    until(r, () => p.x >= 700, 120);
    expect(feet(p)).toBeCloseTo(500, 6);
    r.step(1, { up: ['ArrowRight'], down: ['ArrowLeft'] });
    let airborne = 0;
    for (let i = 0; i < 99; i++) {
      r.step();
      // On the slope itself it never leaves the surface (at its foot it may drop the last 1–2 px).
      if (p.x > 405 && p.x < 595 && !mot(r)._floor) airborne++;
    }
    expect(p.x).toBeLessThan(380);
    expect(feet(p)).toBeCloseTo(600, 6);
    expect(airborne).toBe(0);
  });

  it('walks up a solid whose hitbox is a triangle, on its surface', () => {
    const tri = [{ x: -0.5, y: 0.5 }, { x: 0.5, y: -0.5 }, { x: 0.5, y: 0.5 }];
    const r = level([hero(300, 600), ground(2, 'Suelo', 600), box(3, 'Rampa', 500, 550, 200, 100, [bhv('solid')], { hb: [{ id: 1, name: 'Caja', pts: tri }] })]);
    const p = the(r, 'Jugador');
    r.step(3);
    r.step(1, { down: ['ArrowRight'] });
    until(r, () => p.x >= 480, 120);
    // The feet stand on the slanted edge under one of the sample points (the right quarter).
    expect(mot(r)._floor).toBe(true);
    expect(feet(p)).toBeLessThan(600 - (p.x - 400) / 2 + 1);
    expect(feet(p)).toBeGreaterThan(600 - (p.x + 16 - 400) / 2 - 1);
  });

  it('climbs a ladder with ↑ and stays on it without gravity', () => {
    const r = level([hero(400, 600), ground(2, 'Suelo', 600), box(3, 'Escalera', 400, 400, 40, 400, [bhv('ladder')])]);
    const p = the(r, 'Jugador');
    r.step(3);
    hold(r, ['ArrowUp'], 30);
    const y = p.y;
    expect(600 - feet(p)).toBeCloseTo(200 * 0.5, 0);
    r.step(30);
    expect(p.y).toBe(y);
  });
});

describe('walls', () => {
  it('slides down a grabbable wall and wall-jumps away from it', () => {
    const r = level([hero(400, 200, { wjump: 1 }), ground(2, 'Suelo', 900), box(3, 'Muro', 466, 450, 100, 900, [bhv('solid')])]);
    const p = the(r, 'Jugador');
    r.step(1, { down: ['ArrowRight'] });
    r.step(30);
    // Pressed against the wall in the air, the fall is limited to 120 px/s.
    expect(mot(r)._vy).toBeCloseTo(120, 6);
    hold(r, ['Space'], 1);
    expect(mot(r)._vy).toBeLessThan(-600);
    expect(mot(r)._vx).toBeLessThan(0);
    expect(p.x).toBeLessThan(400);
  });

  it('climbs a climbable wall after the decision time with ↑, and jumps off it pushing away', () => {
    const wall = box(3, 'Muro', 466, 450, 100, 900, [bhv('solid', { grab: 1, scal: 1 })]);
    const r = level([hero(400, 900, { wjump: 1 }), ground(2, 'Suelo', 900), wall]);
    const p = the(r, 'Jugador');
    r.step(3);
    r.step(1, { down: ['ArrowUp'] });
    r.step(2); // within the 0.08 s decision window it is still on the floor
    expect(feet(p)).toBeCloseTo(900, 6);
    r.step(30);
    expect(mot(r)._vy).toBe(-150);
    expect(feet(p)).toBeLessThan(900 - 60);
    r.step(1, { down: ['ArrowLeft'] }); // pushing away with ↑ held: a wall jump
    r.step(1);
    expect(mot(r)._vx).toBeLessThan(0);
    expect(p.x).toBeLessThan(400);
  });
});

describe('stuck objects', () => {
  it('pushes a character spawned inside a wall out (up first) before it moves', () => {
    const r = level([hero(400, 600), ground(2, 'Suelo', 600), box(3, 'Bloque', 1000, 560, 100, 80, [bhv('solid')])], [
      ev([c('start')], [a('setPos', { x: '1000', y: '540' }, 1)]),
    ]);
    const p = the(r, 'Jugador');
    r.step(2);
    expect(feet(p)).toBeLessThanOrEqual(520);
    expect(p.x).toBe(1000);
  });
});

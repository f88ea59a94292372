// Camera effects: the timed channels and their easing, shake, moves, following with transitions.
import { describe, expect, it } from 'vitest';
import { segment, stepChannel } from '../../../src/engine/modules/camera';
import { Runner, a, c, ev, num, obj, project, type J } from '../runtime/fixture';

const scroller = (x: number, y: number, p: J = {}) => obj(1, 'Jugador', x, y, { bhv: [{ t: 'scroll', on: true, p: { smooth: 0, clamp: false, ...p } }] });
const onStart = (...acts: J[]) => ev([c('start')], acts);
const onKey = (key: string, ...acts: J[]) => ev([c('keyHit', { key })], acts);
const game = (events: J[], objects: J[] = [scroller(960, 540)], vars: J[] = []) => new Runner(project({ objects, events, vars }));
const close = (v: number, want: number) => expect(v).toBeCloseTo(want, 3);

describe('timed value channels', () => {
  it.each([
    // [segments, seconds stepped, expected value] from a start value of 0
    ['linear half way', [segment(10, 1, 0)], 0.5, 5],
    ['smooth at a quarter: p² (3 − 2p)', [segment(10, 1, 1)], 0.25, 10 * 0.15625],
    ['smooth at three quarters', [segment(10, 1, 1)], 0.75, 10 * 0.84375],
    ['arrives and stays', [segment(10, 1, 1)], 3, 10],
    ['zero duration jumps at once', [segment(7, 0, 0)], 0.001, 7],
    ['the rest of a frame carries into the next segment', [segment(10, 0.5, 0), segment(20, 1, 0)], 1, 15],
  ])('%s', (_name, segs, secs, want) => {
    const ch = segs as ReturnType<typeof segment>[];
    let v = 0;
    // Uneven frames, so carrying time between segments is exercised.
    for (let t = 0; t < (secs as number) - 1e-9;) {
      const dt = Math.min(0.07, (secs as number) - t);
      v = stepChannel(ch, v, dt) ?? v;
      t += dt;
    }
    expect(v).toBeCloseTo(want as number, 6);
  });

  it('a segment starts from the value it finds when it begins, not when it was queued', () => {
    const ch = [segment(10, 1, 0), segment(0, 1, 0)];
    let v = stepChannel(ch, 4, 1)!; // 4 → 10
    v = stepChannel(ch, v, 0.5)!; // 10 → 0, half way
    expect(v).toBeCloseTo(5, 6);
  });
});

describe('camera effects', () => {
  it('a round zoom of 150 % reaches 1.5 at 0.6 s, holds until 1.6 s and is back to 1 at 2.2 s', () => {
    const r = game([onStart(a('camZoomIn', { pct: '150', sec: '0.6', ease: 0, round: 1, hold: '1', back: '0.6' }, 1))]);
    r.step(36);
    close(r.rs.camera.zoom, 1.5);
    r.step(60);
    close(r.rs.camera.zoom, 1.5);
    r.step(18);
    expect(r.rs.camera.zoom).toBeLessThan(1.5);
    expect(r.rs.camera.zoom).toBeGreaterThan(1);
    r.step(18);
    close(r.rs.camera.zoom, 1);
    expect(r.summary.camera.zoom).toBe(1);
  });

  it('zoom takes expressions, never goes below 5 %, and a stopped zoom stays where it is', () => {
    const r = game([
      onStart(a('camZoomOut', { pct: 'Z * 2', sec: '1', ease: 1 }, 1)),
      onKey('KeyS', a('camZoomStop', {}, 1)),
      onKey('KeyZ', a('camZoomIn', { pct: '0', sec: '0' }, 1)),
    ], [scroller(960, 540)], [num(5, 'Z', '40')]);
    r.step(30);
    const half = r.rs.camera.zoom;
    close(half, 1 - 0.2 * 0.5); // smooth at p = 0.5 is half way to 0.8
    r.step(1, { down: ['KeyS'] }).step(30);
    close(r.rs.camera.zoom, half);
    r.step(1, { down: ['KeyZ'] });
    close(r.rs.camera.zoom, 0.05);
  });

  it.each([
    ['relative turns add up', 0, 30],
    ['absolute turns do not', 1, 15],
  ])('two rotations of 15°: %s', (_n, abs, want) => {
    const r = game([onStart(a('camRotate', { deg: '15', sec: '0.5', abs }, 1), a('camRotate', { deg: '15', sec: '0.5', abs }, 1))]);
    r.step(60);
    close(r.rs.camera.rot, want);
    expect(r.summary.camera.rotation).toBe(want);
  });

  it('a fading shake of 20 px stays within ±10 px at half its duration and ends at 0', () => {
    const r = game([onStart(a('camShake', { amt: '20', sec: '1', fade: 1 }, 1))]);
    let moved = false;
    for (let k = 0; k < 30; k++) {
      r.step();
      if (r.rs.camera.shakeX !== 0) moved = true;
    }
    expect(moved).toBe(true);
    for (let k = 0; k < 3; k++) {
      r.step();
      expect(Math.abs(r.rs.camera.shakeX)).toBeLessThanOrEqual(10);
      expect(Math.abs(r.rs.camera.shakeY)).toBeLessThanOrEqual(10);
    }
    r.step(30);
    expect([r.rs.camera.shakeX, r.rs.camera.shakeY]).toEqual([0, 0]);
  });

  it('a camera move frees the camera from "Scroll to" until it is given back', () => {
    const r = game([
      onStart(a('camPan', { x: '100', y: '200', sec: '1', ease: 1 }, 1)),
      ev([c('always')], [a('setX', { v: 'Jugador.X + 10' }, 1)]),
      onKey('KeyR', a('camRelease', { sec: '0' }, 1)),
    ]);
    r.step(30);
    // Smooth easing half way: half the distance from the starting point (960, 540).
    expect(r.summary.camera).toMatchObject({ x: 530, y: 370 });
    r.step(60);
    expect(r.summary.camera).toMatchObject({ x: 100, y: 200 });
    r.step(1, { down: ['KeyR'] });
    expect(r.rs.camera.x).toBeCloseTo(r.live('Jugador')[0].x, 6);
  });

  it('following with "Fundido a negro" over 1 s darkens for 0.5 s, jumps, then brightens', () => {
    const other = obj(2, 'Cofre', 1500, 900);
    const r = game([onKey('KeyF', a('camFollow', { trans: 2, sec: '1' }, 2))], [scroller(400, 300), other]);
    r.step(2);
    expect(r.summary.camera).toMatchObject({ x: 400, y: 300 });
    r.step(1, { down: ['KeyF'] }).step(14); // 0.25 s into the transition
    expect(r.summary.camera).toMatchObject({ x: 400, y: 300 });
    expect(r.rs.camera.cover).toBeCloseTo(0.5, 1);
    r.step(16); // past 0.5 s: the jump (an object without "Scroll to" is kept inside the layout)
    expect(r.summary.camera).toMatchObject({ x: 960, y: 540 });
    expect(r.rs.camera.cover).toBeGreaterThan(0.9);
    r.step(30);
    expect(r.rs.camera.cover).toBe(0);
    expect(r.summary.camera).toMatchObject({ x: 960, y: 540 });
  });

  it('a smooth-move transition eases the camera to the new target, then reset puts zoom and rotation back', () => {
    const r = game([
      onKey('KeyF', a('camFollow', { trans: 4, sec: '1' }, 2), a('camZoomIn', { pct: '200', sec: '0' }, 1), a('camRotate', { deg: '90', sec: '0' }, 1)),
      onKey('KeyR', a('camReset', { sec: '0' }, 1)),
    ], [scroller(0, 0), obj(2, 'Cofre', 1000, 0)]);
    r.step(1);
    r.step(1, { down: ['KeyF'] }).step(29);
    // Half way in time is half way in space with the smooth curve; the target is kept inside
    // the 1920 × 1080 layout (centre 960, 540).
    expect(r.rs.camera.x).toBeCloseTo(480, 6);
    expect(r.rs.camera.y).toBeCloseTo(270, 6);
    r.step(30);
    expect(r.summary.camera).toEqual({ x: 960, y: 540, zoom: 2, rotation: 90 });
    r.step(1, { down: ['KeyR'] });
    // Reset forgets the followed object: "Scroll to" takes the camera back to the player.
    expect(r.summary.camera).toEqual({ x: 0, y: 0, zoom: 1, rotation: 0 });
  });
});

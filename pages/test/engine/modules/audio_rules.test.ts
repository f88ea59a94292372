// The mixer's track rules as tables: tracks, volumes, pan, speed, loop ranges and emitters.
import { describe, expect, it } from 'vitest';
import {
  applyMode, ensureTracks, fadeIn, loopRange, playbackRate, resolveTrack, spatial, synthOf, trackGain, trackPan, volumeDown, volumeUp,
} from '../../../src/engine/modules/audio/rules';

describe('audio track rules', () => {
  it('a project without tracks gets five; a reference to a deleted track means the first', () => {
    const p: { tracks?: unknown } = {};
    const t = ensureTracks(p);
    expect(t.map((x) => x.name)).toEqual(['Pista 1', 'Pista 2', 'Pista 3', 'Pista 4', 'Pista 5']);
    expect([resolveTrack(t, 3).name, resolveTrack(t, 'Pista 2').name, resolveTrack(t, 99).name, resolveTrack(t, '').name]).toEqual(['Pista 3', 'Pista 2', 'Pista 1', 'Pista 1']);
  });

  it.each([
    // [rule, result, expected]
    ['muted track', trackGain(0.8, true), 0],
    ['volume × pause factor', trackGain(0.8, false, 0.5), 0.4],
    ['up 20 % from 0.9 stops at 1', volumeUp(0.9, 20), 1],
    ['down 20 % from 0.1 stops at 0', volumeDown(0.1, 20), 0],
    ['pan 150 is full right', trackPan(150), 1],
    ['pan -50', trackPan(-50), -0.5],
    ['speed 0 % plays at 100 %', playbackRate(0), 1],
    ['speed 500 % plays at 4 ×', playbackRate(500), 4],
    ['speed 5 % plays at 0.1 ×', playbackRate(5), 0.1],
  ])('%s', (_n, got, want) => expect(got).toBeCloseTo(want as number, 9));

  it.each([
    // [dx, dy, pan, dist, range, expected pan, expected gain]
    [960, 0, true, false, 1200, 1, 1],
    [-480, 0, true, false, 1200, -0.5, 1],
    [600, 0, false, true, 1200, 0, 0.5],
    [0, 1200, true, true, 1200, 0, 0],
    [0, 2000, false, true, 1200, 0, 0],
  ])('emitter at (%d, %d) pan %s dist %s range %d', (dx, dy, pan, dist, range, wantPan, wantGain) => {
    const s = spatial(dx, dy, pan, dist, range);
    expect([s.pan, s.gain]).toEqual([wantPan, wantGain]);
  });

  it('loop ranges, fades, on/off modes and synthetic sounds', () => {
    expect([loopRange(1, 0.5), loopRange(1, 3), loopRange(-1, 3)]).toEqual([null, { start: 1, end: 3 }, null]);
    expect([fadeIn(0.8, true, 2), fadeIn(0, true, 2), fadeIn(0.8, false, 2)]).toEqual([
      { start: 0.0001, end: 0.8, sec: 2 }, { start: 0.0001, end: 0.0001, sec: 2 }, { start: 0.8, end: 0.8, sec: 0 },
    ]);
    expect([applyMode(false, 'on'), applyMode(true, 'off'), applyMode(true, 'toggle'), applyMode(false, 2)]).toEqual([true, false, false, true]);
    expect([synthOf('syn:coin')?.f1, synthOf('syn:nada')?.label, synthOf(12)]).toEqual([1400, 'Pitido', null]);
  });
});

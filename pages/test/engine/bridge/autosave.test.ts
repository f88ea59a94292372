import { describe, expect, it } from 'vitest';
import { autosaveStep, newBinding, type FileBinding } from '../../../src/engine/bridge';

const MIN5 = 5 * 60_000;
const p = { pid: 'p1', guest: false };

describe('autosave check', () => {
  const bound = (over: Partial<FileBinding>) => ({ ...newBinding(0), pid: 'p1', file: '/a.vrn', chg: 2, saved: 1, ...over });
  const unbound = (over: Partial<FileBinding>) => ({ ...newBinding(0), pid: 'p1', chg: 1, ...over });
  it.each<[string, FileBinding, Partial<{ project: typeof p | null; minutes: number; now: number; paused: boolean }>, string | null]>([
    ['bound, dirty, interval passed since last save', bound({ last: 1000 }), { now: 1000 + MIN5 }, 'save'],
    ['bound, dirty, interval not yet passed', bound({ last: 1000 }), { now: 999 + MIN5 }, null],
    ['bound, clean', bound({ saved: 2 }), {}, null],
    ['interval 0 turns it off', bound({}), { minutes: 0 }, null],
    ['paused (start screen, game in the window)', bound({}), { paused: true }, null],
    ['guest project', bound({}), { project: { pid: 'p1', guest: true } }, null],
    ['no project', bound({}), { project: null }, null],
    ['unbound, edited, interval passed since opening', unbound({ born: 0 }), {}, 'remind'],
    ['unbound, reminder already shown', unbound({ nag: 1 }), {}, null],
    ['unbound, no edit yet', unbound({ chg: 0 }), {}, null],
    ['unbound, interval not passed since opening', unbound({ born: 10 }), { now: MIN5 }, null],
    ['unbound, interval 0 has no reminder either', unbound({}), { minutes: 0 }, null],
  ])('%s', (_n, binding, over, step) => {
    expect(autosaveStep({ binding, project: p, minutes: 5, now: MIN5, paused: false, ...over })).toBe(step);
  });
});

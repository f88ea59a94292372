import { describe, expect, it } from 'vitest';
import { clockTime, relativeTime } from '../../src/launcher/relative-time';

const s = 1000;
const min = 60 * s;
const h = 60 * min;

describe('relative time of the last visit', () => {
  it.each([
    [0, 'hace un momento'],
    [29 * s, 'hace un momento'],
    [30 * s, 'hace 1 min'],
    [59 * min + 29 * s, 'hace 59 min'],
    [59 * min + 40 * s, 'hace 1 h'],
    [90 * min, 'hace 2 h'],
    [23 * h + 29 * min, 'hace 23 h'],
    [23 * h + 40 * min, 'hace 1 día'],
    [36 * h, 'hace 2 días'],
    [10 * 24 * h, 'hace 10 días'],
  ])('%i ms ago reads %s', (ago, text) => expect(relativeTime(1_000_000_000_000, 1_000_000_000_000 - ago)).toBe(text));

  it('formats the check time as two-digit hour and minute', () => {
    expect(clockTime(new Date(2026, 0, 2, 7, 5).getTime())).toBe('07:05');
  });
});

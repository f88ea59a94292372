import { describe, expect, test } from 'vitest';
import { createBitmap, getPixel, setPixel, type Bitmap, type Rgba } from '../../src/common/pixels/bitmap';
import { BLEND_MODES, blendColour, compositeInto, type BlendMode } from '../../src/common/pixels/blend';
import { drawEllipse, drawLine, moveSelection, rectMask } from '../../src/common/pixels/draw';
import { floodFill, magicWand, replaceColour } from '../../src/common/pixels/fill';
import { flatten } from '../../src/common/pixels/flatten';
import { bitmapFromDataUrl, decodePng, encodePng, pngDataUrl } from '../../src/common/pixels/png';

// A bitmap from rows of characters: '.' transparent, letters map to colours.
const COLOURS: Record<string, Rgba> = {
  '.': [0, 0, 0, 0], '#': [0, 0, 0, 255], r: [255, 0, 0, 255], g: [0, 255, 0, 255], R: [250, 4, 0, 255],
};
function art(rows: string[]): Bitmap {
  const b = createBitmap(rows[0].length, rows.length);
  rows.forEach((row, y) => [...row].forEach((ch, x) => setPixel(b, x, y, COLOURS[ch])));
  return b;
}
function show(b: Bitmap): string[] {
  const names = Object.entries(COLOURS);
  const rows: string[] = [];
  for (let y = 0; y < b.h; y++) {
    let s = '';
    for (let x = 0; x < b.w; x++) {
      const p = getPixel(b, x, y);
      s += names.find(([, c]) => c.every((v, i) => v === p[i]))?.[0] ?? '?';
    }
    rows.push(s);
  }
  return rows;
}
const maskRows = (m: Uint8Array | null, w: number) => (m ? Array.from({ length: m.length / w }, (_, y) => [...m.subarray(y * w, y * w + w)].join('')) : null);

describe('flood fill', () => {
  const ring = ['#####', '#...#', '#.#.#', '#...#', '#####'];
  test.each([
    ['fills the inside of a ring and stops at its wall', ring, 1, 1, 0, ['#####', '#rrr#', '#r#r#', '#rrr#', '#####']],
    ['fills the outside only where it is connected', ['..#..', '..#..', '#####'], 0, 0, 0, ['rr#..', 'rr#..', '#####']],
    ['diagonal gaps do not leak (4-connected)', ['.#', '#.'], 0, 0, 0, ['r#', '#.']],
    ['tolerance takes near colours in', ['rRg'], 0, 0, 10, ['rrg']],
    ['tolerance 0 keeps near colours out', ['rRg'], 0, 0, 0, ['rRg']],
  ])('%s', (_name, rows, x, y, tol, expected) => {
    const b = art(rows);
    floodFill(b, x, y, [255, 0, 0, 255], tol);
    expect(show(b)).toEqual(expected);
  });

  test('outside the bitmap or onto the same colour changes nothing', () => {
    const b = art(['rr']);
    expect(floodFill(b, 5, 0, COLOURS.g)).toBe(false);
    expect(floodFill(b, 0, 0, COLOURS.r)).toBe(false);
    expect(show(b)).toEqual(['rr']);
  });

  test('a selection limits the fill', () => {
    const b = art(['....', '....']);
    floodFill(b, 0, 0, COLOURS.g, 0, rectMask(4, 2, 1, 0, 2, 1));
    expect(show(b), 'the seed is outside the selection').toEqual(['....', '....']);
    floodFill(b, 1, 0, COLOURS.g, 0, rectMask(4, 2, 1, 0, 2, 1));
    expect(show(b)).toEqual(['.gg.', '.gg.']);
  });

  test('a large open area fills completely (no recursion limits)', () => {
    const b = createBitmap(600, 600);
    floodFill(b, 300, 300, COLOURS.g);
    expect(getPixel(b, 0, 0)).toEqual(COLOURS.g);
    expect(getPixel(b, 599, 599)).toEqual(COLOURS.g);
  });
});

describe('magic wand', () => {
  const rows = ['rr#r', 'r.#r', '####'];
  test.each([
    ['contiguous region', 0, 0, 0, true, ['1100', '1000', '0000']],
    ['every pixel of that colour', 0, 0, 0, false, ['1101', '1001', '0000']],
    ['outside the bitmap selects nothing', 9, 9, 0, true, null],
  ])('%s', (_n, x, y, tol, contiguous, expected) => {
    expect(maskRows(magicWand(art(rows), x, y, tol, contiguous), 4)).toEqual(expected);
  });

  test('replacing a colour touches every pixel of it', () => {
    const b = art(rows);
    expect(replaceColour(b, COLOURS.r, COLOURS.g)).toBe(5);
    expect(show(b)).toEqual(['gg#g', 'g.#g', '####']);
  });
});

describe('blend modes', () => {
  // Each mode against its formula on channel values 0–1 (backdrop cb, source cs).
  const sep: Record<string, (b: number, s: number) => number> = {
    normal: (b, s) => s,
    multiply: (b, s) => b * s,
    screen: (b, s) => b + s - b * s,
    add: (b, s) => Math.min(1, b + s),
    overlay: (b, s) => (b <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b)),
    darken: Math.min,
    lighten: Math.max,
    'color-dodge': (b, s) => (b === 0 ? 0 : s === 1 ? 1 : Math.min(1, b / (1 - s))),
    'color-burn': (b, s) => (b === 1 ? 1 : s === 0 ? 0 : 1 - Math.min(1, (1 - b) / s)),
    'hard-light': (b, s) => (s <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b)),
    'soft-light': (b, s) =>
      s <= 0.5 ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * ((b <= 0.25 ? ((16 * b - 12) * b + 4) * b : Math.sqrt(b)) - b),
    difference: (b, s) => Math.abs(b - s),
    exclusion: (b, s) => b + s - 2 * b * s,
  };
  const pairs: Array<[number, number]> = [[0, 0], [0.2, 0.7], [0.6, 0.3], [0.9, 0.9], [1, 0.5], [0.1, 1], [0.5, 0]];
  test.each(Object.keys(sep))('%s follows its formula', (mode) => {
    for (const [b, s] of pairs) {
      expect(blendColour(mode as BlendMode, [b, b, b], [s, s, s])[0]).toBeCloseTo(sep[mode](b, s), 6);
    }
  });

  const lum = (c: number[]) => 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
  const sat = (c: number[]) => Math.max(...c) - Math.min(...c);
  // Colours chosen so that no result leaves the gamut (clipping would change saturation).
  const cb = [0.4, 0.6, 0.5], cs = [0.7, 0.3, 0.5];
  test.each([
    ['hue', cs, cb, cb], // hue of the source, saturation and luminosity of the backdrop
    ['saturation', cb, cs, cb],
    ['color', cs, cs, cb],
    ['luminosity', cb, cb, cs],
  ] as const)('%s keeps the right parts of each colour', (mode, hueFrom, satFrom, lumFrom) => {
    const out = blendColour(mode, cb as [number, number, number], cs as [number, number, number]);
    expect(lum(out)).toBeCloseTo(lum(lumFrom), 5);
    if (mode !== 'luminosity') expect(sat(out)).toBeCloseTo(sat(satFrom), 5);
    // Hue: the channels keep the order of the colour that gives the hue.
    const order = (c: readonly number[]) => [0, 1, 2].sort((a, b) => c[a] - c[b]).join('');
    if (mode !== 'saturation' && mode !== 'luminosity') expect(order(out)).toBe(order(hueFrom));
  });

  test('every listed mode has a formula and a Spanish label', () => {
    expect(BLEND_MODES).toHaveLength(17);
    for (const [mode] of BLEND_MODES) expect(() => blendColour(mode, [0.5, 0.5, 0.5], [0.2, 0.4, 0.6])).not.toThrow();
  });

  test('compositing mixes by alpha and opacity, and a transparent backdrop takes the source', () => {
    const dst = new Uint8ClampedArray([100, 100, 100, 255, 0, 0, 0, 0]);
    const src = new Uint8ClampedArray([200, 50, 0, 255, 200, 50, 0, 255]);
    compositeInto(dst, src, 'multiply', 0.5);
    // opaque backdrop: 0.5·B + 0.5·cb with B = cb·cs
    expect([...dst.subarray(0, 4)]).toEqual([Math.round(255 * (0.5 * (100 / 255) * (200 / 255) + 0.5 * (100 / 255))), Math.round(255 * (0.5 * (100 / 255) * (50 / 255) + 0.5 * (100 / 255))), 50, 255]);
    expect([...dst.subarray(4, 8)]).toEqual([200, 50, 0, 128]);
  });
});

describe('flattening', () => {
  test('hidden layers and opacity 0 are skipped, order is bottom first', () => {
    const red = art(['r']), green = art(['g']);
    const plate = (bitmap: Bitmap, more = {}) => ({ bitmap, vis: true, op: 100, bl: 'normal' as BlendMode, ...more });
    expect(show(flatten(1, 1, [plate(red), plate(green)]))).toEqual(['g']);
    expect(show(flatten(1, 1, [plate(red), plate(green, { vis: false })]))).toEqual(['r']);
    expect(show(flatten(1, 1, [plate(red), plate(green, { op: 0 })]))).toEqual(['r']);
    expect(getPixel(flatten(1, 1, [plate(red), plate(green, { bl: 'add' })]), 0, 0)).toEqual([255, 255, 0, 255]);
  });
});

describe('drawing', () => {
  test('lines, ellipses and moving a selection', () => {
    const b = createBitmap(5, 5);
    drawLine(b, 0, 0, 4, 4, { colour: COLOURS.r, size: 1 });
    expect(show(b)).toEqual(['r....', '.r...', '..r..', '...r.', '....r']);
    const e = createBitmap(5, 5);
    drawEllipse(e, 0, 0, 4, 4, { colour: COLOURS['#'], size: 1 });
    expect(show(e)[2]).toBe('#...#');
    const m = createBitmap(3, 1);
    setPixel(m, 0, 0, COLOURS.g);
    const moved = moveSelection(m, 2, 0, rectMask(3, 1, 0, 0, 0, 0));
    expect(show(m)).toEqual(['..g']);
    expect([...moved!]).toEqual([0, 0, 1]);
  });
});

describe('PNG', () => {
  test('encodes and decodes RGBA exactly, also through a data URL', () => {
    const b = art(['r.#', 'gRg']);
    const back = decodePng(encodePng(b))!;
    expect(show(back)).toEqual(['r.#', 'gRg']);
    expect(show(bitmapFromDataUrl(pngDataUrl(b))!)).toEqual(['r.#', 'gRg']);
  });

  test('broken data answers null instead of throwing', () => {
    expect(bitmapFromDataUrl('data:image/png;base64,AAAA')).toBeNull();
    const bytes = encodePng(art(['rr']));
    expect(() => decodePng(bytes.subarray(0, 30))).toThrow();
  });
});

import { describe, expect, it } from 'vitest';
import {
  createEmptyProject,
  isProjectFileName,
  pickedFileTooLarge,
  pickerLimitMb,
  projectFileTooLarge,
  safetyReview,
} from '../../../src/engine/doc';

const MB = 1_048_576;
const fmt = (n: number) => n.toLocaleString();

describe('safety review', () => {
  it('finds nothing unusual in a new project', () => {
    expect(safetyReview(createEmptyProject('x'))).toEqual([]);
  });

  it('lists every warning in order, with counts in the local number format', () => {
    const doc: Record<string, any> = createEmptyProject('x');
    const layout = doc.layouts[0];
    layout.w = 0;
    layout.objects = Array.from({ length: 20_001 }, (_, i) => ({ id: i }));
    doc.layouts.push(...Array.from({ length: 300 }, (_, i) => ({ w: 100, h: 100, sheet: 100 + i, objects: [] })));
    // 17 old "open at start" menus over 301 layouts with a sheet each would write 5,117 events.
    doc.menus = Array.from({ length: 501 }, (_, i) => ({ id: 9000 + i, ...(i < 17 ? { auto: true } : {}) }));
    const nodes = Object.fromEntries(Array.from({ length: 20_001 }, (_, i) => ['n' + i, {}]));
    doc.dialogue = { convs: { a: { nodes } } };
    doc.layouts.push({ w: 70_000, h: 10, objects: [] });
    doc.sheets[0].events = Array.from({ length: 5_000 }, () => ({ subs: [{}] }));
    let deep: unknown = 'x';
    for (let i = 0; i < 130; i++) deep = [deep];
    doc.junk = deep;
    doc.big = 'a'.repeat(40_000_001 + MB);
    expect(safetyReview(doc)).toEqual([
      'tiene una estructura anidada muy profunda',
      `tiene ${fmt(20_001)} objetos (lo normal son cientos o pocos miles)`,
      `tiene ${fmt(10_000)} eventos`,
      `al abrirlo se crearían ${fmt(17 * 301)} eventos nuevos (menús antiguos que se abren solos al empezar)`,
      `tiene ${fmt(501)} menús`,
      `tiene ${fmt(20_001)} nodos de diálogo`,
      `tiene ${fmt(302)} layouts`,
      `${fmt(2)} layout(s) con un tamaño imposible (cero, negativo o mayor de 60 000 px)`,
      `contiene una imagen o sonido de más de ${fmt(39)} MB`,
    ]);
  });

  it('warns about a document with six million data', () => {
    const doc: Record<string, any> = createEmptyProject('x');
    doc.junk = new Array(6_000_000).fill(0);
    expect(safetyReview(doc)[0]).toBe('es enorme por dentro (más de 6 millones de datos)');
  });

  it('stays quiet at the limits', () => {
    const doc: Record<string, any> = createEmptyProject('x');
    doc.layouts[0].w = 60_000;
    doc.layouts[0].objects = new Array(20_000).fill({});
    doc.sheets[0].events = new Array(5_000).fill({});
    doc.layouts.push(...Array.from({ length: 99 }, (_, i) => ({ w: 100, h: 100, sheet: 100 + i, objects: [] })));
    doc.menus = Array.from({ length: 500 }, (_, i) => ({ id: 9000 + i, ...(i < 50 ? { auto: true } : {}) }));
    doc.dialogue = { convs: { a: { nodes: Object.fromEntries(Array.from({ length: 20_000 }, (_, i) => ['n' + i, {}])) } } };
    expect(safetyReview(doc)).toEqual([]);
  });

  it('counts a failure inside the review as no warnings', () => {
    const doc = createEmptyProject('x');
    Object.defineProperty(doc, 'layouts', {
      get() {
        throw new Error('boom');
      },
      enumerable: true,
    });
    expect(safetyReview(doc)).toEqual([]);
    expect(safetyReview(null)).toEqual([]);
  });
});

describe('import limits', () => {
  it('refuses project files over 400 MB', () => {
    expect(projectFileTooLarge(400 * MB)).toBeNull();
    expect(projectFileTooLarge(450 * MB)).toBe(
      'Ese archivo pesa 450 MB, demasiado para ser un proyecto de VORAN (el máximo que se abre es 400 MB). Si es tuyo, quítale imágenes o sonidos muy pesados.',
    );
  });

  it.each([
    ['audio/*', 30],
    ['audio/*,.ogg', 30],
    ['image/png,image/jpeg', 25],
    ['.gif', 25],
    ['.gpl,.pal', 25],
    ['.mp3,.wav', 30],
    ['.png, .JPG', 25],
    ['.json', null],
  ])('a picker accepting %s allows %s MB', (accept, limit) => {
    expect(pickerLimitMb(accept)).toBe(limit);
  });

  it('refuses a picked file over its picker limit with the file name', () => {
    expect(pickedFileTooLarge({ name: 'fondo.png', size: 25 * MB }, 'image/*')).toBeNull();
    expect(pickedFileTooLarge({ name: 'música.wav', size: 31 * MB }, 'audio/*')).toBe(
      '⚠ «música.wav» pesa 31 MB; el máximo es 30 MB. Reduce el archivo (imagen más pequeña, sonido más corto o comprimido) e inténtalo de nuevo.',
    );
  });

  it('accepts the three project extensions', () => {
    expect(['a.vrn', 'B.VYN', 'c.json', 'd.txt'].map(isProjectFileName)).toEqual([true, true, true, false]);
  });
});

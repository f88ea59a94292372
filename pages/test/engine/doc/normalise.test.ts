import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  createEmptyProject,
  createStarterProject,
  normalise,
  NormaliseError,
  serialise,
  TOO_DEEP_DOCUMENT,
  type Project,
} from '../../../src/engine/doc';

type Rec = Record<string, any>;

/** A minimal document with one layout; `extra` is merged on top. */
function doc(extra: Rec = {}): Rec {
  return {
    name: 'P',
    next: 1,
    layouts: [{ id: 1, name: 'L', w: 800, h: 600, sheet: null, layers: [{ id: 2, name: 'Capa' }], objects: [] }],
    sheets: [],
    ...extra,
  };
}

const failure = (input: unknown) => {
  try {
    normalise(input);
  } catch (e) {
    expect(e).toBeInstanceOf(NormaliseError);
    return (e as Error).message;
  }
  return 'ok';
};

describe('normalise: refusals', () => {
  it.each([
    [null, 'el archivo no contiene layouts'],
    [[], 'el archivo no contiene layouts'],
    ['texto', 'el archivo no contiene layouts'],
    [{}, 'el archivo no contiene layouts'],
    [{ layouts: {} }, 'el archivo no contiene layouts'],
    [{ layouts: [] }, 'el archivo no contiene layouts válidos'],
    [{ layouts: [1, 'x', null, []] }, 'el archivo no contiene layouts válidos'],
  ])('%j → %s', (input, message) => {
    expect(failure(input)).toBe(message);
  });

  it('a step that meets a hostile depth fails with the nesting sentence, not the endless-loop one', () => {
    let deep: Record<string, unknown> = {};
    const doc = { layouts: [{ objects: [{ id: 1, deep }] }] };
    for (let i = 0; i < 100_000; i++) deep = deep.a = {};
    const copying = (d: Project) => void JSON.parse(JSON.stringify(d));
    let caught: unknown;
    try {
      normalise(doc, [copying]);
    } catch (e) {
      caught = e;
    }
    expect(caught).toBeInstanceOf(NormaliseError);
    expect((caught as Error).message).toBe(TOO_DEEP_DOCUMENT);
  });
});

describe('normalise: ids', () => {
  it('raises next above the largest id anywhere (ids 5 and 900, next 3 → 901)', () => {
    const d = doc({ next: 3 });
    d.layouts[0].objects = [{ id: 5, name: 'A' }, { id: 900, name: 'B' }, { name: 'C' }];
    const p = normalise(d);
    expect(p.layouts[0].objects.map((o) => o.id)).toEqual([5, 900, 901]);
    expect(p.next).toBe(902);
  });

  it.each([
    ['a stored next that is already larger, floored', 50.7, [5], 50],
    ['a fractional largest id', 1, [2.5], 3.5],
    // Beyond 2^53, next + 1 === next: every new record would share one id.
    ['ids too large to count past', 1, [1e300, 7], 8],
    ['a stored next too large to count past', 1e300, [7], 8],
  ])('next with %s', (_what, next, ids, expected) => {
    const d = doc({ next });
    d.layouts[0].objects = [...ids.map((id) => ({ id, name: 'A' })), { name: 'Nuevo' }];
    const p = normalise(d);
    expect(p.next).toBe((expected as number) + 1);
    expect(p.layouts[0].objects.at(-1)!.id).toBe(expected);
  });

  it('finds ids deep inside module records', () => {
    expect(normalise(doc({ menus: [{ id: 1, items: [{ deep: [{ id: 4000 }] }] }] })).next).toBe(4001);
  });

  it('gives name, pid and the top-level lists their defaults', () => {
    const p = normalise({ layouts: [{}], vars: 'x', sheets: [1, { name: 'S' }], sounds: null, name: 42 }) as Project;
    expect(p.name).toBe('42');
    expect(p.pid).toMatch(/^p[0-9a-z]+$/);
    expect(p.vars).toEqual([]);
    expect(p.sounds).toEqual([]);
    expect(p.sheets).toHaveLength(1);
    expect(normalise({ layouts: [{}] }).name).toBe('Sin nombre');
  });
});

describe('normalise: events, variables, sounds, sheets', () => {
  it('drops non-object events and items without a string id, forcing p to an object', () => {
    const p = normalise(
      doc({
        sheets: [
          {
            id: 3,
            events: [
              7,
              {
                conds: [{ id: 'keyDown', p: 'x' }, { id: 3 }, null],
                acts: 'nope',
                subs: [null, { conds: [{ id: 'tick' }, {}], subs: [{ acts: [{ id: 'log', p: { text: 'a' } }] }] }],
              },
            ],
          },
        ],
      }),
    );
    const ev = p.sheets[0].events;
    expect(ev).toHaveLength(1);
    expect(ev[0].conds).toEqual([{ id: 'keyDown', p: {} }]);
    expect(ev[0].acts).toEqual([]);
    expect(ev[0].subs).toHaveLength(1);
    expect(ev[0].subs[0].conds).toEqual([{ id: 'tick', p: {} }]);
    expect(ev[0].subs[0].subs[0].acts).toEqual([{ id: 'log', p: { text: 'a' } }]);
  });

  it('repairs variables', () => {
    const p = normalise(
      doc({
        vars: [
          { id: 'x', name: '2 vidas-extra', type: 'bool', v: true },
          { name: '', type: 'float' },
          { name: 'ñandú', type: 'text', v: 'hola' },
        ],
      }),
    );
    expect(p.vars.map(({ name, type, v }) => ({ name, type, v }))).toEqual([
      { name: '_2_vidas_extra', type: 'bool', v: 'true' },
      { name: 'var', type: 'number', v: '0' },
      { name: 'ñandú', type: 'text', v: 'hola' },
    ]);
    expect(p.vars.every((v) => typeof v.id === 'number')).toBe(true);
  });

  it('removes sounds without data and names the rest', () => {
    const p = normalise(doc({ sounds: [{ id: 4, name: 'a' }, { d: 'data:audio/wav;base64,AA' }] }));
    expect(p.sounds).toHaveLength(1);
    expect(p.sounds[0]).toMatchObject({ name: 'sonido', d: 'data:audio/wav;base64,AA' });
  });

  it('names sheets and clears a layout sheet that does not exist', () => {
    const d = doc({ sheets: [{ id: 7 }] });
    d.layouts.push({ sheet: 7 }, { sheet: 99 });
    const p = normalise(d);
    expect(p.sheets[0].name).toBe('Event sheet');
    expect(p.layouts.map((l) => l.sheet)).toEqual([null, 7, null]);
  });
});

describe('normalise: layouts', () => {
  it('repairs size, colour, layers, active layer, objects and camera', () => {
    const p = normalise({
      layouts: [
        {
          w: 0,
          h: -5,
          layers: [{ vis: 0, lock: 'yes' }, 'x', { id: 30, name: 'B', vis: false }],
          active: 99,
          cam: { x: 1, y: 2, z: 0 },
          objects: [
            { name: 'mi objeto!', layer: 30, x: '5', w: 0, h: 50 },
            { layer: 1234, color: 7 },
            'no',
          ],
        },
        { cam: { x: 1, y: 2, z: 1.5 }, layers: [] },
      ],
    });
    const [a, b] = p.layouts;
    expect([a.name, a.w, a.h, a.bg]).toEqual(['Layout', 1920, 1080, '#2a2d3a']);
    expect(a.layers.map((l) => [l.name, l.vis, l.lock])).toEqual([
      ['Layer', true, true],
      ['B', false, false],
    ]);
    expect(a.active).toBe(a.layers[0].id);
    expect(a.cam).toBeUndefined();
    expect(a.objects.map((o) => [o.name, o.x, o.y, o.w, o.h, o.color, o.layer])).toEqual([
      ['mi_objeto_', 0, 0, 120, 50, '#7c5cff', 30],
      ['Objeto', 0, 0, 120, 120, '#7c5cff', a.layers[0].id],
    ]);
    expect(b.layers.map((l) => l.name)).toEqual(['Layer 0']);
    expect(b.cam).toEqual({ x: 1, y: 2, z: 1.5 });
  });

  it('removes a tp that points at itself, nowhere, another layout or another instance', () => {
    const d = doc();
    d.layouts[0].objects = [
      { id: 10, name: 'Rep' },
      { id: 11, name: 'Otro', tp: 10 },
      { id: 12, name: 'Cadena', tp: 11 },
      { id: 13, name: 'Yo', tp: 13 },
      { id: 14, name: 'Perdido', tp: 77 },
    ];
    d.layouts.push({ objects: [{ id: 20, name: 'Ajeno', tp: 10 }] });
    const p = normalise(d);
    const objs = p.layouts[0].objects;
    expect(objs.map((o) => [o.id, o.name, o.tp])).toEqual([
      [10, 'Rep', undefined],
      [11, 'Rep', 10],
      [12, 'Cadena', undefined],
      [13, 'Yo', undefined],
      [14, 'Perdido', undefined],
    ]);
    expect(p.layouts[1].objects[0].tp).toBeUndefined();
  });
});

describe('normalise: menus with the old auto flag', () => {
  const layoutsSharing = () => [
    { id: 1, sheet: 10, objects: [] },
    { id: 2, sheet: 10, objects: [] },
    { id: 3, sheet: 11, objects: [] },
  ];
  const sheets = () => [
    { id: 10, events: [] },
    { id: 11, events: [] },
    { id: 12, events: [] },
  ];

  it('turns the flag into a start → menuOpen event in every target sheet', () => {
    const p = normalise({ layouts: layoutsSharing(), sheets: sheets(), menus: [{ id: 40, sheet: 12, auto: true }] });
    expect(p.menus![0].auto).toBeUndefined();
    expect(p._autoConv).toBe(1);
    for (const id of [10, 11]) {
      const ev = p.sheets.find((s) => s.id === id)!.events;
      expect(ev).toHaveLength(1);
      expect(ev[0]).toMatchObject({
        conds: [{ id: 'start', p: {} }],
        acts: [{ id: 'menuOpen', p: { menu: '40', tr: 'menu' } }],
      });
    }
    expect(p.sheets.find((s) => s.id === 12)!.events).toEqual([]);
    expect(serialise(p)).not.toContain('_autoConv');
  });

  it('keeps the flag when a target sheet is shared with a layout outside the targets', () => {
    const p = normalise({ layouts: layoutsSharing(), sheets: sheets(), menus: [{ id: 40, auto: true, layouts: [1] }] });
    expect(p.menus![0].auto).toBe(true);
    expect(p._autoConv).toBeUndefined();
    expect(p.sheets.every((s) => s.events.length === 0)).toBe(true);
  });

  it('converts when every layout sharing the sheet is a target, without duplicating an existing event', () => {
    const s = sheets();
    s[0].events = [{ conds: [{ id: 'start' }], acts: [{ id: 'menuOpen', p: { menu: 40 } }] }] as never;
    const p = normalise({ layouts: layoutsSharing(), sheets: s, menus: [{ id: 40, auto: true, layouts: [1, 2] }, { id: 41 }] });
    expect(p.menus![0].auto).toBeUndefined();
    expect(p.sheets[0].events).toHaveLength(1);
    expect(p.sheets[1].events).toHaveLength(0);
    expect(p._autoConv).toBe(1);
  });

  it("ignores layouts whose sheet is a menu's own sheet", () => {
    const p = normalise({
      layouts: [{ id: 1, sheet: 12 }],
      sheets: sheets(),
      menus: [{ id: 40, sheet: 12, auto: true }],
    });
    expect(p.menus![0].auto).toBe(true);
  });

  it('converts 1,000 menus over 300 layouts, each sheet opening them last converted first', () => {
    const layouts = Array.from({ length: 300 }, (_, i) => ({ id: 1 + i, sheet: 1000 + i, objects: [] }));
    const own = Array.from({ length: 300 }, (_, i) => ({ id: 1000 + i, events: [{ conds: [], acts: [], subs: [] }] }));
    const menus = Array.from({ length: 1000 }, (_, i) => ({ id: 5000 + i, auto: true }));
    const p = normalise({ layouts, sheets: own, menus });
    expect(p._autoConv).toBe(1000);
    for (const sheet of [p.sheets[0], p.sheets[299]]) {
      expect(sheet.events).toHaveLength(1001);
      expect(sheet.events.slice(0, 1000).map((e) => e.acts[0].p.menu)).toEqual(menus.map((m) => String(m.id)).reverse());
      expect(sheet.events[1000].acts).toEqual([]);
    }
  });
});

describe('normalise: dialogue', () => {
  it('removes a dialogue that is not an object', () => {
    expect('dialogue' in normalise(doc({ dialogue: [1] }))).toBe(false);
    expect('dialogue' in normalise(doc({ dialogue: 'x' }))).toBe(false);
    expect('dialogue' in normalise(doc())).toBe(false);
  });

  it('repairs conversations: order, start and the forced objects', () => {
    const p = normalise(
      doc({
        dialogue: {
          ver: 'x',
          chars: [],
          convs: {
            c1: { nodes: { n1: {}, n2: {}, n3: {} }, order: ['n2', 'zz', 'n2'], start: 'zz' },
            c2: { nodes: 5, order: 'x', start: 'n1' },
          },
        },
      }),
    );
    const dlg = p.dialogue!;
    expect([dlg.ver, dlg.chars, dlg.strings, dlg.cfg]).toEqual([1, {}, {}, {}]);
    expect(dlg.convs.c1).toMatchObject({ order: ['n2', 'n1', 'n3'], start: 'n2' });
    expect(dlg.convs.c2).toMatchObject({ nodes: {}, order: [], start: null });
  });

  it('orders 100,000 nodes: the stored order first, then the missing ones', () => {
    const nodes: Record<string, object> = {};
    for (let i = 0; i < 100_000; i++) nodes['n' + i] = {};
    const stored = ['n99999', 'n5', 'nada', 'n5', ...Array.from({ length: 50_000 }, (_, i) => 'n' + (50_000 + i))];
    const p = normalise(doc({ dialogue: { convs: { c: { nodes, order: stored } } } }));
    const order = p.dialogue!.convs.c.order as string[];
    expect(order).toHaveLength(100_000);
    expect(order.slice(0, 3)).toEqual(['n99999', 'n5', 'n50000']);
    expect(order.slice(50_000, 50_003)).toEqual(['n99998', 'n0', 'n1']);
    expect(new Set(order).size).toBe(100_000);
  });
});

describe('normalise: module steps', () => {
  it('reads missing and shape types as sprites and turns box hitboxes into polygons', () => {
    const d = doc();
    d.layouts[0].objects = [
      { id: 10, type: 'shape', hb: [{ id: 1, name: 'H', x: -0.5, y: -0.25, w: 1, h: 0.5 }] },
      { id: 11 },
      { id: 12, type: 'text' },
    ];
    const objs = normalise(d).layouts[0].objects;
    expect(objs.map((o) => o.type)).toEqual(['sprite', 'sprite', 'text']);
    expect(objs[0].hb![0]).toEqual({
      id: 1,
      name: 'H',
      pts: [
        { x: -0.5, y: -0.25 },
        { x: 0.5, y: -0.25 },
        { x: 0.5, y: 0.25 },
        { x: -0.5, y: 0.25 },
      ],
    });
  });

  it('rebuilds families and drops links to missing ones', () => {
    const d = doc({ fams: [{ id: 60, name: 'los malos', open: 1, extra: true }, 'x', { name: '' }] });
    d.layouts[0].objects = [
      { id: 10, fam: 60 },
      { id: 11, fam: 59 },
    ];
    const p = normalise(d);
    expect(p.fams![0]).toEqual({ id: 60, name: 'los_malos', open: false });
    expect(p.fams![1]).toMatchObject({ name: 'Familia', open: false });
    expect(typeof p.fams![1].id).toBe('number');
    expect(p.layouts[0].objects.map((o) => o.fam)).toEqual([60, undefined]);
  });

  it('completes the collaboration records with an owner and asset entries', () => {
    const d = doc({
      sounds: [{ id: 30, name: 'salto', d: 'data:audio/wav;base64,AA', asset: 'a1' }],
      assets: [{ id: 'a1', kind: 'sound', ref: 30, name: 'viejo' }, { id: 'a9', kind: 'anim', ref: 99 }, { kind: 'x' }, 5],
      requests: [{ id: 'r1' }, {}],
      ws: { members: [{ id: 'u1', name: 'Ana', role: 'editor' }], owner: 'u1' },
      journal: { seq: 'x' },
    });
    d.layouts[0].objects = [
      { id: 10, anims: [{ id: 11, name: 'Idle', frames: [] }] },
      { id: 12, tp: 10, anims: [{ id: 13, name: 'Copia' }] },
    ];
    const p = normalise(d);
    expect(p.ws!.v).toBe(1);
    const owner = p.ws!.members.find((m) => m.role === 'owner')!;
    expect(owner.name).toBe('Propietario');
    expect(owner.id).toMatch(/^u/);
    expect(p.ws!.owner).toBe(owner.id);
    expect(p.ws!.members).toHaveLength(2);
    expect(p.journal).toEqual({ seq: 0, synced: 0, entries: [] });
    expect(p.requests).toEqual([{ id: 'r1' }]);
    const anim = p.layouts[0].objects[0].anims![0];
    expect(anim.asset).toMatch(/^a/);
    const byId = new Map(p.assets!.map((a) => [a.id, a]));
    expect(byId.get('a1')).toMatchObject({ kind: 'sound', ref: 30, name: 'salto' });
    expect(byId.get('a1')!.missing).toBeUndefined();
    expect(byId.get(anim.asset!)).toMatchObject({ kind: 'anim', ref: 11, name: 'Idle' });
    expect(byId.get('a9')!.missing).toBe(true);
    expect(p.assets).toHaveLength(3);
    expect(p.layouts[0].objects[1].anims![0].asset).toBeUndefined();
  });

  it('gives every top-level event a unique string id', () => {
    const p = normalise(
      doc({
        sheets: [
          { id: 3, events: [{ id: 'vabc' }, { id: 'vabc' }, { id: 5 }, {}] },
          { id: 4, events: [{ id: 'vabc' }] },
        ],
      }),
    );
    const ids = p.sheets.flatMap((s) => s.events.map((e) => e.id));
    expect(ids[0]).toBe('vabc');
    expect(new Set(ids).size).toBe(5);
    expect(ids.every((id) => typeof id === 'string' && /^v[0-9a-z]{9}$|^vabc$/.test(id))).toBe(true);
  });
});

describe('normalise: documents made here', () => {
  it.each([
    ['empty', createEmptyProject],
    ['starter', createStarterProject],
  ])('leaves a new %s project as it is, apart from completing the collaboration records', (_n, make) => {
    const made = make('Juego') as Project;
    const once = normalise(JSON.parse(serialise(made)));
    const shape = (q: Project) => q.layouts.map((l) => [l.id, l.sheet, l.layers, l.objects.map((o) => [o.id, o.name, o.type, o.x, o.y, o.w, o.h, o.color, o.text])]);
    expect(shape(once)).toEqual(shape(made));
    expect(once.sheets.map((s) => s.events.length)).toEqual(made.sheets.map((s) => s.events.length));
    expect(once.next).toBe(made.next);
  });

  it('is stable: normalising twice changes nothing more', () => {
    const once = normalise(createStarterProject('X'));
    const text = serialise(once);
    expect(serialise(normalise(JSON.parse(text)))).toBe(text);
  });
});

describe('normalise: any JSON', () => {
  const json = fc.jsonValue({ maxDepth: 6 });
  const docLike = fc.record(
    {
      name: json,
      pid: json,
      next: json,
      layouts: fc.array(fc.oneof(json, fc.record({ objects: fc.array(json), layers: fc.array(json), w: json, cam: json })), {
        maxLength: 4,
      }),
      sheets: fc.array(fc.oneof(json, fc.record({ id: json, events: fc.array(json) })), { maxLength: 3 }),
      vars: json,
      sounds: json,
      menus: json,
      dialogue: json,
      fams: json,
      ws: json,
      assets: json,
    },
    { requiredKeys: ['layouts'] },
  );

  it('yields a repaired, stable document or one of the two errors', () => {
    fc.assert(
      fc.property(fc.oneof(json, docLike), (input) => {
        let p: Project;
        try {
          p = normalise(input);
        } catch (e) {
          expect(e).toBeInstanceOf(NormaliseError);
          expect(['el archivo no contiene layouts', 'el archivo no contiene layouts válidos']).toContain((e as Error).message);
          return;
        }
        expect(p.layouts.length).toBeGreaterThan(0);
        for (const l of p.layouts) {
          expect(l.layers.length).toBeGreaterThan(0);
          expect(l.layers.some((x) => x.id === l.active)).toBe(true);
          for (const o of l.objects) expect(l.layers.some((x) => x.id === o.layer)).toBe(true);
        }
        const text = serialise(p);
        expect(serialise(normalise(JSON.parse(text)))).toBe(text);
      }),
      { numRuns: 1500 },
    );
  });

  it('survives a hostile, deeply nested document', () => {
    let deep: unknown = { id: 5 };
    for (let i = 0; i < 200_000; i++) deep = [deep];
    let subs: Rec = { conds: [] };
    for (let i = 0; i < 50_000; i++) subs = { subs: [subs] };
    const p = normalise({ layouts: [{ objects: [], junk: deep }], sheets: [{ events: [subs] }] });
    expect(p.layouts[0].id).toBe(7);
  });
});

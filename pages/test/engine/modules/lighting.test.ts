// Lighting: the darkness and its fades, lights over time, which lights are drawn, the layers the
// pass darkens, shadow geometry, and the actions and conditions, headless through the catalogue.
import { describe, expect, it } from 'vitest';
import {
  activeLights, baseColour, blocked, cullLights, firstBrightLayer, gatherBlockers, lightFactor, lightingFrame, nearOccluders, normaliseLighting,
  occluderBox, outlineEdges, planLighting, readSettings, shadowShape, visibilityPolygon, darknessOf, darknessAt, settingsOf,
  type ActiveLight, type Occluder,
} from '../../../src/engine/modules/lighting';
import { Runner, a, c, ev, obj, project, type J } from '../runtime/fixture';

const light = (p: J = {}, on = true): J => ({ id: 500, t: 'light', on, p });
const caster = (p: J = {}): J => ({ id: 501, t: 'shadowc', on: true, p });

function withLight(p: J, settings: J | undefined): J {
  if (settings !== undefined) p.layouts[0].light = settings;
  return p;
}

// Even-odd point-in-polygon on a flat x, y list.
function inside(poly: number[], x: number, y: number): boolean {
  let hit = false;
  for (let i = 0, j = poly.length - 2; i < poly.length; j = i, i += 2) {
    const [xi, yi, xj, yj] = [poly[i], poly[i + 1], poly[j], poly[j + 1]];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) hit = !hit;
  }
  return hit;
}

const box = (x: number, y: number, w: number, h: number, rot = 0, soft = 0, sp = 0): Occluder => occluderBox(x, y, w, h, rot, 0, soft, sp)!;

// Shoelace area of a flat x, y list.
function area(poly: number[]): number {
  let s = 0;
  for (let i = 0, j = poly.length - 2; i < poly.length; j = i, i += 2) s += poly[j] * poly[i + 1] - poly[i] * poly[j + 1];
  return s / 2;
}

describe('shadow geometry', () => {
  it('removes the edge two touching boxes share, so they cast one outline', () => {
    const edges = outlineEdges([box(100, 100, 40, 40), box(100, 140, 40, 40)]);
    expect(edges).toHaveLength(6);
    expect(edges.some((s) => s[1] === 120 && s[3] === 120)).toBe(false);
    // Boxes that do not touch keep all their edges.
    expect(outlineEdges([box(100, 100, 40, 40), box(200, 100, 40, 40)])).toHaveLength(8);
  });

  it('two casters edge to edge cast one continuous shadow: no light through the seam', () => {
    const casters = [box(300, 180, 40, 40), box(300, 220, 40, 40)];
    const poly = visibilityPolygon(100, 200, 400, outlineEdges(casters));
    // Straight behind the seam (y = 200) and behind each box: dark. Beside them: lit.
    for (const y of [200, 199.9, 200.1, 185, 215]) expect(inside(poly, 450, y)).toBe(false);
    expect(inside(poly, 450, 300)).toBe(true);
    expect(inside(poly, 250, 200)).toBe(true);
    expect(blocked(100, 200, 450, 200, outlineEdges(casters))).toBe(true);
    expect(blocked(100, 200, 450, 300, outlineEdges(casters))).toBe(false);
  });

  it('keeps the polygon inside the light square and fills it when nothing blocks', () => {
    const poly = visibilityPolygon(0, 0, 100, []);
    for (let i = 0; i < poly.length; i += 2) {
      expect(Math.abs(poly[i])).toBeLessThanOrEqual(100 + 1e-6);
      expect(Math.abs(poly[i + 1])).toBeLessThanOrEqual(100 + 1e-6);
    }
    for (const [x, y] of [[90, 90], [-90, 90], [0, -99], [50, -20]]) expect(inside(poly, x, y)).toBe(true);
  });

  it('picks the occluders near a light and ignores an unrotated box around its centre', () => {
    const around = box(0, 0, 50, 50), turned = box(0, 0, 50, 50, 30), far = box(500, 0, 20, 20), near = box(90, 0, 20, 20);
    const got = nearOccluders([around, turned, far, near], 0, 0, 100);
    expect(got).toEqual([turned, near]);
  });

  it('grows a caster by its padding and turns it with the object', () => {
    const o = occluderBox(0, 0, 20, 10, 90, 5)!;
    expect([o.minX, o.maxX, o.minY, o.maxY].map((v) => Math.round(v))).toEqual([-10, 10, -15, 15]);
    expect(occluderBox(0, 0, 10, 10, 0, -20)).toBeNull();
    expect(occluderBox(NaN, 0, 10, 10, 0, 0)).toBeNull();
  });

  it('casts the shadow of one box exactly: the square less the wedge behind its front face', () => {
    // Box x 40..60, y −10..10 seen from the origin: only its front face (x = 40) blocks, and the
    // wedge behind it widens to ±25 at the square's side (x = 100).
    const poly = visibilityPolygon(0, 0, 100, outlineEdges([box(50, 0, 20, 20)]));
    expect(Math.abs(area(poly))).toBeCloseTo(200 * 200 - ((20 + 50) / 2) * 60, -1); // the rays beside each corner shave a little
    expect(inside(poly, 45, 0)).toBe(false);
    expect(inside(poly, 90, 20)).toBe(false);
    expect(inside(poly, 90, 30)).toBe(true);
  });

  it('gives hard casters one polygon and soft ones eight sample sets, shifted by their softness', () => {
    expect(shadowShape(0, 0, 100, [])).toBeNull();
    const hard = shadowShape(0, 0, 100, [box(50, 0, 10, 10)]);
    expect(hard && 'hard' in hard).toBe(true);
    const soft = shadowShape(0, 0, 100, [box(50, 0, 10, 10), box(-50, 0, 10, 10, 0, 1, 100)]);
    if (!soft || !('soft' in soft)) throw new Error('expected a soft shape');
    expect(soft.soft).toHaveLength(8);
    for (const sample of soft.soft) expect(sample).toHaveLength(2);
    // The hard group's polygon is the same in every sample; the soft one moves within 22 px.
    const [h0, s0] = soft.soft[0], [h1, s1] = soft.soft[1];
    expect(h1).toEqual(h0);
    expect(s1).not.toEqual(s0);
    expect(Math.abs(s1[0] - s0[0])).toBeLessThanOrEqual(44);
  });
});

describe('lights over time', () => {
  it('shines at full strength without flicker or pulse, and flicker and pulse stay within 0..1', () => {
    expect(lightFactor(3.2, 5, { flick: 0, fspeed: 8, pulse: 0, pper: 2 })).toBe(1);
    for (let t = 0; t < 10; t += 0.37) {
      const f = lightFactor(t, 11, { flick: 100, fspeed: 8, pulse: 100, pper: 0 });
      expect(f).toBeGreaterThanOrEqual(-1e-9);
      expect(f).toBeLessThanOrEqual(1 + 1e-9);
    }
    // Pulse: at t = 0 with id 0 the sine is 0, so f = 1 − pulse/100 × 0.5.
    expect(lightFactor(0, 0, { flick: 0, fspeed: 8, pulse: 40, pper: 2 })).toBeCloseTo(0.8);
  });

  it('keeps the `max` lights nearest the camera and drops lights out of reach', () => {
    const lights = Array.from({ length: 60 }, (_, i) => ({ layer: 1, x: 960 + i * 10, y: 540, r: 100 }) as ActiveLight);
    const kept = cullLights(lights, new Map([[1, { x: 960, y: 540, hw: 960, hh: 540 }]]), 48);
    expect(kept).toEqual(lights.slice(0, 48));
    const far = { layer: 1, x: 960 + 960 + 150, y: 540, r: 100 } as ActiveLight;
    const reach = { layer: 1, x: 960 + 960 + 50, y: 540, r: 100 } as ActiveLight;
    expect(cullLights([far, reach], new Map([[1, { x: 960, y: 540, hw: 960, hh: 540 }]]), 48)).toEqual([reach]);
  });
});

describe('darkness', () => {
  it('multiplies by white at level 0 and by the ambient at level 100', () => {
    expect(baseColour([0, 0, 0], 0)).toEqual([255, 255, 255]);
    expect(baseColour([0, 0, 0], 100)).toEqual([0, 0, 0]);
    expect(baseColour([11, 18, 48], 50)).toEqual([133, 137, 152]);
  });

  it('luxLevel to 100 over 2 s darkens linearly and stays at 100 afterwards', () => {
    const p = withLight(project({ events: [ev([c('start')], [a('luxLevel', { lvl: '100', sec: '2', color: '#000000' })])] }), { on: 0, lvl: 20 });
    const r = new Runner(p).step(1);
    const at = () => {
      const s = settingsOf(r.rs)!;
      return darknessAt(darknessOf(r.rs), s.lvl, s.amb, r.rs.clock.time);
    };
    expect(settingsOf(r.rs)!.on).toBe(1);
    const t0 = r.rs.clock.time;
    r.step(60);
    const mid = at();
    expect(mid.lvl).toBeCloseTo(20 + 80 * ((r.rs.clock.time - t0) / 2), 5);
    r.step(120);
    expect(at()).toEqual({ lvl: 100, col: [0, 0, 0] });
    r.step(60);
    expect(at().lvl).toBe(100);
  });

  it('creates the default settings when a layout without lighting is darkened, at once with 0 s', () => {
    const r = new Runner(project({ events: [ev([c('start')], [a('luxLevel', { lvl: '40', sec: '0' })])] })).step(1);
    const s = settingsOf(r.rs)!;
    expect(s).toMatchObject({ on: 1, amb: '#0b1230', res: 60, max: 48 });
    expect(darknessAt(darknessOf(r.rs), s.lvl, s.amb, r.rs.clock.time).lvl).toBe(40);
  });
});

describe('the lighting plan', () => {
  const L = (id: number, px = 100, py = 100) => ({ id, px, py });
  it.each([
    ['every layer darkened', [L(1), L(2)], 0, 2],
    ['a fixed HUD layer on top stays bright', [L(1), L(2), L(3, 0, 0)], 0, 2],
    ['`above` names a middle layer', [L(1), L(2), L(3)], 2, 2],
    ['`above` naming no layer acts as 0', [L(1), L(2, 0, 0)], 99, 1],
    ['a fixed layer below game layers is darkened', [L(1, 0, 0), L(2)], 0, 2],
  ])('%s', (_name, layers, above, first) => {
    expect(firstBrightLayer(layers, above)).toBe(first);
  });

  it('plans darkness with `on`, glow only for halo lights without it, and nothing otherwise', () => {
    const plan = (settings: J, mode: number | null) => {
      const objects = mode === null ? [] : [obj(1, 'Farol', 500, 500, { bhv: [light({ mode })] })];
      return planLighting(new Runner(withLight(project({ objects }), settings)).rs);
    };
    expect(plan({ on: 1 }, null)).toEqual({ first: 1, dark: true });
    expect(plan({ on: 0 }, 1)).toEqual({ first: 1, dark: false });
    expect(plan(undefined, 2)).toEqual({ first: 1, dark: false });
    expect(plan({ on: 0 }, 0)).toBeNull();
    expect(plan(undefined, null)).toBeNull();
  });

  it('frames the drawn lights with their shadows; a light inside a solid wall still shines', () => {
    const objects = [
      obj(1, 'Farol', 500, 500, { bhv: [light({ shadow: 2, radius: 300 })] }),
      obj(2, 'Muro', 650, 500, { w: 40, h: 200, bhv: [caster()] }),
      obj(3, 'Bloque', 500, 500, { w: 200, h: 200, bhv: [{ id: 9, t: 'solid', on: true, p: {} }] }),
      obj(4, 'Lejos', 5000, 500, { bhv: [light()] }),
    ];
    const r = new Runner(withLight(project({ objects }), { on: 1 }));
    const f = lightingFrame(r.rs, planLighting(r.rs)!, new Map([[10, { x: 960, y: 540, hw: 960, hh: 540 }]]));
    expect(f.lights.map((l) => l.inst.name)).toEqual(['Farol']);
    const shape = f.lights[0].shape;
    if (!shape || !('hard' in shape)) throw new Error('expected a hard shadow');
    expect(inside(shape.hard, 780, 500)).toBe(false);
    expect(inside(shape.hard, 400, 500)).toBe(true);
    // With shadows off for the layout, no shape.
    const off = new Runner(withLight(project({ objects }), { on: 1, sh: 0 }));
    expect(lightingFrame(off.rs, planLighting(off.rs)!, new Map([[10, { x: 960, y: 540, hw: 960, hh: 540 }]])).lights[0].shape).toBeNull();
  });

  it('frames each light with the shape its own occluders give, frame after frame, as lights and casters move', () => {
    const sc = (p: J): J => ({ id: 501, t: 'shadowc', on: true, p });
    const objects = [
      obj(1, 'Farol', 500, 500, { bhv: [light({ shadow: 1, radius: 260 })] }),
      obj(2, 'Foco', 700, 520, { bhv: [light({ shadow: 2, radius: 200, cone: 90 })] }),
      obj(3, 'Vela', 300, 300, { bhv: [light({ shadow: 1, radius: 150 })] }),
      obj(10, 'A', 600, 450, { w: 40, h: 40, bhv: [sc({})] }),
      obj(11, 'B', 640, 450, { w: 40, h: 40, bhv: [sc({})] }), // edge to edge with A
      obj(12, 'C', 560, 620, { w: 30, h: 60, rot: 30, bhv: [sc({ soft: 1, sp: 50 })] }),
      obj(13, 'D', 380, 360, { w: 50, h: 20, bhv: [sc({ soft: 2, sp: 40, pad: 3 })] }),
      obj(14, 'Muro', 800, 600, { w: 60, h: 60, bhv: [{ id: 9, t: 'solid', on: true, p: {} }] }),
    ];
    const r = new Runner(withLight(project({ objects }), { on: 1 }));
    const cams = new Map([[10, { x: 960, y: 540, hw: 960, hh: 540 }]]);
    const one = (name: string) => r.live(name)[0];
    for (let f = 0; f < 6; f++) {
      const frame = lightingFrame(r.rs, planLighting(r.rs)!, cams);
      const all = gatherBlockers(r.rs);
      expect(frame.lights).toHaveLength(3);
      for (const l of frame.lights) {
        const from = l.shadow >= 2 ? [...all.casters, ...all.solids] : all.casters;
        const near = nearOccluders(from, l.x, l.y, l.reach);
        expect(l.shape).toEqual(shadowShape(Math.round(l.x), Math.round(l.y), Math.round(l.reach), near));
      }
      one('Farol').x += 7.4;
      one('Foco').y -= 5;
      if (f % 2) one('B').x += 3;
      if (f === 3) one('C').rot = 45;
    }
  });

  it('reuses a shadow shape while the light and its occluders stay put, even as it flickers', () => {
    const objects = [obj(1, 'Antorcha', 500, 500, { bhv: [light({ shadow: 1, flick: 80 })] }), obj(2, 'Muro', 650, 500, { w: 40, h: 200, bhv: [caster()] })];
    const r = new Runner(withLight(project({ objects }), { on: 1 }));
    const cams = new Map([[10, { x: 960, y: 540, hw: 960, hh: 540 }]]);
    const frame = () => lightingFrame(r.rs, planLighting(r.rs)!, cams).lights[0];
    const a = frame();
    r.step(7);
    const b = frame();
    expect(b.r).not.toBe(a.r);
    expect(b.shape).toBe(a.shape);
    r.live('Muro')[0].x += 3;
    expect(frame().shape).not.toBe(a.shape);
  });
});

describe('lighting actions and conditions', () => {
  const paramsOf = (r: Runner, name: string, t: string) => r.live(name)[0].bhv.find((b: J) => b.t === t);

  it('switches and configures lights; empty fields stay as they were; values are clamped', () => {
    const p = project({
      objects: [obj(1, 'Farol', 100, 100, { bhv: [light({ radius: 200, color: '#ff0000', cone: 90 })] })],
      events: [
        ev([c('keyHit', { key: 'KeyA' })], [a('lightSw', { on: 2 }, 1)]),
        ev([c('keyHit', { key: 'KeyB' })], [a('lightSet', { radius: '-5', inten: '', color: '#00ff00', flick: '150', cone: '0', dir: '' }, 1)]),
        ev([c('lightIsOn', {}, 1)], [a('setVar', { var: 1, value: '1' })]),
      ],
      vars: [{ id: 1, name: 'encendida', type: 'number', v: '0' }],
    });
    const r = new Runner(p).step(1);
    expect(r.g('encendida')).toBe(1);
    r.rs.globals.set('encendida', 0);
    r.step(1, { down: ['KeyA'] });
    expect(paramsOf(r, 'Farol', 'light').p.on).toBe(0);
    expect(r.g('encendida')).toBe(0);
    r.step(1, { up: ['KeyA'] }).step(1, { down: ['KeyB'] });
    expect(paramsOf(r, 'Farol', 'light').p).toMatchObject({ radius: 1, color: '#00ff00', flick: 100, cone: 1 });
    expect(paramsOf(r, 'Farol', 'light').p.dir).toBeUndefined();
  });

  it('switches shadow casters and the layout lighting', () => {
    const p = withLight(project({
      objects: [obj(1, 'Muro', 100, 100, { bhv: [caster()] })],
      events: [ev([c('keyHit', { key: 'KeyA' })], [a('shadowSw', { on: 2 }, 1), a('luxOn', { on: 2 })])],
    }), { on: 1 });
    const r = new Runner(p).step(1, { down: ['KeyA'] });
    expect(paramsOf(r, 'Muro', 'shadowc').on).toBe(false);
    expect(settingsOf(r.rs)!.on).toBe(0);
  });

  it('"Está dentro de una luz": within the radius and cone, not behind a caster, bright enough', () => {
    const objects = [
      obj(1, 'Farol', 0, 500, { bhv: [light({ radius: 400, shadow: 1 })] }),
      obj(2, 'Cono', 1000, 500, { bhv: [light({ radius: 400, cone: 60, dir: 0 })] }),
      obj(3, 'Muro', 200, 300, { w: 20, h: 100, bhv: [caster()] }),
      ...[['Cerca', 100, 500], ['Borde', 350, 500], ['Sombra', 300, 300], ['Fuera', 600, 900], ['Delante', 1200, 500], ['Detras', 800, 500]]
        .map(([n, x, y], i) => obj(10 + i, String(n), Number(x), Number(y), { w: 10, h: 10 })),
    ];
    const names = objects.slice(3).map((o) => o.name);
    const events = names.map((n, i) => ev([c('inLight', { min: '20' }, 10 + i)], [a('setVar', { var: 1 + i, value: '1' })]));
    const vars = names.map((n, i) => ({ id: 1 + i, name: 'v' + n, type: 'number', v: '0' }));
    const r = new Runner(project({ objects, events, vars })).step(1);
    expect(Object.fromEntries(names.map((n) => [n, r.g('v' + n)]))).toEqual({ Cerca: 1, Borde: 0, Sombra: 0, Fuera: 0, Delante: 1, Detras: 0 });
  });
});

describe('shadows of solid tiles', () => {
  it('solid tilemap cells block lights that ask for solids, and only those', () => {
    const map = obj(2, 'Mapa', 300, 500, { type: 'tilemap', w: 96, h: 96, tm: { tw: 32, th: 32, sw: 32, sh: 32, cols: 3, rows: 3, d: [-1, 0, -1, -1, 0, -1, -1, 0, -1], sol: [0] } });
    const seen = (shadow: number) => {
      const objects = [obj(1, 'Farol', 100, 500, { bhv: [light({ radius: 450, shadow })] }), map, obj(3, 'Cofre', 450, 500, { w: 10, h: 10 })];
      const r = new Runner(project({ objects, events: [ev([c('inLight', { min: '1' }, 3)], [a('setVar', { var: 1, value: '1' })])], vars: [{ id: 1, name: 'visto', type: 'number', v: '0' }] })).step(1);
      return r.g('visto');
    };
    expect([seen(0), seen(1), seen(2)]).toEqual([1, 1, 0]);
  });
});

describe('bad input', () => {
  it('a light with a negative or NaN radius neither throws nor vanishes, and is reported once', () => {
    const objects = [
      obj(1, 'A', 500, 500, { bhv: [light({ radius: -50 })] }),
      obj(2, 'B', 700, 500, { bhv: [light({ radius: 'abc', inten: NaN })] }),
      obj(3, 'C', 900, 500, { bhv: [{ id: 7, t: 'light', on: true, p: null }, caster({ pad: 'x' })] }),
    ];
    const r = new Runner(withLight(project({ objects }), { on: 1, lvl: 'mucho', max: -3 }));
    r.step(5);
    const cams = new Map([[10, { x: 960, y: 540, hw: 960, hh: 540 }]]);
    let f!: ReturnType<typeof lightingFrame>;
    for (let i = 0; i < 3; i++) f = lightingFrame(r.rs, planLighting(r.rs)!, cams);
    // Level and `max` fall back to their default and lowest value; only the nearest light is drawn.
    expect(f.lvl).toBe(70);
    expect(f.lights.map((l) => [l.inst.name, Math.round(l.r)])).toEqual([['C', 260]]);
    expect(activeLights(r.rs).map((l) => [l.inst.name, Math.round(l.r), l.k])).toEqual([['A', 1, 1], ['B', 260, 1], ['C', 260, 1]]);
    const radius = r.game.warnings.filter((w) => w.includes('Radio'));
    expect(radius).toHaveLength(2);
  });

  it('normalisation drops a layout `light` that is not an object and clamps the rest', () => {
    const doc = project({});
    doc.layouts.push({ ...doc.layouts[0], id: 3, light: 'sí' });
    doc.layouts[0].light = { on: '1', amb: 'rojo', lvl: 400, res: 10, max: 9999, above: -2, sh: 0, extra: 1 };
    normaliseLighting(doc);
    expect(doc.layouts[0].light).toEqual({ on: 1, amb: '#0b1230', lvl: 100, res: 25, max: 500, above: 0, sh: 0, extra: 1 });
    expect('light' in doc.layouts[1]).toBe(false);
    expect(readSettings(undefined)).toEqual({ on: 1, amb: '#0b1230', lvl: 70, res: 60, max: 48, above: 0, sh: 1 });
  });
});

// Save games and persistence: save → change → load, slots that are damaged, from older projects
// or refused by the storage, and layouts that remember their objects.
import { afterEach, describe, expect, it } from 'vitest';
import { slotStorage, useSaveBackend, type KeyValueBackend } from '../../../src/engine/modules/saves';
import { Runner, a, c, ev, num, obj, project, type J } from '../runtime/fixture';

const key = (k: string, ...acts: J[]) => ev([c('keyHit', { key: k })], acts);
const hud = (r: Runner) => r.game.hud.map((m) => m.text).filter((t) => !t.includes("aviso(s) en el proyecto"));
let pid = 0;
// Every test gets its own project id, so slots kept in the page's memory never meet.
const fresh = (p: J) => ({ ...p, pid: 'save' + ++pid });

function mapBackend(refuse = false): KeyValueBackend & { m: Map<string, string> } {
  const m = new Map<string, string>();
  return {
    m,
    getItem: (k) => (m.has(k) ? m.get(k)! : null),
    setItem: (k, v) => {
      if (refuse) throw new Error('QuotaExceededError');
      m.set(k, v);
    },
    removeItem: (k) => void m.delete(k),
  };
}

afterEach(() => useSaveBackend(null));

describe('save slots', () => {
  const player = obj(1, 'Jugador', 100, 100, { ivars: [{ name: 'vida', type: 'number', v: '3' }] });
  const enemy = obj(2, 'Enemigo', 500, 100);
  const saveLoad = (extra: J[] = []) => fresh(project({
    objects: [player, enemy],
    vars: [num(5, 'puntos', '0')],
    events: [
      key('KeyS', a('saveGame', { slot: 'partida1' })),
      key('KeyL', a('loadGame', { slot: 'partida1' })),
      key('KeyC', a('setPos', { x: '900', y: '100' }, 1), a('setIV', { ivar: 'vida', value: '0' }, 1), a('destroy', {}, 2), a('setVar', { var: 5, value: '42' })),
      ...extra,
    ],
  }));

  it('save → change → load restores positions, variables and destroyed objects', () => {
    const backend = mapBackend();
    useSaveBackend(backend);
    const r = new Runner(saveLoad()).step();
    r.step(1, { down: ['KeyS'] });
    expect(hud(r).at(-1)).toBe('💾 Partida «partida1» guardada');
    expect([...backend.m.keys()]).toEqual([`voran:${r.game.project.pid}:partida1`]);
    r.step(1, { down: ['KeyC'] }).step();
    expect([r.live('Jugador')[0].x, r.live('Enemigo').length, r.g('puntos')]).toEqual([900, 0, 42]);
    r.step(1, { down: ['KeyL'] });
    expect(hud(r).at(-1)).toBe('📂 Partida «partida1» cargada');
    const p = r.live('Jugador')[0];
    expect([p.x, p.iv.vida, r.live('Enemigo').length, r.g('puntos')]).toEqual([100, 3, 1, 0]);
    // The events keep running on the restored instances.
    r.step(1, { up: ['KeyC'] }).step(1, { down: ['KeyC'] });
    expect(r.live('Jugador')[0].x).toBe(900);
  });

  it('the game goes on with a message for missing, damaged and unknown-layout slots, and other slots survive', () => {
    const backend = mapBackend();
    useSaveBackend(backend);
    const p = saveLoad([key('KeyD', a('loadGame', { slot: 'rota' })), key('KeyX', a('loadGame', { slot: 'vieja' }))]);
    const r = new Runner(p).step();
    r.step(1, { down: ['KeyS'] });
    const good = backend.m.get(`voran:${p.pid}:partida1`)!;
    backend.m.set(`voran:${p.pid}:rota`, '{"v":1,"objs":[');
    backend.m.set(`voran:${p.pid}:vieja`, JSON.stringify({ ...JSON.parse(good), layout: 77 }));
    r.step(1, { down: ['KeyD'] }).step(1, { down: ['KeyX'] });
    expect(hud(r).slice(-2)).toEqual(['⚠ La partida «rota» está dañada', '⚠ El layout de la partida «vieja» ya no existe']);
    r.step(1, { down: ['KeyL'] });
    expect(hud(r).at(-1)).toBe('📂 Partida «partida1» cargada');
    expect(backend.m.get(`voran:${p.pid}:partida1`)).toBe(good);
  });

  it('instances whose type was deleted are skipped and counted; references point to the restored instances', () => {
    const backend = mapBackend();
    useSaveBackend(backend);
    const p = saveLoad();
    const r = new Runner(p).step();
    r.live('Enemigo')[0].foe = r.live('Jugador')[0];
    r.step(1, { down: ['KeyS'] });
    const k = `voran:${p.pid}:partida1`;
    const st = JSON.parse(backend.m.get(k)!);
    st.objs.push({ o: { uid: 4242, tid: 't999', id: 999, x: 0, y: 0 }, del: [] });
    backend.m.set(k, JSON.stringify(st));
    r.step(1, { down: ['KeyL'] });
    expect(hud(r).at(-1)).toBe('📂 Partida «partida1» cargada (1 objeto(s) ya no existen y se omitieron)');
    expect(r.live('Enemigo')[0].foe).toBe(r.live('Jugador')[0]);
  });

  it('a storage that refuses the write keeps the save for the page\'s life and says so', () => {
    useSaveBackend(mapBackend(true));
    const r = new Runner(saveLoad()).step();
    r.step(1, { down: ['KeyS'] });
    expect(hud(r).at(-1)).toBe('💾 Partida «partida1» guardada (solo en memoria: el navegador no permite guardar en disco)');
    r.step(1, { down: ['KeyC'] }).step(1, { down: ['KeyL'] });
    expect(r.live('Jugador')[0].x).toBe(100);
  });

  it.each([
    ['plain text, trimmed', '  nivel 3  ', 'nivel 3'],
    ['an expression', '="nivel" & puntos', 'nivel0'],
    ['empty', '   ', 'partida'],
    ['cut at 40 characters', 'x'.repeat(60), 'x'.repeat(40)],
  ])('slot names: %s', (_n, slot, want) => {
    const backend = mapBackend();
    useSaveBackend(backend);
    const p = fresh(project({ vars: [num(5, 'puntos', '0')], events: [ev([c('start')], [a('saveGame', { slot })])] }));
    new Runner(p).step();
    expect([...backend.m.keys()]).toEqual([`voran:${p.pid}:${want}`]);
  });

  it('objects with "No Save" keep their current state across a load; deleting a slot empties it', () => {
    const backend = mapBackend();
    useSaveBackend(backend);
    const p = fresh(project({
      objects: [obj(1, 'Jugador', 100, 100), obj(3, 'Musica', 10, 10, { bhv: [{ id: 1, t: 'nosave', on: true, p: {} }] })],
      events: [
        key('KeyS', a('saveGame', { slot: 'a' })),
        key('KeyL', a('loadGame', { slot: 'a' })),
        key('KeyB', a('delSave', { slot: 'a' })),
        key('KeyC', a('setPos', { x: '700', y: '100' }, 1), a('setPos', { x: '70', y: '10' }, 3)),
        ev([c('saveExists', { slot: 'a' })], [a('setVar', { var: 5, value: '1' })], [], {}),
      ],
      vars: [num(5, 'hay', '0')],
    }));
    const r = new Runner(p).step();
    r.step(1, { down: ['KeyS'] }).step();
    expect(r.g('hay')).toBe(1);
    r.step(1, { down: ['KeyC'] }).step(1, { down: ['KeyL'] });
    expect([r.live('Jugador')[0].x, r.live('Musica')[0].x]).toEqual([100, 70]);
    r.step(1, { down: ['KeyB'] });
    expect(hud(r).at(-1)).toBe('🗑 Partida «a» borrada');
    expect(backend.m.size).toBe(0);
  });
});

describe('slot storage', () => {
  it('keeps refused values in memory and drops them after a later successful write', () => {
    let refuse = true;
    const m = new Map<string, string>();
    const s = slotStorage({ getItem: (k) => m.get(k) ?? null, setItem: (k, v) => { if (refuse) throw new Error('full'); m.set(k, v); }, removeItem: (k) => void m.delete(k) });
    expect(s.set('k', 'uno')).toBe(false);
    expect(s.get('k')).toBe('uno');
    refuse = false;
    expect(s.set('k', 'dos')).toBe(true);
    m.set('k', 'tres'); // the page storage is the one that counts again
    expect(s.get('k')).toBe('tres');
    const broken = slotStorage({ getItem: () => { throw new Error('no'); }, setItem: () => { throw new Error('no'); }, removeItem: () => { throw new Error('no'); } });
    expect(broken.get('x')).toBe(null);
    expect(() => broken.remove('x')).not.toThrow();
  });
});

describe('loading across layouts and persistence', () => {
  const second = (objects: J[], extra: J = {}) => ({ id: 20, name: 'Layout 2', w: 1920, h: 1080, bg: '#000', sheet: 2, layers: [{ id: 10, name: 'L', vis: true, lock: false }], active: 10, objects, ...extra });
  const goto = (k: string, layout: number) => key(k, a('goto', { layout }));

  it('loading a slot saved on another layout switches to it and restores the state there', () => {
    useSaveBackend(mapBackend());
    const p = fresh(project({
      objects: [obj(1, 'Jugador', 100, 100)],
      layouts: [second([obj(21, 'Caja', 300, 300)])],
      events: [goto('Digit2', 20), goto('Digit1', 1), key('KeyS', a('saveGame', { slot: 's' })), key('KeyL', a('loadGame', { slot: 's' })), key('KeyM', a('setPos', { x: '555', y: '300' }, 21))],
    }));
    const r = new Runner(p).step();
    r.step(1, { down: ['Digit2'] }).step(1, { down: ['KeyM'] }).step(1, { down: ['KeyS'] });
    r.step(1, { down: ['Digit1'] }).step();
    expect(r.rs.layout.name).toBe('Layout 1');
    r.step(1, { down: ['KeyL'] }).step();
    expect(r.rs.layout.name).toBe('Layout 2');
    expect(r.live('Caja')[0].x).toBe(555);
    expect(hud(r).at(-1)).toBe('📂 Partida «s» cargada');
  });

  it('a persistent layout comes back as it was left; reloading it starts fresh; the memory can be cleared', () => {
    const p = fresh(project({
      objects: [obj(1, 'Jugador', 100, 100), obj(2, 'Moneda', 200, 200), obj(3, 'Moneda', 300, 300)],
      layouts: [second([])],
      events: [
        goto('Digit2', 20), goto('Digit1', 1),
        key('KeyM', a('setPos', { x: '900', y: '100' }, 1), a('destroy', {}, 2), a('spawn', { obj: 2, x: '50', y: '60', lay: 10 })),
        key('KeyR', a('restart', { keep: 1 })),
        key('KeyK', a('persistClear', { scope: 0 })),
      ],
    }));
    p.layouts[0].persist = true;
    const r = new Runner(p).step();
    r.step(1, { down: ['KeyM'] }).step();
    const shape = () => [r.live('Jugador').map((i) => i.x), r.live('Moneda').map((i) => [i.x, i.y])];
    const left = shape();
    expect(left[0]).toEqual([900]);
    r.step(1, { down: ['Digit2'] }).step().step(1, { down: ['Digit1'] }).step();
    expect(shape()).toEqual(left);
    r.step(1, { down: ['KeyR'] }).step();
    expect(shape()).toEqual([[100], [[200, 200], [300, 300]]]);
    // Marked for discarding: the next start of this layout is clean.
    r.step(1, { down: ['KeyM'] }).step(1, { down: ['KeyK'] });
    r.step(1, { down: ['Digit2'] }).step().step(1, { down: ['Digit1'] }).step();
    expect(shape()).toEqual([[100], [[200, 200], [300, 300]]]);
  });

  it('only objects with "Persistente" are remembered on other layouts', () => {
    const persist = { id: 1, t: 'persist', on: true, p: {} };
    const p = fresh(project({
      objects: [obj(1, 'Cofre', 100, 100, { bhv: [persist] }), obj(2, 'Roca', 200, 200)],
      layouts: [second([])],
      events: [goto('Digit2', 20), goto('Digit1', 1), key('KeyM', a('setPos', { x: '400', y: '100' }, 1), a('setPos', { x: '800', y: '200' }, 2))],
    }));
    const r = new Runner(p).step();
    r.step(1, { down: ['KeyM'] }).step(1, { down: ['Digit2'] }).step().step(1, { down: ['Digit1'] }).step();
    expect([r.live('Cofre').map((i) => i.x), r.live('Roca').map((i) => i.x)]).toEqual([[400], [200]]);
  });
});

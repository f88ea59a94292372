// Menus through the runner: opening, keyboard and pointer navigation between two screens, the
// one-tick conditions, changes to items, the old "open at start" flag, and bad references.
import { describe, expect, it } from 'vitest';
import { normalise } from '../../../src/engine/doc';
import { catalogue } from '../../../src/engine/modules';
import { a, c, ev, num, obj, project, Runner, type J } from '../runtime/fixture';

const button = (id: number, text: string, y: number, extra: J = {}): J => ({ id, k: 'button', x: 760, y, w: 400, h: 100, text, color: '#7c5cff', color2: '#fff', size: 44, ...extra });
const MAIN: J = { id: 40, name: 'Principal', bg: '#10121a', sheet: null, layouts: [], items: [
  { id: 43, k: 'text', x: 560, y: 100, w: 800, h: 100, text: 'Mi juego', color: '#fff', size: 60 },
  button(42, 'Opciones', 450), button(41, 'Jugar', 300, { name: 'jugar' }),
] };
const OPTIONS: J = { id: 50, name: 'Opciones', bg: '#000', bgOp: 0, items: [button(51, 'Volver', 500)] };
const EMPTY: J = { id: 60, name: 'Vacío', items: [] };

const vars = ['pulsaJugar', 'pulsaOpciones', 'abre', 'cierra', 'foco', 'clics', 'abiertos'].map((n, i) => num(i + 1, n));
const V = Object.fromEntries(vars.map((v) => [v.name, v.id]));
const add = (name: string) => a('addVar', { var: V[name], value: '1' });

function game(events: J[], menus: J[] = [MAIN, OPTIONS, EMPTY], objects: J[] = []): Runner {
  const p = project({ events, vars, objects });
  p.menus = menus;
  return new Runner(p);
}

// Every screen layer drawn on a surface that records the calls.
function draw(r: Runner): unknown[][] {
  const calls: unknown[][] = [];
  const surface = new Proxy({} as J, {
    get: (t, k) => (k in t ? t[k] : (...args: unknown[]) => calls.push([k, ...args])),
    set: (t, k, v) => ((t[k] = v), true),
  });
  for (const d of catalogue.overlays) d(surface, r.rs);
  return calls;
}

const navigation = [
  ev([c('start')], [a('menuOpen', { menu: 40, tr: 3 })]),
  ev([c('menuBtn', { menu: 40, btn: 'jugar' })], [add('pulsaJugar')]),
  ev([c('menuBtn', { menu: 40, btn: 'Opciones' })], [add('pulsaOpciones'), a('menuGo', { menu: 50, tr: 0 })]),
  ev([c('menuBtn', { menu: 'Opciones', btn: 'Volver' })], [a('umBack', {})]),
  ev([c('umOnOpen')], [add('abre')]),
  ev([c('menuOnClose', { menu: 40 })], [add('cierra')]),
  ev([c('menuBtnHover', { menu: 40, btn: 'Opciones' })], [add('foco')]),
  ev([c('umIsOpen')], [add('abiertos')]),
];

describe('menu navigation', () => {
  it('opens with the first button focused, moves with the arrows and presses with Enter', () => {
    const r = game(navigation);
    r.step(2);
    expect(r.summary.vars).toMatchObject({ abre: 1, foco: 0, abiertos: 2 });
    r.step(1, { down: ['Enter'] }).step(1, { up: ['Enter'] });
    expect(r.g('pulsaJugar')).toBe(1); // "Jugar" is above "Opciones" on the stage: focused first
    r.step(1, { down: ['ArrowDown'] }).step(1, { up: ['ArrowDown'] });
    expect(r.g('foco')).toBe(2);
    r.step(1, { down: ['Space'] }).step(1, { up: ['Space'] });
    r.step(2);
    expect(r.summary.vars).toMatchObject({ pulsaOpciones: 1, cierra: 1, abre: 2 });
    // In "Opciones": Escape goes back to the menu the last "go" left.
    r.step(1, { down: ['Escape'] }).step(1, { up: ['Escape'] }).step(1);
    expect(r.summary.vars).toMatchObject({ abre: 3, cierra: 1 });
    r.step(1, { down: ['ArrowUp'] }).step(1, { up: ['ArrowUp'] }).step(1, { down: ['Enter'] }).step(1, { up: ['Enter'] });
    // Back on the main menu the focus starts again on the first button; up wraps to the last.
    expect(r.summary.vars).toMatchObject({ pulsaJugar: 1, pulsaOpciones: 2 });
    expect(r.summary.warnings).toEqual([]);
  });

  it('is driven by a pad: the D-pad moves the focus, A presses, B goes back', () => {
    const r = game(navigation);
    const pad = (down: string[]) => ({ pad: { index: 0, down } }) as J;
    r.step(2, pad([]));
    r.step(1, pad(['Abajo'])).step(1, pad([])).step(1, pad(['A'])).step(1, pad([])).step(1);
    expect(r.summary.vars).toMatchObject({ pulsaOpciones: 1, abre: 2 });
    r.step(1, pad(['B'])).step(1, pad([])).step(1);
    expect(r.summary.vars).toMatchObject({ abre: 3, pulsaJugar: 0 });
  });

  it('draws the open screen with its background, its items and a frame around the focused button', () => {
    const r = game(navigation);
    r.step(20);
    const calls = draw(r);
    expect(calls[0]).toEqual(['save']);
    expect(calls).toContainEqual(['fillRect', 0, 0, 1920, 1080]);
    expect(calls).toContainEqual(['strokeRect', 754, 294, 412, 112]); // "Jugar" has the focus
    expect(calls.filter((c) => c[0] === 'fillText').map((c) => c[1])).toEqual(['Mi juego', 'Opciones', 'Jugar']);
  });

  it('presses a button with the pointer, and the click does not reach the scene below', () => {
    const r = game([
      ...navigation,
      ev([c('click', {}, 1)], [add('clics')]),
    ], [MAIN, OPTIONS], [obj(1, 'Fondo', 960, 350, { w: 1920, h: 1080 })]);
    r.step(2, { mouse: { x: 960, y: 500 } });
    expect(r.g('foco')).toBe(1); // the pointer over "Opciones" focuses it (the menu opened on the first tick)
    r.step(1, { mdown: [0] }).step(1, { mup: [0] }).step(1);
    expect(r.summary.vars).toMatchObject({ pulsaOpciones: 1, clics: 0 });
    // "Opciones" has no background: outside its button the click reaches the scene.
    r.step(1, { mouse: { x: 100, y: 100 } }).step(1, { mdown: [0] }).step(1, { mup: [0] });
    expect(r.g('clics')).toBe(1);
    r.step(1, { mouse: { x: 960, y: 550 } }).step(1, { mdown: [0] }).step(1, { mup: [0] }).step(1);
    expect(r.g('abre')).toBe(3); // "Volver" went back to the main menu
  });

  it.each([
    ['menuClose', { menu: 40 }, 0],
    ['menuToggle', { menu: 40 }, 0],
    ['menuCloseAll', {}, 0],
    ['umClose', {}, 0],
    ['menuOpen', { menu: 40 }, 1],
  ])('%s %j after opening leaves the menu open: %s', (id, p, open) => {
    const r = game([ev([c('start')], [a('menuOpen', { menu: 40 })]), ev([c('after', { sec: '0.1' })], [a(id, p)]), ev([c('umIsOpen')], [add('abiertos')])]);
    r.step(30);
    expect(r.g('abiertos') === 30).toBe(open === 1);
  });
});

describe('menu items', () => {
  it('hides and disables buttons (the focus skips them) and changes texts with expressions', () => {
    const r = game([
      ev([c('start')], [
        a('menuShow', { menu: 40, btn: 'jugar', show: 0 }),
        a('menuText', { menu: 40, btn: 'Mi juego', text: 'Puntos: {1 + 2}' }),
        a('menuOpen', { menu: 40 }),
      ]),
      ...navigation.slice(1),
    ]);
    r.step(2);
    expect(r.g('foco')).toBe(2); // "Jugar" hidden: "Opciones" has the focus
    const texts = draw(r).filter((c) => c[0] === 'fillText').map((c) => c[1]);
    expect(texts).toEqual(['Puntos: 3', 'Opciones']);
    const off = game([ev([c('start')], [a('menuEnable', { menu: 40, btn: 'Opciones', on: 0 }), a('menuOpen', { menu: 40 })]), ...navigation.slice(1)]);
    off.step(1, { down: ['ArrowDown'] }).step(1, { up: ['ArrowDown'] }).step(1, { down: ['Enter'] });
    expect(off.summary.vars).toMatchObject({ pulsaJugar: 1, pulsaOpciones: 0, foco: 0 }); // the focus never lands on the disabled button
  });
});

describe('bad input', () => {
  it('an empty menu opens and ignores keys; a missing menu or item is one warning per event', () => {
    const r = game([
      ev([c('start')], [a('menuOpen', { menu: 60 })]),
      ev([c('tick')], [a('menuOpen', { menu: 99 })]),
      ev([c('menuBtn', { menu: 60, btn: 'nada' })], [add('pulsaJugar')]),
      ev([c('umIsOpen')], [add('abiertos')]),
    ]);
    r.step(3, { down: ['ArrowDown', 'Enter', 'Escape'] });
    expect(r.g('abiertos')).toBe(3);
    expect(r.summary.warnings).toEqual([
      '⚠ evento 2: error: no existe el menú «99»',
      '⚠ evento 3: error: el menú «Vacío» no tiene el elemento «nada»',
    ]);
  });
});

describe('the old "open at start" flag', () => {
  const sheets = (events: J[]) => [{ id: 2, name: 'a', events, inc: [] }];
  it('becomes an event that opens the menu without a warning', () => {
    const p = project({ vars });
    p.menus = [{ ...MAIN, auto: true }];
    const doc = normalise(p);
    expect(doc.sheets[0].events[0].acts[0].id).toBe('menuOpen');
    doc.sheets[0].events.push(ev([c('umIsOpen')], [add('abiertos')]));
    const r = new Runner(doc);
    r.step(3);
    expect(r.g('abiertos')).toBe(3);
    expect(r.summary.warnings).toEqual([]);
    expect(r.summary.hud).toEqual([]);
  });

  it('still opens the menu at start when the flag could not be converted', () => {
    const p = project({ vars, events: [ev([c('umIsOpen')], [add('abiertos')])] });
    p.layouts.push({ id: 3, name: 'Otro', w: 1920, h: 1080, sheet: 2, layers: [], objects: [] });
    p.menus = [{ ...MAIN, auto: true, layouts: [1] }];
    const doc = normalise(p);
    expect(doc.menus![0].auto).toBe(true);
    expect(sheets([]).length).toBe(1);
    const r = new Runner(doc);
    r.step(2);
    expect(r.g('abiertos')).toBe(2);
  });
});

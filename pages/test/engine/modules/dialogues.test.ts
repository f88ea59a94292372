// Dialogues through the runner: typing, advancing with keys and actions, choosing, results,
// signals that wait, going back, and damaged content reported once.
import { describe, expect, it } from 'vitest';
import { catalogue } from '../../../src/engine/modules';
import { wrap } from '../../../src/engine/modules/dialogues/draw';
import { a, c, ev, num, project, Runner, type J } from '../runtime/fixture';

const DIALOGUE: J = {
  ver: 1,
  chars: { ana: { name: 'Ana', color: '#ff0' } },
  convs: {
    c1: {
      name: 'Intro', start: 'n1', order: ['n1', 'n2', 'n3', 'n4', 'n5'],
      nodes: {
        n1: { ch: 'ana', s: 'hola', next: 'n2' },
        n2: { t: '¿Vienes?', opts: [{ t: 'Sí', next: 'n3', v: 'si' }, { t: 'No', next: 'n4' }] },
        n3: { t: '¡Bien!', sig: 'alegre', next: null },
        n4: { s: 'falta', next: 'n5' },
        n5: { t: 'Espera…', sig: 'puerta', wait: true, next: 'nada' },
      },
    },
    c2: { name: 'Vacía', nodes: {}, order: [], start: null },
  },
  strings: { hola: { es: 'Hola, soy Ana', en: 'Hi' } },
  cfg: { speed: 60 },
};

const names = ['escribe', 'senal', 'fin', 'abierto', 'resultado', 'espera', 'llegaPuerta'];
const vars = names.map((n, i) => num(i + 1, n));
const V = Object.fromEntries(vars.map((v) => [v.name, v.id]));
const add = (name: string) => a('addVar', { var: V[name], value: '1' });
const watchers = [
  ev([c('txBusy')], [add('escribe')]),
  ev([c('dlgOnSignal', { sig: 'ALEGRE' })], [add('senal')]),
  ev([c('dlgOnSignal', { sig: 'puerta' })], [add('llegaPuerta')]),
  ev([c('dlgOnEnd', { conv: 'Intro' })], [add('fin')]),
  ev([c('dlgOpen', { conv: 'c1' })], [add('abierto')]),
  ev([c('dlgResult', { op: 0, value: 'si' })], [add('resultado')]),
  ev([c('dlgIdle')], [add('espera')]),
];

function game(events: J[], dialogue: J = DIALOGUE): Runner {
  const p = project({ events: [...events, ...watchers], vars });
  p.dialogue = structuredClone(dialogue);
  return new Runner(p);
}
const press = (r: Runner, key: string) => r.step(1, { down: [key] }).step(1, { up: [key] });
const run = (r: Runner) => [...r.rs.slots.values()].find((v: J) => v && 'run' in v && 'result' in v) as J;

describe('playing a conversation', () => {
  it('types the first text, then advances, chooses with the arrows, signals and ends with the keys', () => {
    const r = game([ev([c('start')], [a('dlgStart', { conv: 'Intro' })])]);
    r.step(20);
    expect(r.g('escribe')).toBe(13); // 13 letters at 60 per second, one per tick
    expect(run(r).run.node.id).toBe('n1');
    press(r, 'Enter');
    expect(run(r).run.node.id).toBe('n2');
    r.step(20);
    press(r, 'ArrowDown');
    press(r, 'ArrowDown'); // wraps back to "Sí"
    press(r, 'Space');
    r.step(1);
    expect(r.summary.vars).toMatchObject({ senal: 1, resultado: 3 }); // true from the tick of the choice on
    r.step(10);
    press(r, 'KeyZ');
    r.step(2);
    expect(r.summary.vars).toMatchObject({ fin: 1, senal: 1 });
    const open = r.g('abierto');
    r.step(5);
    expect(r.g('abierto')).toBe(open);
    expect(r.summary.warnings).toEqual([]);
  });

  it('is driven by a pad: A advances, the D-pad moves between options', () => {
    const r = game([ev([c('start')], [a('dlgSpeed', { cps: '0' }), a('dlgStart', { conv: 'Intro' })])]);
    const pad = (down: string[]) => ({ pad: { index: 0, down } }) as J;
    r.step(2, pad([]));
    r.step(1, pad(['A'])).step(1, pad([])).step(1, pad(['Abajo'])).step(1, pad([]));
    expect(run(r).run).toMatchObject({ pick: 1 });
    r.step(1, pad(['A'])).step(1, pad([]));
    expect(run(r).run.node.id).toBe('n4');
  });

  it('leaves the keys to a menu open over it', () => {
    const p = project({ events: [ev([c('start')], [a('dlgSpeed', { cps: '0' }), a('dlgStart', { conv: 'Intro' }), a('menuOpen', { menu: 1 })])], vars });
    p.dialogue = structuredClone(DIALOGUE);
    p.menus = [{ id: 1, name: 'Pausa', items: [{ id: 2, k: 'button', x: 0, y: 0, w: 100, h: 100, text: 'Seguir' }] }];
    const r = new Runner(p);
    r.step(2);
    press(r, 'Enter');
    expect(run(r).run.node.id).toBe('n1');
  });

  it('is driven by actions: skip the typing, pick, go back, and a signal that waits for "Reanudar"', () => {
    const r = game([
      ev([c('start')], [a('dlgStart', { conv: 'c1', node: 'n2' }), a('dlgNext', {}), a('dlgPick', { n: '2' })]),
      ev([c('dlgOnSignal', { sig: 'puerta' })], [a('dlgNext', {})]),
      ev([c('after', { sec: '0.5' })], [a('dlgResume', {})]),
      ev([c('after', { sec: '0.6' })], [a('dlgNext', {})]),
    ]);
    r.step(2);
    expect(run(r).run.node.id).toBe('n4');
    expect(r.summary.warnings).toEqual(['⚠ diálogo «Intro»: falta el texto «falta»']);
    r.game.rs.globals.set('espera', 0);
    r.step(1, { down: ['Enter'] }); // n4 has no text: Enter goes on to the waiting node
    r.step(10, { up: ['Enter'] });
    expect(run(r).run.node.id).toBe('n5');
    expect(r.g('llegaPuerta')).toBe(1);
    expect(run(r).run.waiting).toBe(true);
    press(r, 'Enter'); // held by the signal
    expect(run(r).run.node.id).toBe('n5');
    r.step(40);
    expect(run(r).run).toBeNull(); // resumed, then "nada" does not exist: the conversation ends
    expect(r.summary.warnings).toEqual(['⚠ diálogo «Intro»: falta el texto «falta»', '⚠ diálogo «Intro»: el nodo «nada» no existe']);
    expect(r.g('fin')).toBe(1);
  });

  it('goes back to the previous node and takes a new typing speed', () => {
    const r = game([
      ev([c('start')], [a('dlgSpeed', { cps: '0' }), a('dlgStart', { conv: 'Intro' }), a('dlgNext', {}), a('dlgPrev', {})]),
    ]);
    r.step(1);
    expect(run(r).run.node.id).toBe('n1');
    expect(r.g('escribe')).toBe(0);
    expect(r.g('espera')).toBe(1);
  });
});

describe('bad content', () => {
  it.each([
    ['a missing conversation', { conv: 'Nadie' }, 'evento 1: error: no existe la conversación «Nadie»'],
    ['a conversation without nodes', { conv: 'Vacía' }, 'diálogo «Vacía»: la conversación no tiene nodos'],
    ['a missing start node', { conv: 'Intro', node: 'n9' }, 'diálogo «Intro»: el nodo «n9» no existe'],
  ])('%s is reported once and leaves no dialogue open', (_n, p, message) => {
    const r = game([ev([c('every', { sec: '0.1' })], [a('dlgStart', p)])]);
    r.step(60);
    expect(r.summary.warnings).toEqual(['⚠ ' + message]);
    expect(run(r).run).toBeNull();
  });

  it('a project without dialogues: actions do nothing, conditions are false', () => {
    const r = game([ev([c('start')], [a('dlgNext', {}), a('dlgPick', { n: '3' }), a('dlgClose', {}), a('dlgUp', {})])], undefined);
    r.step(3);
    expect(r.summary.warnings).toEqual([]);
    expect(r.g('abierto')).toBe(0);
  });
});

describe('the box', () => {
  it('shows the speaker and the text typed so far, then the options with the mark', () => {
    const r = game([ev([c('start')], [a('dlgStart', { conv: 'Intro' })])]);
    r.step(5);
    const texts = (): string[] => {
      const calls: unknown[][] = [];
      const surface = new Proxy({} as J, {
        get: (t, k) => (k in t ? t[k] : (...args: unknown[]) => calls.push([k, ...args])),
        set: (t, k, v) => ((t[k] = v), true),
      });
      for (const d of catalogue.overlays) d(surface, r.rs);
      return calls.filter((x) => x[0] === 'fillText').map((x) => String(x[1]));
    };
    expect(texts()).toEqual(['Ana', 'Hola']); // typed on ticks 2–5
    press(r, 'Enter');
    press(r, 'Enter');
    r.step(20);
    expect(texts()).toEqual(['¿Vienes?', '▶ Sí', '   No']);
  });

  it('wraps at spaces and cuts words longer than a line', () => {
    expect(wrap('uno dos tres', 7)).toEqual(['uno dos', 'tres']);
    expect(wrap('abcdefghij', 4)).toEqual(['abcd', 'efgh', 'ij']);
    expect(wrap('a\nb', 10)).toEqual(['a', 'b']);
  });
});

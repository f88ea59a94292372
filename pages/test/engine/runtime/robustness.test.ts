// Projects with broken references still run: problems are reported once, the rest goes on.
import { describe, expect, it } from 'vitest';
import { catalogue } from '../../../src/engine/modules';
import { checkLayout } from '../../../src/engine/runtime/check';
import { compileLayout } from '../../../src/engine/runtime/compile';
import { runHeadless } from '../../../src/engine/runtime/headless';
import { Runner, a, c, ev, num, obj, project } from './fixture';

describe('bad input', () => {
  const broken = () =>
    project({
      objects: [obj(1, 'A', 0, 0)],
      vars: [num(1, 'ok'), num(2, 'after')],
      events: [
        ev([c('noSuchThing')], [a('setVar', { var: 1, value: '99' })]), // unknown condition: event fails
        ev([], [a('destroy', {}, 777)]), // deleted object: finds no instances
        ev([], [a('setVar', { var: 1, value: '=1 +' })]), // expression error ends only this event
        ev([], [a('layerVis', { lay: 555, vis: 0 })]), // missing layer
        ev([], [a('callFn', { fn: 404 })]), // missing function
        ev([], [a('setVar', { var: 1, value: '=Fantasma.X' })]), // unknown object in an expression
        ev([], [a('addVar', { var: 2, value: '1' })]), // the rest goes on
        ev([], [a('oldGone', {})]), // an action no module defines
      ],
    });

  it('reports each problem once, keeps running the other events and never throws', () => {
    const r = new Runner(broken()).step(10);
    expect(r.g('after')).toBe(10);
    expect(r.g('ok')).toBe(0);
    const w = r.game.warnings;
    const count = (s: string) => w.filter((x) => x.includes(s)).length;
    expect(count('evento 1: definición desconocida noSuchThing')).toBe(1);
    expect(count('evento 2: el objeto referenciado ya no existe')).toBe(1);
    expect(count('evento 1: error: condición sin implementación: v0.noSuchThing')).toBe(1);
    expect(count('evento 3: error: ')).toBe(1);
    expect(count('evento 4: error: el layer ya no existe')).toBe(1);
    expect(count('evento 5: error: La función ya no existe, está deshabilitada o su event sheet no está incluida')).toBe(1);
    expect(count('evento 6: error: objeto inexistente: Fantasma')).toBe(1);
    expect(count('evento 8: definición desconocida oldGone')).toBe(1);
  });

  it('the layout check lists findings with the sheet, the event path and the item label', () => {
    const p = broken();
    p.sheets[0].events.push(ev([c('cmpVar', { var: 9, op: '=', value: '=(1' })], [a('goto', { layout: 3 }), a('setIV', { ivar: 5, value: '1' }, 1)]));
    const found = checkLayout(p, p.layouts[0], catalogue);
    expect(found).toEqual([
      'Eventos · Layout 1 · evento 1 · noSuchThing: definición desconocida',
      'Eventos · Layout 1 · evento 2 · Destruir: el objeto ya no existe',
      'Eventos · Layout 1 · evento 3 · Cambiar variable: expresión inválida (La expresión está incompleta: falta un valor al final)',
      'Eventos · Layout 1 · evento 4 · Mostrar u ocultar layer: «Layer»: el layer ya no existe',
      'Eventos · Layout 1 · evento 5 · Llamar función: «Función»: la función ya no existe',
      'Eventos · Layout 1 · evento 8 · oldGone: definición desconocida',
      'Eventos · Layout 1 · evento 9 · Comparar variable: «Variable»: la variable ya no existe',
      'Eventos · Layout 1 · evento 9 · Comparar variable: expresión inválida (Falta cerrar el paréntesis «)»)',
      'Eventos · Layout 1 · evento 9 · Ir a layout: «Layout»: el layout ya no existe',
      'Eventos · Layout 1 · evento 9 · Cambiar variable de instancia: «Variable de instancia»: la variable de instancia ya no existe',
    ]);
    const out = runHeadless(p, { catalogue, ticks: 2 });
    expect(out.warnings[0]).toBe('⚠ Eventos · Layout 1 · evento 1 · noSuchThing: definición desconocida');
    expect(out.hud).toContain('⚠ 10 aviso(s) en el proyecto: revisa la consola al salir');
  });

  it('survives junk in the document: non-object events, items without ids, missing sheets', () => {
    const p = project({ vars: [num(1, 'n')], events: [null, 5, ev([null, c('tick')], [{ p: {} }, a('addVar', { var: 1, value: '1' })]), { subs: 'x' }] as never });
    p.layouts.push({ id: 3, name: 'Sin hoja', sheet: 99, layers: [], objects: [] });
    expect(runHeadless(p, { catalogue, ticks: 3 }).vars).toEqual({ n: 3 });
    expect(runHeadless(p, { catalogue, ticks: 3, layout: 'Sin hoja' }).layout).toBe('Sin hoja');
  });
});

describe('compilation', () => {
  it('puts included sheets first, each once despite cycles, and numbers events by their path', () => {
    const p = project({
      events: [ev([], [], [ev([], []), ev([], [])]), ev([], [])],
      sheets: [
        { id: 5, name: 'Comun', events: [ev([], [])], inc: [6, 2] },
        { id: 6, name: 'Base', events: [ev([], []), ev([], [])], inc: [5] },
      ],
    });
    p.sheets[0].inc = [5, 6];
    p.menus = [{ id: 1, sheet: 6, layouts: [] }];
    const ids = (evs: ReturnType<typeof compileLayout>): string[] => evs.flatMap((e) => [e.id, ...ids(e.subs)]);
    const out = compileLayout({ project: p, layout: p.layouts[0], catalogue, typeExists: () => true, report: () => undefined });
    expect(ids(out)).toEqual(['Base:1', 'Base:2', 'Comun:1', '1', '1.1', '1.2', '2', '3', '4']);
  });
});

describe('layouts', () => {
  it('carries globals, held keys and checkpoints to the next layout; restart without keep resets', () => {
    const p = project({
      vars: [num(1, 'n'), num(2, 'held')],
      events: [
        ev([c('start')], [a('addVar', { var: 1, value: '1' }), a('varSave', { name: 'cp', vars: 'n' })]),
        ev([c('keyHit', { key: 'KeyG' })], [a('goto', { layout: 3 })]),
      ],
    });
    p.sheets.push({ id: 4, name: 'Dos', events: [
      ev([c('start'), c('keyDown', { key: 'KeyH' })], [a('setVar', { var: 2, value: '1' })]),
      ev([c('keyHit', { key: 'KeyR' })], [a('restart', { keep: 0 })]),
      ev([c('start'), c('ckHas', { name: 'cp' })], [a('varLoad', { name: 'cp' })]),
    ] });
    p.layouts.push({ id: 3, name: 'Segundo', w: 800, h: 600, sheet: 4, layers: [{ id: 10, name: 'L', vis: true }], objects: [] });
    const r = new Runner(p).step(2, { down: ['KeyH'] }).step(1, { down: ['KeyG'] });
    expect(r.summary.layout).toBe('Segundo');
    expect(r.rs.camera.x).toBe(400); // smaller than the view: centred on the layout
    r.step();
    expect([r.g('n'), r.g('held')]).toEqual([1, 1]);
    r.step(1, { down: ['KeyR'] }).step();
    expect([r.g('n'), r.g('held')]).toEqual([1, 1]); // reset to 0, then the checkpoint restored n
  });
});

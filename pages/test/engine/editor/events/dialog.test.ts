// The condition/action dialog: origins, search, categories, parameter checks and what it stores.
import { describe, expect, it } from 'vitest';
import { back, chooseDefinition, chooseOrigin, commit, dialogTitle, editDialog, newDialog, type DialogState } from '../../../../src/engine/editor/events/model/dialog';
import {
  allOrigins, categoryFolders, definitionsOf, generalOriginOf, searchStepOne, SEARCH_LIMIT, type Origin,
} from '../../../../src/engine/editor/events/model/origins';
import { buildItem, checkField, choicesFor, initialValues } from '../../../../src/engine/editor/events/model/params';
import { matchesQuery, normaliseAccents } from '../../../../src/engine/editor/events/model/search';
import { findSheet } from '../../../../src/engine/editor/events/model/sheet_ops';
import type { DefEntry } from '../../../../src/engine/editor/events/model/types';
import { catalogue, DEFS, starter } from './fixture';

const def = (id: string) => DEFS.find((d) => d.id === id)!;

describe('search ignores case and accents', () => {
  it.each([
    ['Animación', 'animacion'], ['TECLA', 'tecla'], ['Selección de instancias', 'seleccion de instancias'], ['Año', 'ano'],
  ])('%s → %s', (text, want) => expect(normaliseAccents(text)).toBe(want));

  it('every word must occur', () => {
    expect(matchesQuery('técla mant', 'Tecla mantenida')).toBe(true);
    expect(matchesQuery('tecla soltada', 'Tecla mantenida')).toBe(false);
    expect(matchesQuery('  ', 'x')).toBe(true);
  });
});

describe('origins', () => {
  it('general origins come from the definition id and category', () => {
    const table: [Partial<DefEntry>, string][] = [
      [{ id: 'keyHit' }, 'Teclado'], [{ id: 'typed' }, 'Teclado'], [{ id: 'mClickL' }, 'Mouse'], [{ id: 'wheelUp' }, 'Mouse'],
      [{ id: 'padDown' }, 'Mando'], [{ id: 'tcTap' }, 'Controles táctiles'], [{ id: 'sndPlaying', cat: 'Audio' }, 'Audio'],
      [{ id: 'start', cat: 'Ciclo de vida' }, 'Sistema'], [{ id: 'moveToMouse', cat: 'Movimiento' }, 'Sistema'],
    ];
    for (const [d, want] of table) expect(generalOriginOf({ s: 'sys', l: '', ic: '', ps: [], cat: 'General', id: '', ...d } as DefEntry)).toBe(want);
  });

  it('lists the general origins, the object types of the sheet\'s layout (not other instances) and function parameters', () => {
    const { doc, sheetId, ids } = starter();
    const layout = doc.layouts[0];
    layout.objects.push({ ...layout.objects[0], id: 99, tp: ids.Jugador, x: 10 });
    doc.fams = [{ id: 50, name: 'Enemigos' }];
    findSheet(doc, sheetId)!.events.push({ fn: 1, fid: 60, name: 'golpe', conds: [], acts: [], subs: [], params: [{ id: 61, name: 'quien', type: 'obj', v: 0 }] });
    const names = allOrigins(doc, sheetId).map((o) => `${o.kind}:${o.name}`);
    expect(names).toEqual([
      'general:Sistema', 'general:Teclado', 'general:Mouse', 'general:Mando', 'general:Audio', 'general:Controles táctiles',
      'object:Jugador', 'object:Meta', 'object:Marcador', 'family:Enemigos', 'param:quien',
    ]);
  });

  it('an object is offered only the entries whose behaviour one of its instances has', () => {
    const { doc, sheetId, ids } = starter();
    const obj = () => allOrigins(doc, sheetId).find((o) => o.kind === 'object' && o.name === 'Jugador')!;
    const ofObject = () => definitionsOf(catalogue(), obj(), true).map((d) => d.id);
    expect(ofObject()).toEqual(['hits', 'pickRandom']);
    doc.layouts[0].objects.push({ ...doc.layouts[0].objects[0], id: 98, tp: ids.Jugador, bhv: [{ id: 97, t: 'eight', on: true, p: {} }] });
    expect(ofObject()).toEqual(['hits', 'isMoving', 'pickRandom']);
  });

  it('category folders follow the catalogue order', () => {
    const cat = catalogue();
    const sys = { kind: 'general', name: 'Sistema', icon: '' } as Origin;
    expect(categoryFolders(cat, definitionsOf(cat, sys, false), false).map((f) => [f.name, f.defs.length])).toEqual([
      ['Variables', 1], ['Tiempo y azar', 1], ['General', 1],
    ]);
  });

  it('searching in step 1 lists matching origins and general conditions directly', () => {
    const { doc, sheetId } = starter();
    const origins = allOrigins(doc, sheetId);
    const found = searchStepOne(catalogue(), origins, 'tecla', true);
    expect(found.origins.map((o) => o.name)).toEqual(['Teclado']);
    expect(found.defs.map((f) => [f.def.id, f.origin.name])).toEqual([['keyDown', 'Teclado']]);
    expect(searchStepOne(catalogue(), origins, 'JUGADOR', true).origins.map((o) => o.name)).toEqual(['Jugador']);
    expect(searchStepOne(catalogue(), origins, 'variables', false).defs.map((f) => f.def.id)).toEqual(['addVar']);
    const many: DefEntry[] = Array.from({ length: 80 }, (_, i) => ({ id: `x${i}`, c: 1, s: 'sys', l: `Cosa ${i}`, ic: '', ps: [], cat: 'General' }));
    const big = { ...catalogue(), conditions: many };
    expect(searchStepOne(big, origins, 'cosa', true).defs).toHaveLength(SEARCH_LIMIT);
  });
});

describe('parameter fields', () => {
  it.each([
    ['text', '=1 +', false, [4, 4]],
    ['text', '=(2', false, [3, 3]],
    ['text', '=score & "!"', true, null],
    ['text', 'Hola mundo', true, null],
    ['text', '¡Ganaste! Puntos: {score}', true, null],
    ['number', '12.5', true, null],
    ['number', '-3', true, null],
    ['number', 'Jugador.X + 10', true, null],
    ['number', 'Jugador.X +', false, [11, 11]],
    ['number', '2 3', false, [2, 3]],
  ] as const)('%s field %j', (kind, raw, ok, at) => {
    const r = checkField(kind, raw);
    expect(r.ok).toBe(ok);
    if (!r.ok) expect(r.at).toEqual(at);
  });

  it('the message is the language\'s own, with the range moved past the "="', () => {
    expect(checkField('text', '=1 +')).toEqual({ ok: false, message: 'La expresión está incompleta: falta un valor al final', at: [4, 4] });
    expect(checkField('number', '2 3')).toEqual({ ok: false, message: 'Sobra «3» (¿falta un operador como + - * / entre valores?)', at: [2, 3] });
  });

  it('a text that only looks like an expression gets a note but stays valid', () => {
    const r = checkField('text', 'Jugador.');
    expect(r).toMatchObject({ ok: true, note: { message: 'Falta un nombre después del punto' } });
  });

  it('stores numbers for ids, choices and plain numbers; refuses an expression that does not parse', () => {
    const cmp = def('cmpVar');
    expect(buildItem(cmp, undefined, { var: '3', op: '5', value: '1' }, null)).toEqual({ item: { id: 'cmpVar', p: { var: 3, op: 5, value: '1' } } });
    expect(buildItem(def('wait'), undefined, { sec: '0.5' }, null)).toEqual({ item: { id: 'wait', p: { sec: 0.5 } } });
    expect(buildItem(def('wait'), undefined, { sec: 'tiempo * 2' }, null)).toEqual({ item: { id: 'wait', p: { sec: 'tiempo * 2' } } });
    expect(buildItem(def('move'), 7, { vx: '400', vy: '0' }, null)).toEqual({ item: { id: 'move', o: 7, p: { vx: '400', vy: '0' } } });
    expect(buildItem(def('log'), undefined, { text: '=(1' }, null)).toMatchObject({ key: 'text', at: [3, 3] });
    expect(buildItem(def('hits'), 7, { other: '8' }, { id: 'hits', o: 7, p: {}, neg: true })).toEqual({ item: { id: 'hits', o: 7, p: { other: 8 }, neg: true } });
  });

  it('pickers list what exists: layers with "none" when 0 is allowed, the behaviours and hitboxes of the right object', () => {
    const { doc, sheetId, ids } = starter();
    const layout = doc.layouts[0];
    layout.objects.find((o) => o.id === ids.Meta)!.bhv = [{ id: 70, t: 'sine', on: true, p: {} }];
    const labels = (p: Parameters<typeof choicesFor>[2], values: Record<string, string> = {}, target?: number) =>
      choicesFor(doc, sheetId, p, values, target)?.map((c) => `${c.value}:${c.label}`);
    expect(labels({ k: 'lay', t: 'lay', l: 'Layer', zero: true })).toEqual(['0:(ninguno)', `${layout.layers[0].id}:Layer 0`]);
    expect(labels({ k: 'bhv', t: 'bhv', l: 'B', of: 'o' }, {}, ids.Meta)).toEqual(['70:sine']);
    expect(labels({ k: 'bhv', t: 'bhv', l: 'B', of: 'o' }, {}, ids.Jugador)).toEqual([]);
    const hbB = { k: 'hbB', t: 'hbo', l: 'Hitbox del otro', of: 'other' };
    const metaBox = layout.objects.find((o) => o.id === ids.Meta)!.hb![0];
    expect(labels(hbB, { other: String(ids.Meta) }, ids.Jugador)).toEqual(['0:(el primero)', `${metaBox.id}:${metaBox.name}`]);
    expect(labels({ k: 'value', t: 'text', l: 'Valor' })).toBeUndefined();
  });

  it('fields start from the edited item, else from defaults; pickers take their first choice', () => {
    const { doc, sheetId, ids } = starter();
    expect(initialValues(doc, sheetId, def('cmpVar'), null, undefined)).toEqual({ var: String(ids.score), op: '0', value: '0' });
    expect(initialValues(doc, sheetId, def('cmpVar'), { id: 'cmpVar', p: { var: ids.score, op: '≥', value: '1' } }, undefined)).toEqual({ var: String(ids.score), op: '5', value: '1' });
    expect(initialValues(doc, sheetId, def('setAnim'), null, ids.Jugador).anim).toBe(String(doc.layouts[0].objects[0].anims![0].id));
  });
});

describe('dialog steps', () => {
  const { doc, sheetId } = starter();
  const teclado = allOrigins(doc, sheetId)[1];
  const sistema = allOrigins(doc, sheetId)[0];

  it('titles name what is being added', () => {
    const titles = [
      newDialog(true, { kind: 'newEvent', parent: null }),
      newDialog(true, { kind: 'newEvent', parent: [2] }),
      newDialog(true, { kind: 'append', path: [0], side: 'conds' }),
      newDialog(false, { kind: 'append', path: [0], side: 'acts' }),
    ].map(dialogTitle);
    expect(titles).toEqual([
      'Nuevo evento · primera condición: elige un origen', 'Nuevo subevento · primera condición: elige un origen',
      'Nueva condición: elige un origen', 'Nueva acción: elige un origen',
    ]);
  });

  it('origin → definition → parameters → one command; back walks the steps', () => {
    let s: DialogState = chooseOrigin(newDialog(true, { kind: 'newEvent', parent: null }), teclado);
    expect(s.step).toBe(2);
    const next = chooseDefinition(doc, sheetId, s, def('keyDown'));
    if ('commit' in next) throw new Error('keyDown has parameters');
    s = { ...next, values: { key: 'KeyW' } };
    expect(back(s)!.step).toBe(2);
    expect(back(back(s)!)!.step).toBe(1);
    expect(back(newDialog(true, { kind: 'newEvent', parent: null }))).toBeNull();
    const bad = commit(sheetId, { ...s, values: { key: '=1 +' } });
    expect('commit' in bad).toBe(false);
    expect((bad as DialogState).error).toMatchObject({ key: 'key', at: [4, 4] });
    const ok = commit(sheetId, s);
    if (!('commit' in ok)) throw new Error('should commit');
    const copy = JSON.parse(JSON.stringify(doc));
    ok.commit.do(copy);
    expect(findSheet(copy, sheetId)!.events.at(-1)!.conds).toEqual([{ id: 'keyDown', p: { key: 'KeyW' } }]);
  });

  it('a definition without parameters is committed at step 2', () => {
    const s = chooseOrigin(newDialog(true, { kind: 'append', path: [0], side: 'conds' }), sistema);
    expect('commit' in chooseDefinition(doc, sheetId, s, def('start'))).toBe(true);
  });

  it('editing opens at step 3 with the item\'s values and keeps NO', () => {
    const item = { id: 'keyDown', p: { key: 'ArrowLeft' }, neg: true };
    const s = editDialog(doc, sheetId, true, { kind: 'replace', path: [0], side: 'conds', index: 0 }, teclado, def('keyDown'), item);
    expect([s.step, s.values, dialogTitle(s)]).toEqual([3, { key: 'ArrowLeft' }, 'Editar condición: Tecla mantenida']);
    const out = commit(sheetId, { ...s, values: { key: 'KeyA' } });
    const copy = JSON.parse(JSON.stringify(doc));
    if (!('commit' in out)) throw new Error('should commit');
    out.commit.do(copy);
    expect(findSheet(copy, sheetId)!.events[0].conds[0]).toEqual({ id: 'keyDown', p: { key: 'KeyA' }, neg: true });
  });
});

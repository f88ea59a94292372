// What the sheet shows: chip texts, folded lines, warnings, and the stored view settings.
import { describe, expect, it } from 'vitest';
import { allowsAlternatives, describeItem, eventWarnings, foldedLine, sheetContext, WARN_ACT, WARN_COND, WARN_EMPTY } from '../../../../src/engine/editor/events/model/describe';
import { findSheet } from '../../../../src/engine/editor/events/model/sheet_ops';
import { clampSplit, clampZoom, readView, setAllFolded, writeView } from '../../../../src/engine/editor/events/model/view_settings';
import type { DocEvent } from '../../../../src/engine/doc/types';
import { catalogue, DEFS, starter } from './fixture';

describe('chips and folded lines', () => {
  it('a chip names its source, label and parameter values (pickers by name, operators as symbols)', () => {
    const { doc, sheetId, ids } = starter();
    const ctx = sheetContext(doc, sheetId, catalogue());
    const sheet = findSheet(doc, sheetId)!;
    expect(describeItem(ctx, sheet.events[4].conds[0])).toMatchObject({ source: 'Jugador', label: 'Mientras colisiona con', params: ['Meta'], missingTarget: false });
    expect(describeItem(ctx, sheet.events[4].subs[0].conds[0])).toMatchObject({ source: 'Sistema', params: ['score', '≥', '1'] });
    expect(describeItem(ctx, { id: 'keyDown', p: { key: 'KeyA' }, neg: true })).toMatchObject({ neg: true, source: 'Teclado', params: ['KeyA'] });
    expect(describeItem(ctx, { id: 'nope', p: {} })).toMatchObject({ known: false, label: 'nope' });
    expect(describeItem(ctx, { id: 'destroy', o: ids.Meta, p: { all: 1 } }).params).toEqual(['Todas']);
  });

  it('a folded event is one line: conditions, alternatives, actions and the sub-event count', () => {
    const { doc, sheetId } = starter();
    const ctx = sheetContext(doc, sheetId, catalogue());
    const events = findSheet(doc, sheetId)!.events;
    const ev = events[0];
    ev.conds[0].or = [{ id: 'keyDown', p: { key: 'KeyA' } }];
    ev.conds.push({ id: 'start', p: {} });
    expect(foldedLine(ctx, ev)).toBe(
      'Teclado Tecla mantenida (ArrowLeft) O Teclado Tecla mantenida (KeyA)  +  Sistema Al iniciar el layout   ⇒   Jugador Mover (px/s) (-400, 0)',
    );
    expect(foldedLine(ctx, events[4])).toMatch(/ {2}·  Sistema Mostrar mensaje \(¡Llegaste a la Meta!\) {3}\[\+1 sub\]$/);
    expect(foldedLine(ctx, { conds: [], acts: [], subs: [] })).toBe('(sin condiciones)   ⇒   (sin acciones)');
    // A damaged event (items that are not items, a missing `p`) still gives its line.
    const damaged = { conds: [null, { id: 5 }, { id: 'start' }], acts: 'x', subs: [] } as unknown as DocEvent;
    expect(foldedLine(ctx, damaged)).toBe('Sistema Al iniciar el layout   ⇒   (sin acciones)');
    expect(eventWarnings(ctx, damaged)).toEqual([WARN_EMPTY]);
  });

  it('folding all reaches sub-events; unfolding removes the flag', () => {
    const { doc, sheetId } = starter();
    const events = findSheet(doc, sheetId)!.events;
    setAllFolded(events, true);
    expect([events[0].col, events[4].subs[0].col]).toEqual([true, true]);
    setAllFolded(events, false);
    expect('col' in events[4] || 'col' in events[4].subs[0]).toBe(false);
  });
});

describe('event warnings', () => {
  const { doc, sheetId, ids } = starter();
  const ctx = sheetContext(doc, sheetId, catalogue());
  const ev = (e: Partial<DocEvent>): DocEvent => ({ conds: [], acts: [], subs: [], ...e });
  const log = { id: 'log', p: { text: 'x' } };
  it.each([
    ['an event with an action', ev({ acts: [log] }), []],
    ['an event with only a sub-event', ev({ subs: [ev({ acts: [log] })] }), []],
    ['an empty event', ev({ conds: [{ id: 'start', p: {} }] }), [WARN_EMPTY]],
    ['a condition on a deleted type', ev({ conds: [{ id: 'hits', o: 999, p: { other: ids.Meta } }], acts: [log] }), [WARN_COND]],
    ['a condition whose object parameter was deleted', ev({ conds: [{ id: 'hits', o: ids.Jugador, p: { other: 999 } }], acts: [log] }), [WARN_COND]],
    ['an OR alternative on a deleted type', ev({ conds: [{ id: 'start', p: {}, or: [{ id: 'hits', o: 999, p: {} }] }], acts: [log] }), [WARN_COND]],
    ['an action on a deleted type', ev({ acts: [{ id: 'destroy', o: 999, p: {} }] }), [WARN_ACT]],
    ['a group', ev({ grp: 1, gid: 3, name: 'G' }), []],
    ['a comment', ev({ cmt: 1, text: 'nota' }), []],
  ] as const)('%s', (_, e, want) => expect(eventWarnings(ctx, e as DocEvent)).toEqual(want));
});

it('picking and for-each conditions take no OR alternatives', () => {
  const byId = (id: string) => DEFS.find((d) => d.id === id);
  expect([allowsAlternatives(byId('keyDown')), allowsAlternatives(byId('pickRandom')), allowsAlternatives({ ...byId('start')!, id: 'forEachObj' }), allowsAlternatives(undefined)])
    .toEqual([true, false, false, false]);
});

describe('view settings', () => {
  it.each([
    [100, 100], [59, 60], [141, 140], [87, 85], [88, 90], ['x', 100], [null, 60],
  ] as const)('zoom %j → %j', (v, want) => expect(clampZoom(v)).toBe(want));

  it.each([
    [300, 1000, 300], [100, 1000, 140], [900, 1000, 820], [500, 250, 140], ['x', 2000, 420], [null, 2000, 420], [null, 700, 315],
  ] as const)('split %j in an event %j wide → %j', (v, w, want) => expect(clampSplit(v, w)).toBe(want));

  it('reads defaults from a missing or damaged ui and keeps its other members', () => {
    const { doc } = starter();
    expect(readView(doc)).toEqual({ dens: 'c', zoom: 100, split: null });
    doc.ui = { dens: 'x', zoom: '115', split: -4, other: 1 };
    expect(readView(doc)).toEqual({ dens: 'c', zoom: 115, split: null });
    writeView(doc, { dens: 'm', split: 300 });
    expect(doc.ui).toEqual({ dens: 'm', zoom: '115', split: 300, other: 1 });
  });
});

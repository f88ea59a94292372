// Sheet edits as commands: what they change, and that undo/redo restore exactly.
import { describe, expect, it } from 'vitest';
import { documentCommand } from '../../../../src/engine/editor/events/model/commands';
import {
  addComment, addGroup, addVariable, commitItem, deleteEvent, deleteItem, editVariable, moveEventBy, toggleNegated,
} from '../../../../src/engine/editor/events/model/edits';
import { findSheet } from '../../../../src/engine/editor/events/model/sheet_ops';
import type { EditCommand } from '../../../../src/engine/editor/events/model/types';
import type { Project } from '../../../../src/engine/doc/types';
import { starter } from './fixture';

const json = (doc: Project) => JSON.stringify(doc);

/** Runs a command, checks that undo gives the document back and redo the same result. */
function roundTrip(doc: Project, cmd: EditCommand): void {
  const before = json(doc);
  cmd.do(doc);
  const after = json(doc);
  cmd.undo(doc);
  expect(json(doc)).toBe(before);
  cmd.do(doc);
  expect(json(doc)).toBe(after);
}

describe('sheet commands', () => {
  it('a new event gets its first condition; as a sub-event it unfolds its parent', () => {
    const { doc, sheetId } = starter();
    const sheet = () => findSheet(doc, sheetId)!;
    const key = { id: 'keyDown', p: { key: 'Space' } };
    roundTrip(doc, commitItem(sheetId, { kind: 'newEvent', parent: null }, key));
    const added = sheet().events[5];
    expect(added).toMatchObject({ conds: [key], acts: [], subs: [] });
    expect(added.id).toMatch(/^v[0-9a-z]{9}$/);

    sheet().events[4].col = true;
    roundTrip(doc, commitItem(sheetId, { kind: 'newEvent', parent: [4] }, { id: 'start', p: {} }));
    const parent = sheet().events[4];
    expect(parent.col).toBeUndefined();
    expect(parent.subs).toHaveLength(2);
    expect(parent.subs[1]).toMatchObject({ conds: [{ id: 'start' }] });
    expect(parent.subs[1].id).toBeUndefined(); // only top-level events carry ids
  });

  it('OR alternatives: added to a condition, kept when it is replaced, promoted when it is removed', () => {
    const { doc, sheetId } = starter();
    const conds = () => findSheet(doc, sheetId)!.events[0].conds;
    const alt = (key: string) => ({ id: 'keyDown', p: { key } });
    roundTrip(doc, commitItem(sheetId, { kind: 'or', path: [0], index: 0 }, alt('KeyA')));
    commitItem(sheetId, { kind: 'or', path: [0], index: 0 }, alt('KeyB')).do(doc);
    expect(conds()[0].or!.map((c) => c.p.key)).toEqual(['KeyA', 'KeyB']);

    roundTrip(doc, commitItem(sheetId, { kind: 'replace', path: [0], side: 'conds', index: 0 }, alt('KeyQ')));
    expect(conds()[0].p.key).toBe('KeyQ');
    expect(conds()[0].or).toHaveLength(2);

    roundTrip(doc, commitItem(sheetId, { kind: 'replace', path: [0], side: 'conds', index: 0, alt: 1 }, alt('KeyZ')));
    expect(conds()[0].or!.map((c) => c.p.key)).toEqual(['KeyA', 'KeyZ']);

    roundTrip(doc, deleteItem(sheetId, [0], 'conds', 0));
    expect(conds()).toEqual([{ id: 'keyDown', p: { key: 'KeyA' }, or: [alt('KeyZ')] }]);
    deleteItem(sheetId, [0], 'conds', 0, 0).do(doc);
    expect(conds()).toEqual([{ id: 'keyDown', p: { key: 'KeyA' } }]);
  });

  it('groups draw an id from next; comments, moves, negation and deletion undo exactly', () => {
    const { doc, sheetId } = starter();
    const next = doc.next;
    const grp = addGroup(sheetId, null);
    roundTrip(doc, grp);
    const events = () => findSheet(doc, sheetId)!.events;
    expect(events()[5]).toMatchObject({ grp: 1, gid: next, name: 'Grupo 1', act: true, subs: [] });
    expect(doc.next).toBe(next + 1);
    addGroup(sheetId, null).do(doc);
    expect(events()[6].name).toBe('Grupo 2');

    roundTrip(doc, addComment(sheetId, [5], 'Controles'));
    expect(events()[5].subs[0]).toMatchObject({ cmt: 1, text: 'Controles' });
    roundTrip(doc, moveEventBy(sheetId, [1], -1));
    expect(events()[0].conds[0].p.key).toBe('ArrowRight');
    roundTrip(doc, toggleNegated(sheetId, [0], 0));
    expect(events()[0].conds[0].neg).toBe(true);
    roundTrip(doc, deleteEvent(sheetId, [4, 0]));
    expect(events()[4].subs).toEqual([]);
  });

  it('a path that no longer exists changes nothing', () => {
    const { doc, sheetId } = starter();
    const before = json(doc);
    for (const cmd of [
      deleteEvent(sheetId, [9]), deleteItem(sheetId, [0], 'acts', 3), moveEventBy(sheetId, [0], -1),
      commitItem(sheetId, { kind: 'append', path: [2, 7], side: 'acts' }, { id: 'log', p: {} }),
      commitItem(sheetId + 1000, { kind: 'newEvent', parent: null }, { id: 'start', p: {} }),
    ]) {
      cmd.do(doc);
      expect(json(doc)).toBe(before);
    }
  });

  it('undo after the document was replaced by a snapshot still restores the right members', () => {
    const { doc, sheetId } = starter();
    const cmd = commitItem(sheetId, { kind: 'append', path: [0], side: 'acts' }, { id: 'log', p: { text: 'hola' } });
    cmd.do(doc);
    const copy = JSON.parse(JSON.stringify(doc)) as Project; // e.g. the editor restored a snapshot
    cmd.undo(copy);
    expect(findSheet(copy, sheetId)!.events[0].acts).toHaveLength(1);
  });

  it('variables: new names are free identifiers, edits keep names valid and unique', () => {
    const { doc, ids } = starter();
    roundTrip(doc, addVariable());
    addVariable().do(doc);
    expect(doc.vars.map((v) => v.name)).toEqual(['score', 'var', 'var2']);
    const id = doc.vars[1].id;
    const cases: [Parameters<typeof editVariable>[1], Partial<Project['vars'][number]>][] = [
      [{ name: '2 vidas' }, { name: '_2_vidas' }],
      [{ name: 'score' }, { name: 'score2' }],
      [{ type: 'text', v: 'hola' }, { type: 'text', v: 'hola' }],
      [{ type: 'array' }, { type: 'text' }],
    ];
    for (const [change, want] of cases) {
      roundTrip(doc, editVariable(id, change));
      expect(doc.vars[1]).toMatchObject(want);
    }
    expect(doc.vars.find((v) => v.id === ids.score)!.name).toBe('score');
  });

  it('an edit that reports nothing to do leaves the members as they were', () => {
    const { doc } = starter();
    const before = json(doc);
    documentCommand('x', ['sheets'], (d) => {
      d.sheets[0].events.length = 0;
      return false;
    }).do(doc);
    expect(json(doc)).toBe(before);
  });
});

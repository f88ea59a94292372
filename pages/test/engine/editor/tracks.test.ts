// The editor's audio track list: first use, adding up to 32, renaming, deleting with the clean-up
// of the items that name the track, and one undo step per change.
import { describe, expect, it } from 'vitest';
import type { Item } from '../../../src/engine/doc/types';
import { addTrack, deleteTrack, editTracks, renameTrack, shownTracks } from '../../../src/engine/editor/model/tracks';
import { choicesFor } from '../../../src/engine/editor/events/model/params';
import { doc, session } from './fixture';

const play = (track: number): Item => ({ id: 'play', p: { snd: 'syn:coin', track } });
const playing = (track: number): Item => ({ id: 'trkPlaying', p: { track } });

function withEvents() {
  return session(doc([], {
    sheets: [{ id: 2, name: 'Eventos', events: [
      { conds: [playing(2)], acts: [play(2), play(3), { id: 'pause', p: { audio: 1, trk: 2 } }], subs: [] },
    ] }],
  }));
}

const names = (d: { tracks?: { name: string }[] }) => (d.tracks ?? []).map((t) => t.name);

describe('the track list', () => {
  it('a project without tracks shows five and writes them at its first edit', () => {
    const { s } = withEvents();
    expect(s.doc.tracks ?? []).toEqual([]);
    expect(shownTracks(s.doc).map((t) => t.name)).toEqual(['Pista 1', 'Pista 2', 'Pista 3', 'Pista 4', 'Pista 5']);
    editTracks(s, addTrack);
    expect(names(s.doc)).toEqual(['Pista 1', 'Pista 2', 'Pista 3', 'Pista 4', 'Pista 5', 'Pista 6']);
    expect(s.doc.tracks![5].id).toBeGreaterThanOrEqual(500); // a fresh document id
    s.undo();
    expect(s.doc.tracks ?? []).toEqual([]);
  });

  it('renaming keeps the old name when the field is left empty', () => {
    const { s } = withEvents();
    editTracks(s, (d) => renameTrack(d, 2, '  Música '));
    editTracks(s, (d) => renameTrack(d, 2, '   '));
    expect(names(s.doc)[1]).toBe('Música');
    s.undo();
    expect(s.doc.tracks ?? []).toEqual([]); // the empty rename made no step
  });

  it('deleting a track removes the conditions and actions that name it, and reports them', () => {
    const { s, status } = withEvents();
    editTracks(s, (d) => deleteTrack(s.rules.defs, d, 2));
    expect(names(s.doc)).toEqual(['Pista 1', 'Pista 3', 'Pista 4', 'Pista 5']);
    const ev = s.doc.sheets[0].events[0];
    expect([ev.conds, ev.acts]).toEqual([[], [play(3)]]);
    expect(status).toEqual(['Se eliminaron 3 condición(es)/acción(es) que usaban el elemento borrado']);
    s.undo();
    expect(s.doc.sheets[0].events[0].acts).toHaveLength(3);
  });

  it.each([
    // [tracks in the document, edit, message]
    ['the last track cannot go', [{ id: 9, name: 'Única', vol: 1, mute: false }], 'delete', 'Debe quedar al menos una pista'],
    ['at most 32 tracks', Array.from({ length: 32 }, (_, i) => ({ id: 100 + i, name: `P${i}`, vol: 1, mute: false })), 'add', 'Máximo 32 pistas'],
  ])('%s', (_n, tracks, edit, message) => {
    const { s, status, p } = session(doc([], { tracks }));
    const before = JSON.stringify(s.doc);
    editTracks(s, (d) => (edit === 'add' ? addTrack(d) : deleteTrack(s.rules.defs, d, tracks[0].id)));
    expect([status, JSON.stringify(s.doc), p.edits]).toEqual([[message], before, 0]); // said, and no step made
  });

  it('pickers offer the synthetic sounds first and the default tracks of a project without tracks', () => {
    const d = doc([], { sounds: [{ id: 40, name: 'música', d: 'data:audio/wav;base64,' }] });
    const snd = choicesFor(d, 2, { k: 'snd', t: 'snd', l: 'Sonido' }, {}, undefined)!;
    expect(snd.map((c) => c.label)).toEqual(['♪ Pitido', '♪ Salto', '♪ Moneda', '♪ Golpe', '♪ Explosión', 'música']);
    expect(snd[1].value).toBe('syn:jump');
    const trk = choicesFor(d, 2, { k: 'track', t: 'trk', l: 'Pista' }, {}, undefined)!;
    expect(trk.map((c) => c.label)).toEqual(['Pista 1', 'Pista 2', 'Pista 3', 'Pista 4', 'Pista 5']);
  });
});

// "Pistas de audio" in the project's properties: one row per track with its name and "×", and
// "+" to add one. Every change is one undo step.
import { addTrack, deleteTrack, editTracks, renameTrack, shownTracks, TRACKS_HINT } from '../model/tracks';
import type { Session } from '../model/session';
import { h } from './dom';

export function trackList(s: Session): HTMLElement {
  const rows = shownTracks(s.doc).map((t) => {
    const name = h('input', { type: 'text', value: t.name, 'aria-label': `Nombre de la pista ${t.name}` });
    name.addEventListener('change', () => {
      if (!name.value.trim()) name.value = t.name; // an empty name keeps the old one
      editTracks(s, (doc) => renameTrack(doc, t.id, name.value));
    });
    const remove = h('button', {
      type: 'button', class: 'icon', title: `Eliminar pista ${t.name}`,
      on: { click: () => editTracks(s, (doc) => deleteTrack(s.rules.defs, doc, t.id)) },
    }, '×');
    return h('div', { class: 'track-row' }, h('span', { 'aria-hidden': 'true' }, '🎚'), name, remove);
  });
  return h('section', { class: 'track-list', 'data-view': 'pistas' },
    h('div', { class: 'panel-head' }, h('h3', {}, 'Pistas de audio'),
      h('button', { type: 'button', class: 'icon', title: 'Añadir pista', on: { click: () => editTracks(s, addTrack) } }, '+')),
    h('p', { class: 'hint' }, TRACKS_HINT),
    ...rows);
}

// The project's audio tracks in the editor: adding, renaming and deleting (with the clean-up of the
// conditions and actions that name a deleted track). A project without tracks shows the five it
// gets on first use and writes them into the document at its first track edit.
import { allocId } from '../../doc';
import type { Project, Track } from '../../doc';
import { ensureTracks, MAX_TRACKS, projectTracks } from '../../modules/audio';
import type { Outcome } from './delete';
import { type DefLookup, refersToParam, removedMessage, removeItems } from './references';
import type { Session } from './session';

export const TRACKS_HINT = 'Cada pista tiene su propio volumen, mono y paneo. Varias pistas pueden sonar a la vez.';

/** What the track list shows (the defaults when the document has none yet). */
export const shownTracks = (doc: Project): Track[] => projectTracks(doc) as Track[];

const tracksOf = (doc: Project): Track[] => ensureTracks(doc) as Track[];

/** "+": "Pista {n}" with n = count + 1; refused at 32 tracks. */
export function addTrack(doc: Project): Outcome {
  const list = tracksOf(doc);
  if (list.length >= MAX_TRACKS) return { ok: false, message: 'Máximo 32 pistas' };
  list.push({ id: allocId(doc), name: `Pista ${list.length + 1}`, vol: 1, mute: false });
  return { ok: true };
}

/** Renaming keeps the old name when the field is left empty. */
export function renameTrack(doc: Project, id: number, name: string): Outcome {
  const t = tracksOf(doc).find((x) => x.id === id);
  if (!t || !name.trim() || t.name === name.trim()) return { ok: false };
  t.name = name.trim();
  return { ok: true };
}

/** "×": refused on the last track; otherwise the items naming it go with it. */
export function deleteTrack(defs: DefLookup, doc: Project, id: number): Outcome {
  const list = tracksOf(doc);
  if (!list.some((t) => t.id === id)) return { ok: false };
  if (list.length <= 1) return { ok: false, message: 'Debe quedar al menos una pista' };
  doc.tracks = list.filter((t) => t.id !== id);
  const removed = removeItems(doc, refersToParam(defs, ['trk'], id));
  return { ok: true, removed, message: removed ? removedMessage(removed) : undefined };
}

/** Runs a track edit as one undo step; a refused edit (tried on a copy first) leaves no step and
 * only says why. */
export function editTracks(s: Session, edit: (doc: Project) => Outcome): void {
  const trial = edit(structuredClone(s.doc));
  if (!trial.ok) {
    if (trial.message) s.say(trial.message);
    return;
  }
  s.step((doc) => edit(doc).message);
}

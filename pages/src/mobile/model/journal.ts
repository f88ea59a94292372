// The Change Journal: what the designer changed, merged when the same change repeats quickly.

import type { Project } from '../../engine/doc/index';

export const JOURNAL_MAX = 500;
export const MERGE_WINDOW_MS = 8000;

export interface JournalEntry {
  id: string;
  seq: number;
  t: number;
  by: string;
  name: string;
  role: 'designer';
  kind: 'change' | 'request';
  domain: 'graphics';
  asset: string;
  text: string;
  n: number;
}

export interface JournalState {
  seq: number;
  synced: number;
  entries: JournalEntry[];
}

export interface Author {
  id: string;
  name: string;
}

export function journalOf(doc: Project): JournalState {
  const j = (doc.journal ?? {}) as Partial<JournalState> & Record<string, unknown>;
  if (typeof j.seq !== 'number' || !Number.isFinite(j.seq)) j.seq = 0;
  if (typeof j.synced !== 'number' || !Number.isFinite(j.synced)) j.synced = 0;
  if (!Array.isArray(j.entries)) j.entries = [];
  doc.journal = j as Project['journal'];
  return j as JournalState;
}

/**
 * Adds an entry, or renews the last one (time and repeat count) when it has the same author,
 * kind, domain, asset and text, is younger than 8 s and has not been synced yet.
 */
export function addJournalEntry(
  doc: Project,
  who: Author,
  e: { kind?: 'change' | 'request'; asset?: string; text: string },
  now = Date.now(),
): JournalEntry {
  const j = journalOf(doc);
  const kind = e.kind ?? 'change';
  const asset = e.asset ?? '';
  const last = j.entries[j.entries.length - 1];
  if (
    last &&
    last.by === who.id &&
    last.kind === kind &&
    last.domain === 'graphics' &&
    last.asset === asset &&
    last.text === e.text &&
    now - last.t < MERGE_WINDOW_MS &&
    last.seq > j.synced
  ) {
    last.t = now;
    last.n = (typeof last.n === 'number' ? last.n : 1) + 1;
    return last;
  }
  j.seq += 1;
  const entry: JournalEntry = {
    id: 'j' + j.seq, seq: j.seq, t: now, by: who.id, name: who.name, role: 'designer',
    kind, domain: 'graphics', asset, text: e.text, n: 1,
  };
  j.entries.push(entry);
  while (j.entries.length > JOURNAL_MAX) j.entries.shift();
  return entry;
}

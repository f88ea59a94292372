// The project's journal seen from the host: who changed what, a repeat within 8 s folded into the
// last entry, at most 500 entries.

import type { Member, Project } from '../doc';
import { rolesOf } from './permissions';

export interface JournalEntry {
  kind: string;
  domain: string;
  text: string;
  asset?: string;
  by: string;
  name: string;
  role: string;
  seq: number;
  t: number;
  id: string;
  n: number;
}

const KEEP = 500;
const FOLD_MS = 8_000;

export function writeJournal(doc: Project, who: Member | undefined, e: { kind: string; domain: string; text: string; asset?: string }, now: number): void {
  doc.journal ??= { seq: 0, synced: 0, entries: [] };
  const j = doc.journal;
  const entries = j.entries as JournalEntry[];
  const by = who?.id ?? '';
  const last = entries[entries.length - 1];
  if (last && last.by === by && last.kind === e.kind && last.domain === e.domain && last.asset === e.asset && last.text === e.text && now - last.t <= FOLD_MS && last.seq > j.synced) {
    last.t = now;
    last.n += 1;
    return;
  }
  j.seq += 1;
  const entry: JournalEntry = { kind: e.kind, domain: e.domain, text: e.text, by, name: who?.name ?? '', role: rolesOf(who).join('+'), seq: j.seq, t: now, id: 'j' + j.seq, n: 1 };
  if (e.asset !== undefined) entry.asset = e.asset;
  entries.push(entry);
  if (entries.length > KEEP) entries.splice(0, entries.length - KEEP);
}

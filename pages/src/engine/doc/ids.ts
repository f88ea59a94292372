// Identifier allocation: project ids, numeric ids from `next`, event ids and collaboration ids.

import type { Project } from './types';

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

export function randomBase36(count: number): string {
  let s = '';
  for (let i = 0; i < count; i++) s += BASE36[Math.floor(Math.random() * 36)];
  return s;
}

/** `p` + current time in base 36 + 4 random base-36 characters. */
export function newPid(now = Date.now()): string {
  return 'p' + now.toString(36) + randomBase36(4);
}

/** `v` + 6 random base-36 characters + the last 3 base-36 characters of the current time. */
export function newEventId(now = Date.now()): string {
  return 'v' + randomBase36(6) + now.toString(36).slice(-3);
}

/** Member ids (`u…`) and asset ids (`a…`) of the collaboration records. */
export function newMemberId(): string {
  return 'u' + randomBase36(8);
}

export function newAssetId(): string {
  return 'a' + randomBase36(8);
}

/** Hands out the project's next numeric id. */
export function allocId(doc: Pick<Project, 'next'>): number {
  const id = doc.next;
  doc.next = id + 1;
  return id;
}

/** Keeps a finite numeric `id`, else gives the record a new one. */
export function ensureId(doc: Pick<Project, 'next'>, rec: Record<string, unknown>): number {
  const id = rec.id;
  if (typeof id === 'number' && Number.isFinite(id)) return id;
  rec.id = allocId(doc);
  return rec.id as number;
}

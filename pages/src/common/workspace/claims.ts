// Reservations (the project's `claims`) of menus and top-level events: opening one to edit it
// while online replaces the user's earlier reservation of that kind; closing it releases it.
// A reservation is valid for 12 hours; another member's valid reservation is reported so the
// user knows the host will refuse changes to it.

export const RESERVATION_MS = 12 * 3600_000;

export type Reserved = { mn: number | string } | { sh: number | string; ev: number | string };

export interface ClaimEntry {
  by: string;
  name: string;
  t: number;
  [key: string]: unknown;
}

const kindOf = (c: Record<string, unknown>) => (c.mn !== undefined ? 'menu' : c.ev !== undefined ? 'event' : c.o !== undefined ? 'anim' : 'other');
const same = (c: Record<string, unknown>, r: Reserved) =>
  'mn' in r ? c.mn !== undefined && String(c.mn) === String(r.mn) : String(c.sh) === String(r.sh) && c.ev !== undefined && String(c.ev) === String(r.ev);

/** Another member's valid reservation of `what`, or undefined. */
export function heldByOther(claims: unknown, me: string, what: Reserved, now: number): ClaimEntry | undefined {
  const list = Array.isArray(claims) ? (claims as ClaimEntry[]) : [];
  return list.find((c) => c && typeof c === 'object' && c.by !== me && now - Number(c.t) < RESERVATION_MS && same(c, what));
}

/**
 * The claims after `me` opened `what` (or closed every reservation of `kind` with null), and the
 * other member who already holds it.
 */
export function reserve(claims: unknown, me: { id: string; name: string }, kind: 'menu' | 'event', what: Reserved | null, now: number): { claims: ClaimEntry[]; heldBy: ClaimEntry | undefined } {
  const list = (Array.isArray(claims) ? (claims as ClaimEntry[]) : []).filter((c) => c && typeof c === 'object');
  const kept = list.filter((c) => c.by !== me.id || kindOf(c) !== kind);
  if (!what) return { claims: kept, heldBy: undefined };
  return { claims: [...kept, { ...what, by: me.id, name: me.name, t: now }], heldBy: heldByOther(list, me.id, what, now) };
}

// The host's side of membership: the work group, the member a validated guest becomes, the
// session key and the id range each guest creates things in.

import type { Member, Project } from '../doc';
import { roleNames, rolesOf, setRoles } from './permissions';

const GROUP_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

/** `count` characters of the 32-letter alphabet from a 32-bit random source. */
export function groupChars(count: number, random32: () => number): string {
  let s = '';
  for (let i = 0; i < count; i++) s += GROUP_ALPHABET[random32() % 32];
  return s;
}

export interface Group {
  id: string;
  name: string;
  created: number;
}

/** A project without a workspace record gets one: a single owner "Propietario". */
export function ensureWorkspace(doc: Project, random32: () => number): void {
  if (doc.ws && Array.isArray(doc.ws.members) && doc.ws.members.length) return;
  const owner = { id: memberId(random32), name: 'Propietario', role: 'owner', roles: ['owner'], grant: [], deny: [] } as Member;
  doc.ws = { ...(doc.ws ?? {}), v: 1, members: [owner], owner: owner.id };
}

/** The work group, made (named after the project) when the project has none. */
export function ensureGroup(doc: Project, random32: () => number, now: number): { group: Group; created: boolean } {
  const ws = doc.ws!;
  const existing = ws.group as Group | undefined;
  if (existing && typeof existing.id === 'string') return { group: existing, created: false };
  const group: Group = { id: `VW-${groupChars(4, random32)}-${groupChars(4, random32)}`, name: doc.name, created: now };
  ws.group = group;
  ws.invites = [];
  return { group, created: true };
}

/** "u_" followed by 12 characters of 0–9a–z. */
export function memberId(random32: () => number): string {
  let s = 'u_';
  for (let i = 0; i < 12; i++) s += (random32() % 36).toString(36);
  return s;
}

/** A 6-digit session key: a 32-bit value modulo 1,000,000, drawn again while below 100,000. */
export function drawSessionKey(random32: () => number): string {
  for (;;) {
    const v = random32() % 1_000_000;
    if (v >= 100_000) return String(v);
  }
}

/** The first numeric id the k-th guest of this hosting run uses (k from 1). */
export function idBase(next: number, k: number): number {
  return (Math.floor(next / 1_000_000) + 1 + k) * 1_000_000;
}

/**
 * The member a validated guest becomes: a member of that name (any case) that is no owner and is
 * not connected now is reused with the chosen role; otherwise a new member under the name made
 * unique with " (2)", " (3)", ….
 */
export function memberForGuest(doc: Project, name: string, role: string, connected: Set<string>, random32: () => number): { member: Member; reused: boolean } {
  const ws = doc.ws!;
  const lower = name.toLowerCase();
  const old = ws.members.find((m) => m.name.toLowerCase() === lower && !rolesOf(m).includes('owner') && !connected.has(m.id));
  if (old) {
    setRoles(old, [role]);
    old.grant = [];
    old.deny = [];
    return { member: old, reused: true };
  }
  const taken = new Set(ws.members.map((m) => m.name.toLowerCase()));
  let unique = name;
  for (let n = 2; taken.has(unique.toLowerCase()); n++) unique = `${name} (${n})`;
  const member = { id: memberId(random32), name: unique, role, roles: [role], grant: [], deny: [] } as Member;
  ws.members.push(member);
  return { member, reused: false };
}

export const roleName = (role: string) => roleNames([role]);

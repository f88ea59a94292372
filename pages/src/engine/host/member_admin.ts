// Managing the members of a workspace from the host: adding, removing, roles, single
// permissions, the work group and one-time invitations. Each change is checked against the
// acting member's rights and written to the journal.

import type { Member, Project } from '../doc';
import { writeJournal } from './journal';
import { ensureGroup, groupChars, memberId } from './members';
import { ADMIN_DENIED, EDIT_PERMISSIONS, MANAGE_DENIED, ROLES, can, roleNames, rolesOf, setRoles } from './permissions';

export const LAST_OWNER = 'Debe quedar al menos un Owner';
export const NAME_REQUIRED = 'Escribe un nombre';
export const PERMISSION_NAMES: Record<string, string> = {
  'edit:logic': 'Lógica (Event Sheets, behaviors, variables, funciones, UI)',
  'edit:scenes': 'Escenas y objetos',
  'edit:graphics': 'Gráficos (sprites, animaciones)',
  'edit:audio': 'Audio (sonidos y pistas)',
  'edit:config': 'Configuración técnica',
  'edit:ui': 'Interfaz (menús y cuadro de diálogo)',
  export: 'Exportar el juego',
};
const SINGLE_PERMISSIONS = new Set<string>([...EDIT_PERMISSIONS, 'export']);
const HIGH = (roles: string[]) => roles.includes('owner') || roles.includes('admin');

export interface AdminContext {
  doc: Project;
  actor: Member | undefined;
  now: number;
  random32: () => number;
}

type Outcome = string | null;

function mayManage(ctx: AdminContext, target?: Member, newRoles: string[] = []): Outcome {
  if (!can(ctx.doc, ctx.actor, 'members:manage')) return MANAGE_DENIED;
  if ((target && HIGH(rolesOf(target))) || HIGH(newRoles)) {
    if (!can(ctx.doc, ctx.actor, 'members:admin')) return ADMIN_DENIED;
  }
  return null;
}

const owners = (doc: Project) => doc.ws!.members.filter((m) => rolesOf(m).includes('owner'));

export function addMember(ctx: AdminContext, name: string, roles: string[]): Member | string {
  const clean = name.trim();
  if (!clean) return NAME_REQUIRED;
  const refused = mayManage(ctx, undefined, roles);
  if (refused) return refused;
  const m = { id: memberId(ctx.random32), name: clean, role: '', grant: [], deny: [] } as Member;
  setRoles(m, roles);
  ctx.doc.ws!.members.push(m);
  writeJournal(ctx.doc, ctx.actor, { kind: 'members', domain: 'members', text: `añadió al miembro «${clean}»` }, ctx.now);
  return m;
}

export function removeMember(ctx: AdminContext, id: string): Outcome {
  const m = ctx.doc.ws!.members.find((x) => x.id === id);
  if (!m) return null;
  const refused = mayManage(ctx, m);
  if (refused) return refused;
  if (rolesOf(m).includes('owner') && owners(ctx.doc).length <= 1) return LAST_OWNER;
  ctx.doc.ws!.members = ctx.doc.ws!.members.filter((x) => x !== m);
  if (ctx.doc.ws!.owner === id) ctx.doc.ws!.owner = owners(ctx.doc)[0].id;
  writeJournal(ctx.doc, ctx.actor, { kind: 'members', domain: 'members', text: `eliminó al miembro «${m.name}»` }, ctx.now);
  return null;
}

export function setMemberRoles(ctx: AdminContext, id: string, roles: string[]): Outcome {
  const m = ctx.doc.ws!.members.find((x) => x.id === id);
  if (!m) return null;
  const known = roles.filter((r) => r in ROLES);
  const refused = mayManage(ctx, m, known);
  if (refused) return refused;
  if (rolesOf(m).includes('owner') && !known.includes('owner') && owners(ctx.doc).length <= 1) return LAST_OWNER;
  setRoles(m, known);
  writeJournal(ctx.doc, ctx.actor, { kind: 'members', domain: 'members', text: `cambió los roles de «${m.name}»: ${roleNames(rolesOf(m))}` }, ctx.now);
  return null;
}

/** Turns one permission on or off; recorded in `grant` or `deny` only when it differs from the roles. */
export function setPermission(ctx: AdminContext, id: string, perm: string, on: boolean): Outcome {
  const m = ctx.doc.ws!.members.find((x) => x.id === id);
  if (!m || !SINGLE_PERMISSIONS.has(perm)) return null;
  const refused = mayManage(ctx, m);
  if (refused) return refused;
  const fromRoles = rolesOf(m).some((r) => ROLES[r].perms.includes(perm));
  const list = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string' && x !== perm) : []);
  m.grant = list(m.grant);
  m.deny = list(m.deny);
  if (on && !fromRoles) (m.grant as string[]).push(perm);
  if (!on && fromRoles) (m.deny as string[]).push(perm);
  const name = PERMISSION_NAMES[perm];
  writeJournal(ctx.doc, ctx.actor, { kind: 'members', domain: 'members', text: on ? `concedió «${name}» a «${m.name}»` : `quitó «${name}» a «${m.name}»` }, ctx.now);
  return null;
}

export function createGroup(ctx: AdminContext): Outcome {
  if (!can(ctx.doc, ctx.actor, 'members:manage')) return 'Solo el Owner o un Administrator pueden crear el grupo de trabajo';
  if (ctx.doc.ws!.group) return 'Este proyecto ya tiene un grupo de trabajo';
  const { group } = ensureGroup(ctx.doc, ctx.random32, ctx.now);
  writeJournal(ctx.doc, ctx.actor, { kind: 'members', domain: 'members', text: `creó el grupo de trabajo «${group.name}»` }, ctx.now);
  return null;
}

export interface Invitation {
  id: string;
  member: string;
  salt: string;
  hash: string;
  created: number;
  state: string;
}

/** Invites a new member (designer by default); answers the one-time password, shown once. */
export async function invite(ctx: AdminContext, name: string, sha256Hex: (text: string) => Promise<string>, role = 'designer'): Promise<{ password: string; member: Member } | string> {
  if (!can(ctx.doc, ctx.actor, 'members:manage')) return 'Solo el Owner o un Administrator pueden invitar';
  if (!ctx.doc.ws!.group) return 'Primero crea el grupo de trabajo';
  const member = addMember(ctx, name, [role]);
  if (typeof member === 'string') return member;
  const password = `${groupChars(5, ctx.random32)}-${groupChars(5, ctx.random32)}`;
  const salt = groupChars(12, ctx.random32);
  const inv: Invitation = { id: 'i' + groupChars(8, ctx.random32), member: member.id, salt, hash: await sha256Hex(salt + password), created: ctx.now, state: 'open' };
  const ws = ctx.doc.ws as { invites?: Invitation[] };
  ws.invites = [...(Array.isArray(ws.invites) ? ws.invites : []), inv];
  return { password, member };
}

/** Whether the entered text (trimmed, in capitals) is the invitation's password. */
export async function passwordMatches(inv: Invitation, entered: string, sha256Hex: (text: string) => Promise<string>): Promise<boolean> {
  return (await sha256Hex(inv.salt + entered.trim().toUpperCase())) === inv.hash;
}

// Roles and permissions of a workspace: what each role may do, what a member may do after its
// grants and denials, and the display names the host user sees.

import type { Member, Project } from '../doc';

export const EDIT_PERMISSIONS = ['edit:logic', 'edit:scenes', 'edit:graphics', 'edit:audio', 'edit:config', 'edit:ui'] as const;
const OWNER_PERMISSIONS = [...EDIT_PERMISSIONS, 'export', 'requests:create', 'members:manage', 'members:admin'];

export const ROLES: Record<string, { name: string; perms: readonly string[] }> = {
  owner: { name: 'Owner', perms: OWNER_PERMISSIONS },
  admin: { name: 'Administrator', perms: OWNER_PERMISSIONS.filter((p) => p !== 'members:admin') },
  programmer: { name: 'Programmer', perms: [...EDIT_PERMISSIONS, 'export', 'requests:create'] },
  designer: { name: 'Designer', perms: ['edit:graphics', 'edit:ui'] },
  audio: { name: 'Audio Designer', perms: ['edit:audio'] },
};

export const DOMAIN_NAMES: Record<string, string> = {
  logic: 'Lógica (Event Sheets, behaviors, variables, funciones, UI)',
  scenes: 'Escenas y objetos',
  graphics: 'Gráficos (sprites, animaciones)',
  audio: 'Audio (sonidos y pistas)',
  config: 'Configuración técnica',
  ui: 'Interfaz (menús y cuadro de diálogo)',
};

export const MANAGE_DENIED = 'Solo el Owner o un Administrator pueden administrar miembros';
export const ADMIN_DENIED = 'Solo el Owner puede asignar o modificar los roles Owner y Administrator';

/** A member's role keys: the list `roles` (unknown keys dropped), else the single `role`. */
export function rolesOf(m: Member | undefined | null): string[] {
  if (!m) return [];
  const raw: unknown[] = Array.isArray(m.roles) ? m.roles : typeof m.role === 'string' ? [m.role] : [];
  return raw.filter((r): r is string => typeof r === 'string' && r in ROLES);
}

/** Writes the roles as the list and keeps `role` (the first) for older readers. */
export function setRoles(m: Member, roles: string[]): void {
  const known = [...new Set(roles.filter((r) => r in ROLES))];
  known.sort((a, b) => (a === 'owner' ? -1 : b === 'owner' ? 1 : 0));
  m.roles = known;
  m.role = known[0] ?? '';
}

const listOf = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);

/** The union of the roles' permissions plus `grant`, minus `deny`; an owner keeps "members:…". */
export function permissionsOf(m: Member): Set<string> {
  const roles = rolesOf(m);
  const out = new Set<string>(roles.flatMap((r) => ROLES[r].perms));
  for (const p of listOf(m.grant)) out.add(p);
  for (const p of listOf(m.deny)) {
    if (roles.includes('owner') && p.startsWith('members:')) continue;
    out.delete(p);
  }
  return out;
}

/** Without a workspace record every action is allowed. */
export function can(doc: Project, m: Member | null | undefined, perm: string): boolean {
  if (!doc.ws) return true;
  return !!m && permissionsOf(m).has(perm);
}

export function roleNames(roles: string[]): string {
  return roles.map((r) => ROLES[r]?.name ?? r).join(', ') || 'ninguno';
}

/** The member this page acts as: the saved id, else the owner, else the first member. */
export function currentMember(doc: Project, savedId: string | null): Member | undefined {
  const members = doc.ws?.members ?? [];
  return members.find((m) => m.id === savedId) ?? members.find((m) => rolesOf(m).includes('owner')) ?? members[0];
}

// What the members list of the Workspace panel shows for each member: its roles, each single
// permission with where it comes from, whether it is online, and what the acting member may
// change. DOM-free so the rules are tested without a page.

import type { Member, Project } from '../doc';
import { PERMISSION_NAMES, type Invitation } from './member_admin';
import { ROLES, can, permissionsOf, rolesOf } from './permissions';

export interface PermissionCell {
  perm: string;
  name: string;
  /** Effective: the member has it now. */
  on: boolean;
  /** Given by one of its roles (turning it off records a denial). */
  fromRoles: boolean;
}

export interface MemberRow {
  id: string;
  name: string;
  roles: string[];
  perms: PermissionCell[];
  /** The member this page acts as. */
  me: boolean;
  online: boolean;
  /** The only owner: it can be neither removed nor lose the owner role. */
  lastOwner: boolean;
  /** The acting member may change this member at all (owner and admin need members:admin). */
  editable: boolean;
  /** Roles the acting member may give or take on this member. */
  assignable: string[];
  invited: boolean;
}

const HIGH = new Set(['owner', 'admin']);

export function memberRows(doc: Project, actor: Member | undefined, online: Set<string>): MemberRow[] {
  const members = doc.ws?.members ?? [];
  const owners = members.filter((m) => rolesOf(m).includes('owner'));
  const manage = can(doc, actor, 'members:manage');
  const admin = can(doc, actor, 'members:admin');
  const raw = (doc.ws as { invites?: unknown } | undefined)?.invites;
  const invites = Array.isArray(raw) ? (raw as Invitation[]) : [];
  return members.map((m) => {
    const roles = rolesOf(m);
    const effective = permissionsOf(m);
    const high = roles.some((r) => HIGH.has(r));
    return {
      id: m.id,
      name: m.name,
      roles,
      perms: Object.entries(PERMISSION_NAMES).map(([perm, name]) => ({ perm, name, on: effective.has(perm), fromRoles: roles.some((r) => ROLES[r].perms.includes(perm)) })),
      me: m === actor,
      online: online.has(m.id),
      lastOwner: roles.includes('owner') && owners.length <= 1,
      editable: manage && (!high || admin),
      assignable: manage && (!high || admin) ? Object.keys(ROLES).filter((r) => admin || !HIGH.has(r)) : [],
      invited: invites.some((i) => i && i.member === m.id && i.state === 'open'),
    };
  });
}

// The "Miembros" page of the Workspace dialog: the work group, the members with their roles and
// single permissions, adding, removing and inviting members. Every change goes through the
// member model (rights, last owner, journal) and is saved with the project.

import type { Member, Project } from '../../doc';
import {
  ROLES, addMember, createGroup, invite, memberRows, removeMember, setMemberRoles, setPermission,
  type AdminContext, type HostSession, type Invitation, type MemberRow,
} from '../../host';
import { confirmHtml, dialog } from './dialog';
import { h } from './dom';
import { escapeHtml } from '../../../common/escape';
import { toast } from './status';

export interface MembersPage {
  doc: Project;
  actor: Member | undefined;
  host: HostSession;
  random32: () => number;
  /** The project changed: save it and let guests know. */
  saved(): void;
  rerender(): void;
}

async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

const context = (p: MembersPage): AdminContext => ({ doc: p.doc, actor: p.actor, now: Date.now(), random32: p.random32 });

/** Shows a refusal, or saves and redraws after a change that went through. */
function outcome(p: MembersPage, error: HTMLElement, refusal: string | null): void {
  if (refusal) {
    toast(refusal);
    p.rerender(); // the check boxes go back to what the member really has
    document.getElementById('ws-members-error')!.textContent = refusal;
    return;
  }
  error.textContent = '';
  p.saved();
  p.host.membersChanged();
  p.rerender();
}

function roleBoxes(p: MembersPage, row: MemberRow, error: HTMLElement): HTMLElement {
  return h('div', { class: 'ws-roles', role: 'group', 'aria-label': `Roles de ${row.name}` }, ...Object.entries(ROLES).map(([key, r]) => {
    const box = h('input', { type: 'checkbox', checked: row.roles.includes(key), disabled: !row.assignable.includes(key), 'data-role': key });
    box.addEventListener('change', () => {
      const roles = box.checked ? [...row.roles, key] : row.roles.filter((x) => x !== key);
      outcome(p, error, setMemberRoles(context(p), row.id, roles));
    });
    return h('label', { class: 'ws-check' }, box, ` ${r.name}`);
  }));
}

function permissionBoxes(p: MembersPage, row: MemberRow, error: HTMLElement): HTMLElement {
  return h('div', { class: 'ws-perms', role: 'group', 'aria-label': `Permisos de ${row.name}` }, ...row.perms.map((c) => {
    const box = h('input', { type: 'checkbox', checked: c.on, disabled: !row.editable, 'data-perm': c.perm });
    box.addEventListener('change', () => outcome(p, error, setPermission(context(p), row.id, c.perm, box.checked)));
    const origin = c.on === c.fromRoles ? '' : c.on ? ' (concedido)' : ' (quitado)';
    return h('label', { class: 'ws-check' + (c.on === c.fromRoles ? '' : ' ws-changed') }, box, ` ${c.name}${origin}`);
  }));
}

function memberCard(p: MembersPage, row: MemberRow, error: HTMLElement): HTMLElement {
  const remove = h('button', { type: 'button', class: 'danger small', disabled: !row.editable || row.lastOwner, on: { click: async () => {
    const ok = await confirmHtml(`¿Eliminar a <b>${escapeHtml(row.name)}</b> del proyecto? Si está conectado, sale de la sesión.`, 'Eliminar');
    if (!ok) return;
    const refusal = removeMember(context(p), row.id);
    if (!refusal) for (const g of p.host.validated) if (g.member?.id === row.id) p.host.kick(g.id);
    outcome(p, error, refusal);
  } } }, 'Eliminar');
  if (row.lastOwner) remove.title = 'Debe quedar al menos un Owner';
  return h('li', { class: 'ws-member-card', 'data-member': row.name },
    h('div', { class: 'ws-member-head' },
      h('b', {}, row.name),
      row.me ? h('span', { class: 'ws-tag' }, 'Tú') : null,
      row.online ? h('span', { class: 'ws-tag on' }, 'En línea') : null,
      row.invited ? h('span', { class: 'ws-tag' }, 'Invitado') : null,
      h('span', { class: 'ws-spacer' }),
      remove),
    h('details', {},
      h('summary', {}, `Roles y permisos · ${row.roles.map((r) => ROLES[r].name).join(', ') || 'ninguno'}`),
      h('p', { class: 'dim' }, 'Roles'),
      roleBoxes(p, row, error),
      h('p', { class: 'dim' }, 'Permisos sueltos (se suman o se quitan a los de los roles)'),
      permissionBoxes(p, row, error)));
}

function groupBlock(p: MembersPage, error: HTMLElement): HTMLElement {
  const group = p.doc.ws?.group as { id?: string; name?: string } | undefined;
  if (group?.id) return h('p', { class: 'ws-group' }, 'Grupo de trabajo: ', h('b', {}, group.name ?? ''), h('code', {}, ` ${group.id}`));
  return h('div', { class: 'ws-row' },
    h('span', { class: 'dim' }, 'Este proyecto aún no tiene grupo de trabajo.'),
    h('button', { type: 'button', on: { click: () => outcome(p, error, createGroup(context(p))) } }, 'Crear grupo de trabajo'));
}

function addBlock(p: MembersPage, error: HTMLElement): HTMLElement {
  const name = h('input', { id: 'ws-new-name', placeholder: 'Nombre', size: 18, 'aria-label': 'Nombre del miembro' });
  const role = h('select', { id: 'ws-new-role', 'aria-label': 'Rol del miembro' }, ...Object.entries(ROLES)
    .filter(([k]) => k !== 'owner')
    .map(([k, r]) => h('option', { value: k, selected: k === 'designer' }, r.name)));
  const add = () => {
    const made = addMember(context(p), name.value, [role.value]);
    if (typeof made !== 'string') name.value = '';
    outcome(p, error, typeof made === 'string' ? made : null);
  };
  const inviteOne = async () => {
    const made = await invite(context(p), name.value, sha256Hex, role.value);
    if (typeof made === 'string') return outcome(p, error, made);
    name.value = '';
    outcome(p, error, null);
    await dialog('Invitación creada', h('div', {},
      h('p', {}, `Contraseña de un solo uso para «${made.member.name}»:`),
      h('p', { class: 'ws-password', id: 'ws-password' }, made.password),
      h('p', { class: 'dim' }, 'Cópiala ahora: no se guarda en el proyecto y no se volverá a mostrar.')),
    [{ label: 'Listo', value: true, kind: 'primary' }]);
  };
  return h('div', { class: 'ws-row wrap' }, name, role,
    h('button', { type: 'button', id: 'ws-add', on: { click: add } }, 'Añadir'),
    h('button', { type: 'button', id: 'ws-invite', on: { click: () => void inviteOne() } }, 'Invitar'));
}

function invitationsBlock(p: MembersPage): HTMLElement | null {
  const invites = (p.doc.ws as { invites?: Invitation[] } | undefined)?.invites;
  if (!Array.isArray(invites) || !invites.length) return null;
  const nameOf = (id: string) => p.doc.ws?.members.find((m) => m.id === id)?.name ?? 'miembro eliminado';
  return h('div', {},
    h('h3', {}, 'Invitaciones'),
    h('ul', { class: 'ws-invites' }, ...invites.map((i) => h('li', {},
      h('b', {}, nameOf(i.member)), ` · ${new Date(i.created).toLocaleString('es')} · ${i.state === 'open' ? 'pendiente' : i.state}`))));
}

/** The members page; `online` holds the member ids of the connected guests. */
export function membersPage(p: MembersPage): Node[] {
  const error = h('p', { class: 'ws-error', id: 'ws-members-error' });
  const online = new Set(p.host.validated.map((g) => g.member!.id));
  const rows = memberRows(p.doc, p.actor, online);
  const invites = invitationsBlock(p);
  return [
    groupBlock(p, error),
    h('ul', { class: 'ws-member-list', id: 'ws-member-list' }, ...rows.map((r) => memberCard(p, r, error))),
    error,
    h('h3', {}, 'Añadir o invitar'),
    addBlock(p, error),
    ...(invites ? [invites] : []),
  ];
}

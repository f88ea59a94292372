// Managing members from the host: rights of the acting member, the last Owner, single
// permissions against the roles, the work group and one-time invitation passwords.
import { describe, expect, it } from 'vitest';
import { createHash } from 'node:crypto';
import type { Member } from '../../../src/engine/doc';
import { LAST_OWNER, addMember, createGroup, invite, memberRows, passwordMatches, removeMember, setMemberRoles, setPermission } from '../../../src/engine/host';
import { demoProject, random32 } from '../../support/live_session';

const sha = async (t: string) => createHash('sha256').update(t).digest('hex');

function setup() {
  const doc = demoProject();
  const owner = doc.ws!.members[0];
  const ctx = (actor: Member | undefined = owner) => ({ doc, actor, now: 1_000, random32 });
  const admin = addMember(ctx(), 'Adi', ['admin']) as Member;
  const designer = addMember(ctx(), 'Dani', ['designer']) as Member;
  return { doc, owner, admin, designer, ctx };
}

describe('member management', () => {
  it('lets only owners touch owners and administrators, and managers manage the rest', () => {
    const { admin, designer, ctx, owner } = setup();
    expect(addMember(ctx(designer), 'X', ['designer'])).toBe('Solo el Owner o un Administrator pueden administrar miembros');
    expect(setMemberRoles(ctx(admin), designer.id, ['programmer'])).toBeNull();
    expect(setMemberRoles(ctx(admin), designer.id, ['admin'])).toBe('Solo el Owner puede asignar o modificar los roles Owner y Administrator');
    expect(removeMember(ctx(admin), owner.id)).toBe('Solo el Owner puede asignar o modificar los roles Owner y Administrator');
    expect(addMember(ctx(), '  ', ['designer'])).toBe('Escribe un nombre');
  });

  it('keeps at least one Owner', () => {
    const { owner, ctx } = setup();
    expect(removeMember(ctx(), owner.id)).toBe(LAST_OWNER);
    expect(setMemberRoles(ctx(), owner.id, ['admin'])).toBe(LAST_OWNER);
  });

  it('records a single permission only where it differs from the roles, and journals it', () => {
    const { doc, designer, ctx } = setup();
    expect(setPermission(ctx(), designer.id, 'export', true)).toBeNull();
    expect(setPermission(ctx(), designer.id, 'edit:graphics', false)).toBeNull();
    expect(setPermission(ctx(), designer.id, 'edit:ui', true)).toBeNull(); // already from the role
    expect([designer.grant, designer.deny]).toEqual([['export'], ['edit:graphics']]);
    const texts = (doc.journal!.entries as Array<{ text: string }>).map((e) => e.text);
    expect(texts).toContain('concedió «Exportar el juego» a «Dani»');
    expect(texts).toContain('quitó «Gráficos (sprites, animaciones)» a «Dani»');
  });

  it('makes one work group and invitations whose password is checked without being stored', async () => {
    const { doc, ctx } = setup();
    expect(await invite(ctx(), 'Eva', sha)).toBe('Primero crea el grupo de trabajo');
    expect(createGroup(ctx())).toBeNull();
    expect((doc.ws!.group as { id: string }).id).toMatch(/^VW-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$/);
    expect(createGroup(ctx())).toBe('Este proyecto ya tiene un grupo de trabajo');
    const result = await invite(ctx(), 'Eva', sha);
    if (typeof result === 'string') throw new Error(result);
    expect(result.password).toMatch(/^[A-HJ-NP-Z2-9]{5}-[A-HJ-NP-Z2-9]{5}$/);
    expect(result.member.roles).toEqual(['designer']);
    const inv = (doc.ws!.invites as Array<{ hash: string; salt: string }>)[0];
    expect(JSON.stringify(doc.ws)).not.toContain(result.password);
    expect(await passwordMatches(inv as never, ` ${result.password.toLowerCase()} `, sha)).toBe(true);
    expect(await passwordMatches(inv as never, 'AAAAA-BBBBB', sha)).toBe(false);
  });
});

describe('the members list of the Workspace panel', () => {
  it('shows what each acting member may change, the last Owner and where permissions come from', () => {
    const { doc, owner, admin, designer, ctx } = setup();
    setPermission(ctx(), designer.id, 'export', true);
    setPermission(ctx(), designer.id, 'edit:ui', false);
    const byName = (actor: Member) => Object.fromEntries(memberRows(doc, actor, new Set([designer.id])).map((r) => [r.name, r]));
    const asOwner = byName(owner);
    expect(asOwner.Propietario).toMatchObject({ me: true, lastOwner: true, editable: true, online: false });
    expect(asOwner.Dani).toMatchObject({ me: false, online: true, roles: ['designer'], assignable: ['owner', 'admin', 'programmer', 'designer', 'audio'] });
    const perms = Object.fromEntries(asOwner.Dani.perms.map((p) => [p.perm, [p.on, p.fromRoles]]));
    expect(perms).toMatchObject({ export: [true, false], 'edit:ui': [false, true], 'edit:graphics': [true, true], 'edit:logic': [false, false] });
    const asAdmin = byName(admin);
    expect(asAdmin.Propietario.editable).toBe(false);
    expect(asAdmin.Adi.editable).toBe(false);
    expect(asAdmin.Dani.assignable).toEqual(['programmer', 'designer', 'audio']);
    expect(Object.values(byName(designer)).every((r) => !r.editable && !r.assignable.length)).toBe(true);
    // A second owner lifts the last-owner lock.
    setMemberRoles(ctx(), admin.id, ['owner']);
    expect(byName(owner).Propietario.lastOwner).toBe(false);
  });
});

// The host's rules in isolation: which entity changes each role may make, the member a guest
// becomes, the session key and the id ranges.
import { describe, expect, it } from 'vitest';
import type { Member, Project } from '../../../src/engine/doc';
import { drawSessionKey, entityRule, idBase, memberForGuest, permissionsOf, setRoles } from '../../../src/engine/host';
import { demoProject } from '../../support/live_session';

const member = (roles: string[], extra: Partial<Member> = {}): Member => {
  const m = { id: 'u_x', name: 'X', role: '' } as Member;
  setRoles(m, roles);
  return Object.assign(m, extra);
};

describe('entity rules', () => {
  const doc = demoProject();
  const lid = doc.layouts[0].id;
  const wall = JSON.parse(JSON.stringify(doc.layouts[0].objects.find((o) => o.name === 'Wall'))) as Record<string, unknown>;
  delete wall.anims;
  wall.$a = 1;
  const ctx = (roles: string[]) => ({ doc, member: member(roles), now: 0 });
  const check = (roles: string[], key: string, v?: unknown) => entityRule(ctx(roles), key, v, permissionsOf(member(roles)));

  const table: Array<[string[], string, unknown, string | null]> = [
    [['designer'], `O:${lid}:51`, { ...wall, x: 1 }, 'Tu perfil solo puede cambiar el aspecto de los objetos, no su posición ni propiedades'],
    [['designer'], `O:${lid}:51`, { ...wall, hb: [] }, null],
    [['programmer'], `O:${lid}:51`, { ...wall, x: 1 }, null],
    [['audio'], `O:${lid}:51`, { ...wall, hb: [] }, 'Tu perfil no puede mover ni editar objetos'],
    [['designer'], `O:${lid}:51`, undefined, 'Tu perfil no puede borrar objetos'],
    [['designer'], `O:${lid}:50`, undefined, null], // a template
    [['designer'], `O:${lid}:999`, { ...wall, id: 999 }, 'Tu perfil no puede crear objetos'],
    [['designer'], `O:${lid}:999`, { ...wall, id: 999, ptpl: true }, null],
    [['designer'], `OR:${lid}`, { ids: [] }, null],
    [['audio'], `OR:${lid}`, { ids: [] }, 'Tu perfil no puede reordenar objetos'],
    [['designer'], 'K:globals', [], null],
    [['audio'], 'K:globals', [], 'Tu perfil no puede cambiar eso'],
    [['designer'], 'K:vars', [], 'Tu perfil no puede cambiar «vars»'],
    [['programmer'], 'K:fps', 30, null],
    [['designer'], 'K:fps', 30, 'Tu perfil no puede cambiar «fps»'],
    [['owner'], 'K:ws', {}, 'Cambio no permitido'],
    [['designer'], 'M:3', {}, null],
    [['audio'], 'M:3', {}, 'Tu perfil no puede editar la interfaz'],
    [['designer'], 'E:1:v1', {}, 'Tu perfil no puede editar la lógica'],
    [['designer'], 'L:1', {}, 'Tu perfil no puede editar escenas ni capas'],
    [['designer'], 'DC:1', {}, null],
    [['audio'], 'DC:1', {}, 'Tu perfil no puede editar los diálogos'],
    [['owner'], 'Z:1', {}, 'Cambio no permitido'],
  ];
  it.each(table)('%j %s', (roles, key, v, expected) => {
    expect(check(roles, key, v)).toBe(expected);
  });

  it('honours reservations of other members, not own ones', () => {
    const d = demoProject();
    d.claims = [{ by: 'u_other', name: 'Leo', t: 1_000, sh: 1, ev: 'v1' }, { by: 'u_other', name: 'Leo', t: 1_000, mn: 3 }];
    const prog = member(['programmer']);
    const perms = permissionsOf(prog);
    expect(entityRule({ doc: d, member: prog, now: 2_000 }, 'E:1:v1', {}, perms)).toBe('Ese evento lo está editando Leo: tu cambio no se aplicó');
    expect(entityRule({ doc: d, member: prog, now: 2_000 }, 'M:3', {}, perms)).toBe('Ese menú está reservado por Leo');
    // After 12 hours a reservation no longer holds.
    expect(entityRule({ doc: d, member: prog, now: 1_000 + 12 * 3600_000 }, 'E:1:v1', {}, perms)).toBeNull();
    expect(entityRule({ doc: d, member: { ...prog, id: 'u_other' }, now: 2_000 }, 'M:3', {}, perms)).toBeNull();
  });
});

describe('permissions', () => {
  it('adds grants, removes denials, and an owner keeps managing members', () => {
    expect([...permissionsOf(member(['designer'], { grant: ['export'], deny: ['edit:ui'] }))].sort()).toEqual(['edit:graphics', 'export']);
    const owner = permissionsOf(member(['owner'], { deny: ['members:manage', 'edit:logic'] }));
    expect(owner.has('members:manage')).toBe(true);
    expect(owner.has('edit:logic')).toBe(false);
    expect([...permissionsOf(member(['wizard']))]).toEqual([]);
  });
});

describe('the member a guest becomes', () => {
  const withAna = (): Project => {
    const doc = demoProject();
    doc.ws!.members.push({ id: 'u_ana', name: 'ana', role: 'audio', roles: ['audio'], grant: ['export'] } as Member);
    return doc;
  };
  const rnd = () => 7;

  it('reuses a member of the same name that is not connected, with the new role and no grants', () => {
    const doc = withAna();
    const { member: m, reused } = memberForGuest(doc, 'Ana', 'designer', new Set(), rnd);
    expect(reused).toBe(true);
    expect([m.id, m.roles, m.grant]).toEqual(['u_ana', ['designer'], []]);
  });

  it('makes "Ana (2)" while ana is connected, and never reuses an owner', () => {
    const doc = withAna();
    const { member: m } = memberForGuest(doc, 'Ana', 'designer', new Set(['u_ana']), rnd);
    expect(m.name).toBe('Ana (2)');
    expect(m.id).toMatch(/^u_[0-9a-z]{12}$/);
    const owner = doc.ws!.members.find((x) => x.role === 'owner')!;
    expect(memberForGuest(doc, owner.name, 'designer', new Set(), rnd).member.id).not.toBe(owner.id);
  });
});

describe('keys and id ranges', () => {
  it('draws again below 100,000 and keeps six digits', () => {
    const values = [1_000_050, 4_294_967_295];
    expect(drawSessionKey(() => values.shift()!)).toBe('967295');
    expect(drawSessionKey(() => 123_456)).toBe('123456');
  });

  it('hands each guest of a run its own million', () => {
    expect(idBase(2_345_678, 1)).toBe(4_000_000);
    expect(idBase(2_345_678, 2)).toBe(5_000_000);
  });
});

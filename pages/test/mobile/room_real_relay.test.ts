// Two phones in one room on a real voran-relay with its SQLite folder: entering by code, the
// download with its SHA-256, sprite edits reaching the other member in order, a role that turns
// view-only, and a deleted room that is forgotten.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { createHash } from 'node:crypto';
import { gunzipSync } from 'node:zlib';
import { normalise } from '../../src/engine/doc';
import { realClock, type SocketLike } from '../../src/common/workspace/socket';
import { RoomSession, type SavedRoom } from '../../src/mobile/session/room_session';
import { demoProject, PIXEL } from '../support/live_session';
import { relayBinary, relayBuilt, startRelay, type RealRelay } from '../support/real_relay';
import { until } from '../support/fake_relay';

function phone(relay: RealRelay) {
  let saved: SavedRoom | null = null;
  const notices: string[] = [];
  const r = new RoomSession({
    socket: (url) => new WebSocket(url) as unknown as SocketLike,
    clock: realClock,
    device: { dev: 'mobile', os: 'android', did: 'u_test' },
    loadSaved: () => saved,
    save: (v) => (saved = v),
    sha256Hex: async (b) => createHash('sha256').update(b).digest('hex'),
    gunzip: (b) => new Uint8Array(gunzipSync(b)),
    prepare: (json) => normalise(JSON.parse(json)),
    upkeep: () => undefined, opened: () => undefined, applied: () => undefined, saveLocal: async () => undefined,
    notice: (t) => notices.push(t), update: () => undefined, translate: (e) => String(e),
  });
  return { r, notices, saved: () => saved, url: relay.url };
}

const hero = (r: RoomSession) => r.doc!.layouts[0].objects.find((o) => o.name === 'Hero')!;

describe.skipIf(!relayBuilt)(`rooms on ${relayBinary}`, () => {
  let relay: RealRelay;
  let room: { room: string; code: string };
  beforeAll(async () => {
    relay = await startRelay();
    const file = path.join(relay.data, 'demo.vrn');
    writeFileSync(file, JSON.stringify(demoProject()));
    room = relay.rooms('create', '--name', 'Equipo', '--project', file) as { room: string; code: string };
  }, 60_000);
  afterAll(async () => {
    await relay?.stop();
  }, 30_000);

  it('lets two members follow each other\'s sprite edits, and a view-only role sends nothing', async () => {
    const ana = phone(relay);
    const bea = phone(relay);
    try {
      expect(ana.r.enterWithCode(room.code, 'Ana', relay.url)).toBe(relay.url);
      await until(() => ana.r.phase === 'open', 'Ana open');
      expect(ana.saved()).toMatchObject({ room: room.room, name: 'Ana', rname: 'Equipo' });
      expect(ana.r.role).toBe('designer');
      expect(hero(ana.r).anims![0].frames).toHaveLength(20);
      bea.r.enterWithCode(`${room.code.slice(0, 3)} ${room.code.slice(3)}`, 'Bea', relay.url);
      await until(() => bea.r.phase === 'open', 'Bea open');
      expect(bea.notices).toContain('Estás en la sala «Equipo» (solo ver y señalar)');

      hero(ana.r).anims![0].frames[2].d = PIXEL(202);
      ana.r.sendChanges();
      hero(ana.r).anims![0].frames[2].d = PIXEL(203);
      ana.r.sendChanges();
      await until(() => hero(bea.r).anims![0].frames[2].d === PIXEL(203), 'Bea sees the last edit');
      await until(() => ana.r.seq >= 2, 'acknowledged');
      expect(bea.r.seq).toBe(ana.r.seq);

      // The owner makes Ana an audio member: she is told, and her edits stay on the phone.
      const members = relay.rooms('members', room.room) as Array<{ id: string; name: string }>;
      relay.rooms('role', room.room, members.find((m) => m.name === 'Ana')!.id, 'audio');
      await until(() => ana.r.role === 'audio', 'role change');
      expect(ana.notices).toContain('Tu rol en la sala cambió: ahora eres Audio');
      const seq = bea.r.seq;
      hero(ana.r).anims![0].frames[5].d = PIXEL(505);
      ana.r.sendChanges();
      await new Promise((r) => setTimeout(r, 300));
      expect(hero(bea.r).anims![0].frames[5].d).toBe(PIXEL(5));
      expect(bea.r.seq).toBe(seq);
    } finally {
      ana.r.leave();
      bea.r.leave();
    }
  });

  it('comes back with the saved token, and forgets a room that was deleted', async () => {
    const file = path.join(relay.data, 'other.vrn');
    writeFileSync(file, JSON.stringify(demoProject()));
    const other = relay.rooms('create', '--name', 'Otra', '--project', file) as { room: string; code: string };
    const p = phone(relay);
    p.r.enterWithCode(other.code, 'Cata', relay.url);
    await until(() => p.r.phase === 'open', 'open');
    const member = p.r.memberId;
    p.r.leave();
    expect(p.r.enterSaved(relay.url)).toBe(relay.url);
    await until(() => p.r.phase === 'open', 'back in');
    expect(p.r.memberId).toBe(member);
    p.r.leave();
    relay.rooms('delete', other.room);
    p.r.enterSaved(relay.url);
    await until(() => p.r.phase === 'error', 'refused');
    expect(p.r.status).toBe('La sala ya no existe');
    expect(p.saved()).toBeNull();
    expect(p.r.enterSaved(relay.url)).toBe('No hay una sala guardada en este teléfono');
  });
});

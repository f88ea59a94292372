// The room's rules against a scripted server: waits and endings of recovery, refusals and their
// reloads, large operations in pieces and a damaged download.
import { describe, expect, it } from 'vitest';
import { createHash } from 'node:crypto';
import { gzipSync, gunzipSync } from 'node:zlib';
import { normalise } from '../../src/engine/doc';
import { toBase64Url } from '../../src/common/workspace/codec';
import { RoomSession, deviceOs, endsRoom, recoveryWait, ROOM_DAMAGED, ROOM_UNRECOVERABLE, type SavedRoom } from '../../src/mobile/session/room_session';
import { demoProject } from '../support/live_session';
import { FakeSocket, ManualClock, until } from '../support/fake_relay';

describe('room rules', () => {
  it('waits 1.5 s growing by 1.6 up to 15 s between recovery tries', () => {
    expect([0, 1, 2, 7].map((n) => Math.round(recoveryWait(n)))).toEqual([1_500, 2_400, 3_840, 15_000]);
  });

  it.each([
    ['La sala ya no existe', true],
    ['La sala está en pausa', true],
    ['El acceso guardado a la sala ya no es válido: entra de nuevo con el código', true],
    ['Escribe tu nombre', true],
    ['No se pudo conectar con el servidor. Revisa tu internet.', false],
    ['El servidor no respondió en 15 s. Revisa tu internet.', false],
  ])('a failed try with %j ends the room: %s', (reason, ends) => {
    expect(endsRoom(reason)).toBe(ends);
  });

  it.each([
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8)', 0, 'android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 5, 'ios'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 5, 'ipados'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 0, 'mac'],
    ['Mozilla/5.0 (X11; CrOS x86_64 14541.0.0)', 0, 'chromeos'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 0, 'windows'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 0, 'linux'],
    ['Nokia', 0, 'other'],
  ])('%s → %s', (ua, touch, os) => {
    expect(deviceOs(ua, touch)).toBe(os);
  });
});

/** A phone in a room whose server is the test. */
async function openRoom(opts: { damage?: boolean } = {}) {
  const clock = new ManualClock();
  const sockets: FakeSocket[] = [];
  const notices: string[] = [];
  let saved: SavedRoom | null = null;
  const r = new RoomSession({
    socket: () => {
      const s = new FakeSocket();
      sockets.push(s);
      queueMicrotask(() => {
        s.readyState = 1;
        s.onopen?.({});
      });
      return s;
    },
    clock, device: { dev: 'mobile', os: 'linux', did: 'u_d' },
    loadSaved: () => saved, save: (v) => (saved = v),
    sha256Hex: async (b) => createHash('sha256').update(b).digest('hex'),
    gunzip: (b) => new Uint8Array(gunzipSync(b)),
    prepare: (json) => normalise(JSON.parse(json)), upkeep: () => undefined, opened: () => undefined, applied: () => undefined,
    saveLocal: async () => undefined, notice: (t) => notices.push(t), update: () => undefined, translate: (e) => String(e),
    random: () => 0.5,
  });
  const server = () => sockets[sockets.length - 1];
  const sent = () => server().frames();
  r.enterWithCode('111 222', 'Ana', 'ws://127.0.0.1:1');
  await until(() => sent().length === 1);
  expect(sent()[0]).toMatchObject({ t: 'rm.join', code: '111222', name: 'Ana', dev: 'mobile', os: 'linux', did: 'u_d' });
  const state = { t: 'rm.state', room: { name: 'Equipo', state: 'active', project: { name: 'Demo' }, you: { id: 'm1', role: 'designer' }, members: [{ id: 'm1', name: 'Ana', role: 'designer', online: true, idx: 3 }] } };
  server().deliver({ t: 'rm.joined', room: 'r1', member: 'm1', token: 'tok', name: 'Equipo' });
  server().deliver(state);
  await until(() => sent().some((f) => f.t === 'rm.pget'));
  const deliverProject = async (damage = false) => {
    const bytes = gzipSync(Buffer.from(JSON.stringify(demoProject())));
    const sha = createHash('sha256').update(bytes).digest('hex');
    const lives = sent().filter((f) => f.t === 'rm.live').length;
    server().deliver({ t: 'rm.pmeta', n: 2, sha: damage ? sha.replace(/^./, (c) => (c === '0' ? '1' : '0')) : sha, enc: 'gzip', rev: 4 });
    const half = Math.ceil(bytes.length / 2);
    server().deliver({ t: 'rm.pchunk', i: 1, d: toBase64Url(bytes.subarray(half)) });
    server().deliver({ t: 'rm.pchunk', i: 0, d: toBase64Url(bytes.subarray(0, half)) });
    server().deliver({ t: 'rm.pdone' });
    if (damage) return;
    await until(() => sent().filter((f) => f.t === 'rm.live').length > lives);
    server().deliver({ t: 'rm.liveok', seq: 9, list: [] });
    await until(() => r.phase === 'open');
  };
  await deliverProject(opts.damage);
  return { r, clock, notices, server, sent, saved: () => saved, state, deliverProject };
}

describe('a room', () => {
  it('downloads the chunks in index order, checks them, and numbers from the live stream', async () => {
    const { r, saved } = await openRoom();
    expect(saved()).toEqual({ room: 'r1', member: 'm1', token: 'tok', name: 'Ana', rname: 'Equipo' });
    expect(r.doc!.next).toBe(300_000_000);
    expect(r.seq).toBe(9);
    expect(r.rev).toBe(4);
  });

  it('refuses a download whose SHA-256 does not match', async () => {
    const { r } = await openRoom({ damage: true });
    await until(() => r.phase === 'error');
    expect(r.status).toBe(ROOM_DAMAGED);
  });

  it('sends a 2,000,000-character operation as three pieces', async () => {
    const { r, sent } = await openRoom();
    const frame = r.doc!.layouts[0].objects.find((o) => o.name === 'Hero')!.anims![0].frames[0];
    frame.d = 'data:image/png;base64,' + 'A'.repeat(2_000_000);
    const before = sent().length;
    r.sendChanges();
    const out = sent().slice(before);
    expect(out.map((f) => f.t)).toEqual(['rm.opx', 'rm.opx', 'rm.opx']);
    expect(out.map((f) => [f.i, f.n])).toEqual([[0, 3], [1, 3], [2, 3]]);
    expect(JSON.parse(out.map((f) => f.d).join('')).k).toBe('anim');
  });

  it('reloads once for two refusals within 30 s, and never a fourth time', async () => {
    const { r, clock, server, sent, notices, deliverProject } = await openRoom();
    const reloads = () => sent().filter((f) => f.t === 'rm.pget').length;
    const refuse = async () => {
      server().deliver({ t: 'rm.rej', msg: 'Tu rol no puede' });
      await new Promise((res) => setTimeout(res, 1));
    };
    await refuse();
    await refuse();
    clock.advance(1_500);
    expect(reloads()).toBe(2); // the first download and one reload
    expect(notices.filter((n) => n === '🔒 Tu rol no puede')).toHaveLength(2);
    for (let i = 0; i < 3; i++) {
      await deliverProject();
      clock.advance(30_000);
      await refuse();
      clock.advance(1_500);
    }
    expect(reloads()).toBe(4);
    expect(r.phase).toBe('open');
  });

  it('ends with the room and warns before it closes', async () => {
    const { r, server, notices, state } = await openRoom();
    server().deliver({ t: 'rm.closing', st: 'closed' });
    server().deliver({ ...state, room: { ...state.room, state: 'closed' } });
    await until(() => r.phase === 'ended');
    expect(notices).toContain('La sala se va a cerrar');
    expect(r.endReason).toBe('La sala se cerró');
  });

  it('recovers a lost socket with the saved token and catches up from the last number', async () => {
    const { r, clock, server, notices, state } = await openRoom();
    const first = server();
    first.readyState = 3;
    first.onclose?.({});
    expect(r.overlaySince).not.toBeNull();
    clock.advance(1_500);
    await until(() => server() !== first && server().sent.length === 1);
    expect(server().frames()[0]).toMatchObject({ t: 'rm.enter', room: 'r1', member: 'm1', token: 'tok' });
    server().deliver(state);
    await until(() => server().frames().some((f) => f.t === 'rm.live'));
    expect(server().frames().find((f) => f.t === 'rm.live')).toEqual({ t: 'rm.live', since: 9 });
    server().deliver({ t: 'rm.ops', list: [{ s: 10, op: { t: 'op', k: 'reqs', all: [{ id: 'q1' }] } }] });
    server().deliver({ t: 'rm.liveok', seq: 10, list: [] });
    await until(() => r.overlaySince === null);
    expect(notices).toContain('Conexión con la sala recuperada');
    expect(r.seq).toBe(10);
    expect(r.doc!.requests).toEqual([{ id: 'q1' }]);
  });

  it('counts the tries of eight on the overlay with the time until the last one, and gives up after the eighth', async () => {
    const { r, clock, server } = await openRoom();
    const drop = () => {
      const s = server();
      s.readyState = 3;
      s.onclose?.({});
    };
    drop();
    // 1.5 s before the first try, then the seven longer waits: 68.7 s in all.
    expect(r.overlay.text()).toBe('Intento 1 de 8 · quedan 69 s');
    const bars: number[] = [];
    for (let n = 1; n <= 8; n++) {
      const before = server();
      clock.advance(recoveryWait(n - 1));
      await until(() => server() !== before && server().sent.length === 1, `try ${n}`);
      expect(server().frames()[0]).toMatchObject({ t: 'rm.enter', room: 'r1' });
      bars.push(r.overlay.fraction());
      drop();
      if (n < 8) expect(r.overlay.text()).toMatch(new RegExp(`^Intento ${n + 1} de 8 · quedan `));
    }
    expect(bars).toEqual([...bars].sort((a, b) => b - a));
    expect(r.phase).toBe('ended');
    expect(r.endReason).toBe(ROOM_UNRECOVERABLE);
    expect(r.overlay.shown).toBe(false);
  });
});

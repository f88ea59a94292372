// A host and Mobile guests wired through the in-memory relay, for the session tests.
import { createEmptyProject, normalise, type DocObject, type Project } from '../../src/engine/doc';
import { HostSession } from '../../src/engine/host';
import { GuestSession } from '../../src/mobile/session/guest_session';
import type { SocketFactory } from '../../src/common/workspace/socket';
import { FakeRelay, ManualClock } from './fake_relay';

export const PIXEL = (i: number) => `data:image/png;base64,iVBORw0KGgo${i}`;

/** A project with a 20-frame sprite "Hero" (a template), a placed "Wall" and `next` 2,345,678. */
export function demoProject(): Project {
  const doc = createEmptyProject('Demo');
  const layout = doc.layouts[0];
  const frames = Array.from({ length: 20 }, (_, i) => ({ id: 100 + i, d: PIXEL(i) }));
  layout.objects.push(
    { id: 50, name: 'Hero', type: 'sprite', layer: layout.active, x: 10, y: 10, w: 32, h: 32, color: '#fff', ptpl: true, anims: [{ id: 60, name: 'Idle', fps: 8, loop: true, frames }], cur: 60 } as DocObject,
    { id: 51, name: 'Wall', type: 'sprite', layer: layout.active, x: 100, y: 100, w: 64, h: 16, color: '#888', anims: [{ id: 61, name: 'Idle', fps: 8, loop: true, frames: [{ id: 200, d: PIXEL(99) }] }], cur: 61 } as DocObject,
  );
  doc.next = 2_345_678;
  return normalise(JSON.parse(JSON.stringify(doc)));
}

let random = 12345;
/** A predictable 32-bit source (tests override it where the value matters). */
export const random32 = () => {
  random = (Math.imul(random, 1103515245) + 12345) >>> 0;
  return random;
};

export interface Harness {
  relay: FakeRelay;
  clock: ManualClock;
  doc: Project;
  host: HostSession;
  notices: string[];
  applied: number;
  guest(name?: string): { session: GuestSession; notices: string[]; opened: Project[] };
}

export function harness(doc = demoProject(), rnd: () => number = random32): Harness {
  const relay = new FakeRelay();
  const clock = new ManualClock();
  const h: Harness = {
    relay, clock, doc, notices: [], applied: 0,
    host: null as unknown as HostSession,
    guest(name = 'Ana') {
      const notices: string[] = [];
      const opened: Project[] = [];
      const session = new GuestSession({
        socket: relay.connect as SocketFactory, clock, hires: () => clock.now(), ver: '0.0.1', build: 'b1',
        prepare: (json) => normalise(JSON.parse(json)), upkeep: () => undefined,
        opened: (d) => opened.push(d), applied: () => undefined, saveLocal: async () => undefined,
        notice: (t) => notices.push(t), update: () => undefined, visible: () => true,
        translate: (err, context) => `${context}: ${err instanceof Error ? err.message : String(err)}`,
      });
      session.name = name;
      return { session, notices, opened };
    },
  };
  h.host = new HostSession({
    socket: relay.connect as SocketFactory, clock, random32: rnd, doc: () => h.doc, savedMember: () => null,
    applied: () => void (h.applied += 1), changed: () => undefined, hostName: () => 'PC de Leo', pageProtocol: 'http:',
    ver: '0.0.1', build: 'b1', notice: (t) => h.notices.push(t), update: () => undefined,
  });
  return h;
}

// An in-memory relay for the session state machines: it pairs hosts and guests by key and
// forwards frames the way voran-relay does, delivering each frame asynchronously. A manual clock
// runs the state machines' timers.
import type { Clock, SocketLike } from '../../src/common/workspace/socket';

type Handler = ((ev: never) => void) | null;

export class FakeSocket implements SocketLike {
  readyState = 0;
  bufferedAmount = 0;
  onopen: SocketLike['onopen'] = null;
  onmessage: SocketLike['onmessage'] = null;
  onclose: SocketLike['onclose'] = null;
  onerror: SocketLike['onerror'] = null;
  readonly sent: string[] = [];
  /** Set by the relay: what happens to a frame this socket sends. */
  route: (text: string) => void = () => undefined;
  onClosed: () => void = () => undefined;

  send(text: string): void {
    if (this.readyState !== 1) throw new Error('closed');
    this.sent.push(text);
    this.route(text);
  }

  close(): void {
    if (this.readyState === 3) return;
    this.readyState = 3;
    this.onClosed();
    queueMicrotask(() => this.onclose?.({}));
  }

  deliver(frame: unknown): void {
    const text = typeof frame === 'string' ? frame : JSON.stringify(frame);
    queueMicrotask(() => this.readyState === 1 && this.onmessage?.({ data: text }));
  }

  /** Frames this socket sent, parsed. */
  frames(): Array<Record<string, unknown>> {
    return this.sent.map((t) => JSON.parse(t) as Record<string, unknown>);
  }
}

export class FakeRelay {
  readonly sockets: FakeSocket[] = [];
  private hosts = new Map<string, FakeSocket>();
  private guests = new Map<string, { socket: FakeSocket; host: FakeSocket }>();
  private n = 0;
  /** Set to false to make new sockets fail to connect. */
  reachable = true;

  connect = (_url: string): FakeSocket => {
    const s = new FakeSocket();
    this.sockets.push(s);
    queueMicrotask(() => {
      if (!this.reachable) {
        s.readyState = 3;
        s.onerror?.({});
        s.onclose?.({});
        return;
      }
      s.readyState = 1;
      s.onopen?.({});
    });
    s.route = (text) => this.onFirst(s, JSON.parse(text) as Record<string, unknown>);
    return s;
  };

  private onFirst(s: FakeSocket, f: Record<string, unknown>): void {
    if (f.t === 'host') {
      const key = String(f.key);
      if (this.hosts.has(key) && this.hosts.get(key) !== s) return s.deliver({ t: 'err', reason: 'La clave está en uso' });
      this.hosts.set(key, s);
      s.route = (text) => this.fromHost(s, JSON.parse(text) as Record<string, unknown>);
      s.onClosed = () => {
        for (const [k, h] of this.hosts) if (h === s) this.hosts.delete(k);
        for (const [id, g] of this.guests) if (g.host === s) {
          g.socket.deliver({ t: 'bye' });
          this.guests.delete(id);
        }
      };
      return s.deliver({ t: 'hosted', key });
    }
    if (f.t === 'join') {
      const host = this.hosts.get(String(f.key));
      if (!host) return s.deliver({ t: 'err', reason: 'No hay ninguna sesión con esa clave' });
      const id = `g${++this.n}`;
      this.guests.set(id, { socket: s, host });
      s.route = (text) => {
        const m = JSON.parse(text) as Record<string, unknown>;
        if (m.t === 'd') host.deliver({ t: 'd', from: id, d: m.d });
      };
      s.onClosed = () => {
        if (this.guests.delete(id)) host.deliver({ t: 'peer', id, ev: 'close' });
      };
      s.deliver({ t: 'joined' });
      host.deliver({ t: 'peer', id, ev: 'open' });
    }
  }

  private fromHost(s: FakeSocket, f: Record<string, unknown>): void {
    if (f.t === 'd') this.guests.get(String(f.to))?.socket.deliver({ t: 'd', d: f.d });
    else if (f.t === 'kick') {
      const g = this.guests.get(String(f.id));
      if (g) {
        this.guests.delete(String(f.id));
        g.socket.close();
      }
    } else if (f.t === 'rekey') {
      for (const [k, h] of this.hosts) if (h === s) this.hosts.delete(k);
      this.hosts.set(String(f.key), s);
    }
  }
}

/** Timers that run only when the test moves the clock. */
export class ManualClock implements Clock {
  t = 1_000_000;
  private timers = new Map<number, { at: number; fn: () => void; every?: number }>();
  private id = 0;
  now = () => this.t;
  setTimeout = (fn: () => void, ms: number) => {
    this.timers.set(++this.id, { at: this.t + ms, fn });
    return this.id;
  };
  clearTimeout = (id: unknown) => void this.timers.delete(id as number);
  setInterval = (fn: () => void, ms: number) => {
    this.timers.set(++this.id, { at: this.t + ms, fn, every: ms });
    return this.id;
  };
  clearInterval = (id: unknown) => void this.timers.delete(id as number);

  /** Moves time forward, running due timers in order. */
  advance(ms: number): void {
    const end = this.t + ms;
    for (;;) {
      let next: [number, { at: number; fn: () => void; every?: number }] | null = null;
      for (const e of this.timers) if (e[1].at <= end && (!next || e[1].at < next[1].at)) next = e;
      if (!next) break;
      const [id, timer] = next;
      this.t = timer.at;
      if (timer.every) timer.at += timer.every;
      else this.timers.delete(id);
      timer.fn();
    }
    this.t = end;
  }
}

/** Lets promises, microtasks and Web Crypto work settle until `done` holds. */
export async function until(done: () => boolean, what = 'condition'): Promise<void> {
  for (let i = 0; i < 2000; i++) {
    if (done()) return;
    await new Promise((r) => setTimeout(r, 5));
  }
  throw new Error(`timed out waiting for ${what}`);
}

export type { Handler };

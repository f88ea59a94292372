// A graph that makes no sound: the same nodes, connections and parameter schedules as the Web
// Audio graph, evaluated on a clock the caller gives (the game's frame clock), so the command
// line and the tests can play games and read what would be heard. Sources end when their sound
// would end; `pump` delivers those ends.
import type {
  AudioGraph, BufferLike, BufferSourceLike, GainLike, NodeLike, OscillatorLike, PannerLike, ParamLike, SourceLike,
} from './graph';

interface Ev {
  kind: 'set' | 'linear' | 'exp' | 'target';
  t: number;
  v: number;
  tc: number;
}

// One parameter with its schedule, evaluated at the graph's current time.
export class SilentParam implements ParamLike {
  private base: number;
  private events: Ev[] = [];

  constructor(private readonly now: () => number, value: number) {
    this.base = value;
  }

  get value(): number {
    return this.at(this.now());
  }

  set value(v: number) {
    this.events = [];
    this.base = v;
  }

  private add(e: Ev): this {
    let i = this.events.length;
    while (i > 0 && this.events[i - 1].t > e.t) i--;
    this.events.splice(i, 0, e);
    if (this.events.length > 32) this.compact();
    return this;
  }

  // Emitters update their parameters every frame: events that later events have made
  // irrelevant (everything before the last one that has already begun) fold into the base value.
  private compact(): void {
    const now = this.now();
    let i = 0;
    while (i + 1 < this.events.length && this.events[i + 1].t <= now) i++;
    if (i === 0) return;
    this.base = this.at(this.events[i].t);
    this.events.splice(0, i);
  }

  setValueAtTime(v: number, t: number) {
    return this.add({ kind: 'set', t, v, tc: 0 });
  }
  linearRampToValueAtTime(v: number, t: number) {
    return this.add({ kind: 'linear', t, v, tc: 0 });
  }
  exponentialRampToValueAtTime(v: number, t: number) {
    return this.add({ kind: 'exp', t, v, tc: 0 });
  }
  setTargetAtTime(v: number, t: number, tc: number) {
    return this.add({ kind: 'target', t, v, tc: Math.max(1e-6, tc) });
  }
  // Like Web Audio: events at or after `t` go, and the value falls back to what the earlier
  // events give (a ramp cut this way does not hold where it had got to).
  cancelScheduledValues(t: number) {
    this.events = this.events.filter((e) => e.t < t);
    return this;
  }

  // The value at time `now`, following the schedule's events in order: ramps run from the
  // previous event to theirs, a target approach runs from its time until the next event.
  at(now: number): number {
    let cur = this.base, curT = -Infinity;
    for (let i = 0; i < this.events.length; i++) {
      const e = this.events[i];
      if (e.kind === 'set' || e.kind === 'target') {
        if (e.t > now) return cur;
        if (e.kind === 'set') {
          cur = e.v;
          curT = e.t;
          continue;
        }
        const until = Math.min(now, this.events[i + 1]?.t ?? Infinity);
        cur = e.v + (cur - e.v) * Math.exp(-(until - e.t) / e.tc);
        curT = until;
        if (until === now) return cur;
        continue;
      }
      if (now >= e.t) {
        cur = e.v;
        curT = e.t;
        continue;
      }
      const from = Number.isFinite(curT) ? curT : now;
      const p = e.t > from ? (now - from) / (e.t - from) : 1;
      if (e.kind === 'linear' || cur <= 0 || e.v <= 0) return cur + (e.v - cur) * p;
      return cur * Math.pow(e.v / cur, p);
    }
    return cur;
  }
}

export class SilentNode implements NodeLike {
  readonly outputs: NodeLike[] = [];
  constructor(readonly kind: string) {}
  connect(to: NodeLike): NodeLike {
    this.outputs.push(to);
    return to;
  }
  disconnect(): void {
    this.outputs.length = 0;
  }
}

class SilentGain extends SilentNode implements GainLike {
  readonly gain: SilentParam;
  channelCount = 2;
  channelCountMode = 'max';
  constructor(now: () => number) {
    super('gain');
    this.gain = new SilentParam(now, 1);
  }
}

class SilentPanner extends SilentNode implements PannerLike {
  readonly pan: SilentParam;
  constructor(now: () => number) {
    super('panner');
    this.pan = new SilentParam(now, 0);
  }
}

abstract class SilentSource extends SilentNode implements SourceLike {
  onended: (() => void) | null = null;
  startAt = -1;
  stopAt = Infinity;
  ended = false;
  constructor(kind: string, protected readonly graph: SilentGraph) {
    super(kind);
  }
  start(when = 0): void {
    if (this.startAt >= 0) throw new Error('InvalidStateError: la fuente ya empezó');
    this.startAt = Math.max(when, this.graph.currentTime);
    this.graph.live.add(this);
  }
  stop(when = 0): void {
    if (this.startAt < 0) throw new Error('InvalidStateError: la fuente no ha empezado');
    this.stopAt = Math.min(this.stopAt, Math.max(when, this.graph.currentTime));
  }
  // When the sound runs out by itself.
  abstract naturalEnd(): number;
  endTime(): number {
    return Math.min(this.stopAt, this.naturalEnd());
  }
}

class SilentBufferSource extends SilentSource implements BufferSourceLike {
  buffer: BufferLike | null = null;
  loop = false;
  loopStart = 0;
  loopEnd = 0;
  readonly playbackRate: SilentParam;
  constructor(graph: SilentGraph) {
    super('buffer', graph);
    this.playbackRate = new SilentParam(() => graph.currentTime, 1);
  }
  naturalEnd(): number {
    if (this.loop || !this.buffer) return this.buffer ? Infinity : this.startAt;
    return this.startAt + this.buffer.duration / Math.max(0.1, this.playbackRate.value);
  }
}

class SilentOscillator extends SilentSource implements OscillatorLike {
  type = 'sine';
  readonly frequency: SilentParam;
  constructor(graph: SilentGraph) {
    super('oscillator', graph);
    this.frequency = new SilentParam(() => graph.currentTime, 440);
  }
  naturalEnd(): number {
    return Infinity;
  }
}

export class SilentGraph implements AudioGraph {
  readonly destination = new SilentNode('destination');
  readonly live = new Set<SilentSource>();
  readonly created: SilentNode[] = [];

  constructor(private readonly clock: () => number) {}

  get currentTime(): number {
    return this.clock();
  }

  private made<T extends SilentNode>(n: T): T {
    this.created.push(n);
    if (this.created.length > 4096) this.created.splice(0, 2048);
    return n;
  }

  createGain = (): GainLike => this.made(new SilentGain(() => this.currentTime));
  createStereoPanner = (): PannerLike => this.made(new SilentPanner(() => this.currentTime));
  createOscillator = (): OscillatorLike => this.made(new SilentOscillator(this));
  createBufferSource = (): BufferSourceLike => this.made(new SilentBufferSource(this));

  decode(dataUrl: string): BufferLike {
    return { duration: soundDuration(dataUrl) };
  }

  pump(): void {
    const now = this.currentTime;
    for (const s of [...this.live]) {
      if (s.ended || now < s.endTime()) continue;
      s.ended = true;
      this.live.delete(s);
      s.onended?.();
    }
  }
}

// ---- sound lengths without decoding ---------------------------------------------------------

const fail = (why: string): never => {
  throw new Error(`EncodingError: Unable to decode audio data (${why})`);
};

const base64 = (s: string): string => {
  const atob = (globalThis as { atob?: (s: string) => string }).atob;
  if (!atob) return fail('sin base64');
  try {
    return atob(s);
  } catch {
    return fail('base64 dañado');
  }
};

// How long the sound of a data URL lasts: exact for WAV (from its header), estimated at 128 kbit/s
// for compressed formats. Data that is not audio fails like the browser's decoder.
export function soundDuration(dataUrl: string): number {
  const m = /^data:([^;,]*)((?:;[^;,]*)*),/.exec(dataUrl);
  if (!m) return fail('no es un data URL');
  const mime = m[1].toLowerCase();
  const payload = dataUrl.slice(m[0].length).replace(/\s+/g, '');
  if (!payload) return fail('vacío');
  if (!m[2].includes(';base64')) return fail('sin base64');
  const head = base64(payload.slice(0, 8192 - (8192 % 4)));
  if (head.startsWith('RIFF')) return wavDuration(head);
  if (/wav/.test(mime)) return fail('cabecera WAV ausente');
  if (mime && !mime.startsWith('audio/') && mime !== 'application/octet-stream') return fail('no es audio');
  const bytes = Math.floor((payload.length * 3) / 4) - (payload.endsWith('==') ? 2 : payload.endsWith('=') ? 1 : 0);
  return (bytes * 8) / 128000;
}

const u32 = (s: string, i: number): number =>
  (s.charCodeAt(i) | (s.charCodeAt(i + 1) << 8) | (s.charCodeAt(i + 2) << 16) | (s.charCodeAt(i + 3) << 24)) >>> 0;

function wavDuration(b: string): number {
  if (b.slice(8, 12) !== 'WAVE') fail('no es WAVE');
  let byteRate = 0;
  for (let i = 12; i + 8 <= b.length;) {
    const id = b.slice(i, i + 4), size = u32(b, i + 4);
    if (id === 'fmt ') byteRate = u32(b, i + 16);
    if (id === 'data') return byteRate > 0 ? size / byteRate : fail('formato WAV sin velocidad');
    i += 8 + size + (size & 1);
  }
  return fail('WAV sin datos');
}

// The part of an audio graph the mixer wires: gains, stereo panners, buffer sources and
// oscillators, with the scheduling calls of their parameters. The page hands the mixer its Web
// Audio context through `useAudioGraph`; without one (the command line, the tests) every game gets
// a silent graph of its own that keeps the same values and ends sources on the game's frame clock.

export interface ParamLike {
  value: number;
  setValueAtTime(v: number, t: number): unknown;
  linearRampToValueAtTime(v: number, t: number): unknown;
  exponentialRampToValueAtTime(v: number, t: number): unknown;
  setTargetAtTime(v: number, t: number, timeConstant: number): unknown;
  cancelScheduledValues(t: number): unknown;
}

export interface NodeLike {
  connect(to: NodeLike): unknown;
  disconnect(): void;
}

export interface GainLike extends NodeLike {
  readonly gain: ParamLike;
  channelCount: number;
  channelCountMode: string;
}

export interface PannerLike extends NodeLike {
  readonly pan: ParamLike;
}

export interface BufferLike {
  readonly duration: number;
}

export interface SourceLike extends NodeLike {
  start(when?: number, offset?: number): void;
  stop(when?: number): void;
  onended: (() => void) | null;
}

export interface BufferSourceLike extends SourceLike {
  buffer: BufferLike | null;
  loop: boolean;
  loopStart: number;
  loopEnd: number;
  readonly playbackRate: ParamLike;
}

export interface OscillatorLike extends SourceLike {
  type: string;
  readonly frequency: ParamLike;
}

export interface AudioGraph {
  readonly currentTime: number;
  readonly destination: NodeLike;
  createGain(): GainLike;
  // Absent where the web engine has no stereo panner: voices and tracks then go unpanned.
  createStereoPanner?: () => PannerLike;
  createOscillator(): OscillatorLike;
  createBufferSource(): BufferSourceLike;
  // Decodes a sound's data URL; a promise when decoding takes time (the browser), a value when it
  // does not (the silent graph). Throws or rejects when the data is not audio it can read.
  decode(dataUrl: string): BufferLike | Promise<BufferLike>;
  // Asks a suspended context to run (browsers start it only after a user gesture).
  resume?(): void;
  // False while the browser keeps the context locked (no user gesture yet).
  running?(): boolean;
  // Graphs without an audio thread of their own deliver the ends of their sources here.
  pump?(): void;
  // Told of a game's master node, so the page can also capture what it plays (Stream Play).
  output?(node: NodeLike): void;
}

// The page's audio graph (the same value while its context lasts); null: every game plays on a
// silent graph of its own.
let pageGraph: (() => AudioGraph | null) | null = null;

export function useAudioGraph(source: (() => AudioGraph | null) | null): void {
  pageGraph = source;
}

export const pageAudioGraph = (): AudioGraph | null => (pageGraph ? pageGraph() : null);
export const hasPageAudio = (): boolean => pageGraph !== null;

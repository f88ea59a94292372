// The page's Web Audio context for the games' mixer: made on first use, resumed on the first user
// gesture (browsers keep a context made before one suspended), and decoding sound data URLs.
import { useAudioGraph, type AudioGraph, type BufferLike } from '../modules/audio';

type ContextClass = new () => AudioContext;

let context: AudioContext | null = null;
let graph: AudioGraph | null = null;
/** The master node of the game playing last, and the capture of what it plays (Stream Play). */
let master: AudioNode | null = null;
let tap: MediaStreamAudioDestinationNode | null = null;
let installed = false;

function contextClass(): ContextClass | null {
  const w = window as unknown as { AudioContext?: ContextClass; webkitAudioContext?: ContextClass };
  return w.AudioContext ?? w.webkitAudioContext ?? null;
}

// Bytes of a data URL (base64 or percent-encoded) without going through the network stack.
export function dataUrlBytes(url: string): ArrayBuffer {
  const comma = url.indexOf(',');
  if (!url.startsWith('data:') || comma < 0) throw new Error('EncodingError: no es un data URL');
  const head = url.slice(5, comma), body = url.slice(comma + 1);
  const text = /;base64$/i.test(head) ? atob(body.replace(/\s+/g, '')) : decodeURIComponent(body);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
  return bytes.buffer;
}

function adapt(ctx: AudioContext): AudioGraph {
  const stereo = typeof ctx.createStereoPanner === 'function';
  master = null;
  tap = null;
  // Real nodes are handed over as they are: the mixer's node shapes are a subset of theirs.
  const g = {
    get currentTime() {
      return ctx.currentTime;
    },
    destination: ctx.destination,
    output: (node: AudioNode) => {
      master = node;
      if (tap) node.connect(tap);
    },
    createGain: () => ctx.createGain(),
    ...(stereo ? { createStereoPanner: () => ctx.createStereoPanner() } : {}),
    createOscillator: () => ctx.createOscillator(),
    createBufferSource: () => ctx.createBufferSource(),
    decode: (url: string): Promise<BufferLike> => {
      try {
        return ctx.decodeAudioData(dataUrlBytes(url));
      } catch (e) {
        return Promise.reject(e);
      }
    },
    resume: () => {
      if (ctx.state === 'suspended') ctx.resume().catch(() => undefined);
    },
    running: () => ctx.state === 'running',
  };
  return g as unknown as AudioGraph;
}

// The current context's graph; a closed context is replaced (the mixer then rebuilds its nodes).
function currentGraph(): AudioGraph | null {
  if (context && context.state !== 'closed' && graph) return graph;
  const C = contextClass();
  if (!C) return null;
  try {
    context = new C();
  } catch {
    return null;
  }
  graph = adapt(context);
  return graph;
}

/**
 * The games' sound as a media stream (Stream Play sends it with the picture); null where the
 * page has no Web Audio or the browser cannot make such a stream.
 */
export function gameAudioStream(): MediaStream | null {
  if (!currentGraph() || !context) return null;
  if (!tap) {
    if (typeof context.createMediaStreamDestination !== 'function') return null;
    tap = context.createMediaStreamDestination();
    master?.connect(tap);
  }
  return tap.stream;
}

const GESTURES = ['pointerdown', 'keydown', 'touchend', 'mousedown'] as const;

// Installs the page's audio for games, once. A context made before any gesture starts suspended;
// the next gesture resumes it (no context is made just for a gesture: the editor may never play).
export function installWebAudio(): void {
  if (installed) return;
  installed = true;
  useAudioGraph(currentGraph);
  const unlock = () => {
    if (context && context.state === 'suspended') context.resume().catch(() => undefined);
  };
  for (const t of GESTURES) window.addEventListener(t, unlock, { capture: true, passive: true });
}

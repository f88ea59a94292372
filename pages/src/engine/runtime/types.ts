// Shapes shared by the event runtime: running instances, compiled events, the run state and
// the world. Plain data, no DOM.

import type { VynCallFrame, VynContext, VynInstance } from '../vyn/context';

export type Value = number | string;
// Any JSON node of the project document; the runtime reads it defensively.
export type Json = any; // eslint-disable-line @typescript-eslint/no-explicit-any

// One placed object while a layout runs: the document's fields plus run-time bookkeeping
// (`bt` tick of creation, −1 for objects present at start; caches named with a leading `_`).
export type Inst = VynInstance & {
  bt: number;
  vars: Record<string, unknown>;
  [field: string]: Json;
};

// The selected object lists: type key -> picked instances. Lists are never mutated in place,
// so copying the map is enough to isolate siblings.
export type Sol = Map<string, Inst[]>;

export interface CItem {
  def: string; // 'v0.' + id
  id: string;
  target: string | null;
  p: Record<string, Json>;
  neg: boolean;
  or: CItem[] | null;
  label: string;
  // Per compiled condition and run: timers, "once" sets …
  st: Record<string, Json>;
  // Field readers by parameter key (the language's field rule compiled for the stored text),
  // made on first use, and the evaluation context used last: contexts are never changed once
  // made, so an equal one is reused.
  fx?: Map<string, ItemReader>;
  cx?: VynContext;
}

export interface CEvent {
  id: string;
  grp: boolean;
  gid: number | null;
  fn: boolean;
  fid: number | null;
  fname: string;
  params: Json[];
  ret: string;
  act: boolean;
  forEach: string | null;
  forEachD: number | null;
  else: boolean;
  enabled: boolean;
  conds: CItem[];
  acts: CItem[];
  subs: CEvent[];
  pauseAware: boolean;
}

export interface TypeEntry {
  key: string;
  name: string;
  ivars: Json[]; // instance-variable definitions of the representative
  family: boolean;
  famId?: number;
  param?: boolean; // an object/family parameter of a user function
}

export interface UserFunction {
  ev: CEvent;
  name: string;
}

// A running user function: the evaluator reads `name` and `params`.
export interface CallFrame extends VynCallFrame {
  fn: UserFunction;
  ret: Value;
  returned: boolean;
}

export interface Wait {
  time: number;
  run: () => void;
}

export interface HudMessage {
  text: string;
  at: number; // ms (frame clock)
}

export interface InputState {
  held: Set<string>;
  pressed: Set<string>;
  released: Set<string>;
  any: boolean;
  typed: { ch: string; t: number }[];
  typedNow: boolean;
  typedMatched: boolean;
  mHeld: Set<number>;
  mPressed: Set<number>;
  mReleased: Set<number>;
  wheel: number;
  dbl: boolean;
  clicked: { l: Inst[]; r: Inst[]; d: Inst[] };
  px: number; // pointer on the 1920 × 1080 view, -1 when unknown
  py: number;
  lx: number; // pointer in layout coordinates
  ly: number;
  overUi: boolean;
}

export interface TraceEntry {
  id: string;
  ok: boolean;
  why: string;
  error: boolean;
  // Per condition evaluated: instances picked for its target afterwards (1 / 0 without one).
  counts: number[];
}

export interface LayerState {
  id: number;
  name: string;
  vis: boolean;
  enabled: boolean;
  op: number; // 0..1
  hiddenAtStart: boolean; // disabled only because it started invisible
  fade?: LayerFade | null; // opacity moving towards a target over some seconds
  px: number;
  py: number;
}

export interface LayerFade {
  from: number;
  to: number;
  t: number; // seconds elapsed
  dur: number; // seconds
}

export interface ItemReader {
  raw: Json; // the field text the reader was made for
  read: (ctx: VynContext) => Json;
}

// State machines of sprites: the stored machine read defensively, the run-time state of one
// instance, changes of state with their log, timed successions and the blocking flags. Pure.

export interface MachineState {
  id: number;
  name: string;
  anim: number; // 0 = keep the current animation
  dur: number; // seconds, 0 = no time limit
  next: number; // 0 = the initial state
  mv: number;
  jp: number;
  at: number;
}

export interface Machine {
  init: number;
  states: MachineState[];
}

export interface LogEntry {
  seq: number;
  kind: 'enter' | 'exit';
  state: number;
  tick: number;
}

export interface MachineRun {
  cur: number;
  t: number;
  dur: number;
  seq: number;
  log: LogEntry[];
}

export const LOG_KEEP = 40;

const num = (v: unknown, d: number): number => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : d;
};

// The object's `sm` field, or null when it has no usable machine (no states).
export function readMachine(raw: unknown): Machine | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as { init?: unknown; states?: unknown };
  if (!Array.isArray(r.states)) return null;
  const states: MachineState[] = [];
  for (const s of r.states) {
    if (!s || typeof s !== 'object') continue;
    const o = s as Record<string, unknown>;
    const id = num(o.id, NaN);
    if (!Number.isFinite(id)) continue;
    states.push({
      id, name: String(o.name ?? ''), anim: num(o.anim, 0), dur: Math.max(0, num(o.dur, 0)), next: num(o.next, 0),
      mv: num(o.mv, 1) === 0 ? 0 : 1, jp: num(o.jp, 1) === 0 ? 0 : 1, at: num(o.at, 1) === 0 ? 0 : 1,
    });
  }
  return states.length ? { init: num(r.init, 0), states } : null;
}

export const stateById = (mc: Machine, id: number): MachineState | undefined => mc.states.find((s) => s.id === id);

export const initialState = (mc: Machine): MachineState => stateById(mc, mc.init) ?? mc.states[0];

// A state named by a parameter: its id (number or numeric text) or its name.
export function findState(mc: Machine, ref: unknown): MachineState | undefined {
  if (ref === undefined || ref === null || ref === '') return undefined;
  const n = Number(ref);
  if (Number.isFinite(n)) {
    const s = stateById(mc, n);
    if (s) return s;
  }
  const name = String(ref).trim();
  return mc.states.find((s) => s.name === name) ?? mc.states.find((s) => s.name.toLowerCase() === name.toLowerCase());
}

// The animation side of a change: `owns` says whether the object has that animation, `set`
// makes it current and restarts it.
export interface AnimPort {
  current(): number | undefined;
  owns(id: number): boolean;
  set(id: number): void;
}

function log(run: MachineRun, kind: 'enter' | 'exit', state: number, tick: number): void {
  run.log.push({ seq: ++run.seq, kind, state, tick });
  if (run.log.length > LOG_KEEP) run.log.splice(0, run.log.length - LOG_KEEP);
}

// Changing state: unknown ids do nothing; the current state only when forced.
export function changeState(run: MachineRun, mc: Machine, id: number, dur: number, forced: boolean, tick: number, anim: AnimPort | null): boolean {
  const s = stateById(mc, id);
  if (!s) return false;
  if (run.cur === id && !forced) return false;
  if (stateById(mc, run.cur)) log(run, 'exit', run.cur, tick);
  run.cur = id;
  run.t = 0;
  run.dur = dur > 0 ? dur : s.dur;
  log(run, 'enter', id, tick);
  if (anim && s.anim && anim.owns(s.anim) && (forced || anim.current() !== s.anim)) anim.set(s.anim);
  return true;
}

// First use: the instance enters the initial state as a forced change.
export function startMachine(mc: Machine, tick: number, anim: AnimPort | null): MachineRun {
  const run: MachineRun = { cur: NaN, t: 0, dur: 0, seq: 0, log: [] };
  changeState(run, mc, initialState(mc).id, 0, true, tick, anim);
  return run;
}

// Time passes; a stay with a duration ends in the state's `next` (the initial state when it does
// not exist).
export function advance(run: MachineRun, mc: Machine, dt: number, tick: number, anim: AnimPort | null): void {
  run.t += dt;
  // Sums of frame steps fall a hair short of the duration they add up to (15 × 1/60 < 0.25).
  if (!(run.dur > 0) || run.t < run.dur - 1e-9) return;
  const s = stateById(mc, run.cur);
  const next = (s && stateById(mc, s.next)) ?? initialState(mc);
  changeState(run, mc, next.id, 0, true, tick, anim);
}

export type Ability = 'mv' | 'jp' | 'at';

export function allows(run: MachineRun | null, mc: Machine | null, what: Ability): boolean {
  if (!run || !mc) return true;
  const s = stateById(mc, run.cur);
  return !s || s[what] !== 0;
}

// Entries of a kind and state logged after `seen`, in the current or the previous tick.
export function loggedSince(run: MachineRun, kind: 'enter' | 'exit', state: number, seen: number, tick: number): boolean {
  for (const e of run.log) {
    if (e.seq > seen && e.kind === kind && e.state === state && e.tick >= tick - 1) return true;
  }
  return false;
}

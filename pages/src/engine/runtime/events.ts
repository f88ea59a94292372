// Running compiled events: SOL copies, else chains, groups, loops, OR alternatives, negation,
// waits as continuations on the game clock, and user functions with their call frames.
import type { VynContext, VynValue } from '../vyn';
import { fieldValue } from './expr';
import { convertTyped } from './state';
import type { CallFrame, CEvent, CItem, Inst, Json, Sol, TraceEntry, UserFunction, Value, World } from './types';

export const MAX_CALL_DEPTH = 64;

export class EventFailure extends Error {}

// ---- conditions ------------------------------------------------------------------------------

function runOne(w: World, c: CItem, sol: Sol): boolean {
  const run = c.run;
  if (!run) throw new Error(`condición sin implementación: ${c.def}`);
  if (!c.neg) return !!run(w, c, sol);
  if (!c.target) return !run(w, c, sol);
  // Negated with a target: keep the instances picked before that the condition did not pick.
  const before = w.picked(sol, c.target);
  const copy = new Map(sol);
  const ok = !!run(w, c, copy);
  const taken = ok ? new Set(w.picked(copy, c.target)) : new Set<Inst>();
  const remain = before.filter((i) => !taken.has(i));
  sol.set(c.target, remain);
  return remain.length > 0;
}

// Every alternative runs (timers inside them stay in step), each on its own SOL copy; the
// picked lists of the successful ones are merged in order without repeats.
function runAlternatives(w: World, c: CItem, sol: Sol): boolean {
  const alts = [c, ...(c.or ?? [])];
  const wins: Sol[] = [];
  for (const a of alts) {
    const copy = new Map(sol);
    if (runOne(w, a, copy)) wins.push(copy);
  }
  if (!wins.length) return false;
  const changed = new Set<string>();
  for (const s of wins) {
    for (const [k, v] of s) if (sol.get(k) !== v) changed.add(k);
    // An alternative that reset a type to all its instances removed the entry.
    for (const k of sol.keys()) if (!s.has(k)) changed.add(k);
  }
  for (const key of changed) {
    const seen = new Set<Inst>();
    const union: Inst[] = [];
    for (const s of wins) {
      const list = s.get(key) !== sol.get(key) ? w.picked(s, key) : w.picked(sol, key);
      for (const i of list) if (!seen.has(i)) {
        seen.add(i);
        union.push(i);
      }
    }
    sol.set(key, union);
  }
  return true;
}

export function evalCondition(w: World, c: CItem, sol: Sol): boolean {
  return c.or ? runAlternatives(w, c, sol) : runOne(w, c, sol);
}

function failReason(c: CItem): string {
  let why = 'falló: ' + (c.neg ? 'NO ' : '') + c.label;
  if (c.or?.length) why += ' (ni ' + c.or.map((a) => a.label).join(', ni ') + ')';
  return why;
}

// ---- event lists -----------------------------------------------------------------------------

export function runList(w: World, list: CEvent[], sol: Sol, pausedOnly = false): void {
  let lastFailed = false; // did the last non-else event run and fail?
  for (const ev of list) {
    if (w.frame?.returned) return;
    if (!ev.enabled || ev.fn || (pausedOnly && !ev.pauseAware)) {
      // Skipped events did not run, so an `else` right after one has nothing to follow.
      if (!ev.else) lastFailed = false;
      continue;
    }
    if (ev.grp) {
      if (w.groups.get(ev.gid!) !== false) runList(w, ev.subs, new Map(sol), pausedOnly);
      lastFailed = false;
      continue;
    }
    if (ev.else) {
      if (lastFailed) runEvent(w, ev, new Map(sol));
      continue;
    }
    lastFailed = !runEvent(w, ev, new Map(sol));
  }
}

function message(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

// Runs one event on its own SOL; true when its conditions held (the body ran).
export function runEvent(w: World, ev: CEvent, sol: Sol): boolean {
  const entry: TraceEntry = { id: ev.id, ok: false, why: '', error: false, counts: [] };
  w.trace.push(entry);
  try {
    for (const c of ev.conds) {
      const ok = evalCondition(w, c, sol);
      entry.counts.push(c.target ? (ok ? w.picked(sol, c.target).length : 0) : ok ? 1 : 0);
      if (!ok) {
        entry.why = failReason(c);
        return false;
      }
    }
    runLoops(w, ev, sol);
    entry.ok = true;
    return true;
  } catch (e) {
    entry.why = 'error: ' + message(e);
    entry.error = true;
    return false;
  }
}

function dataById(w: World, id: number | null): Json | null {
  const doc = (w.rs.game.project.data ?? []).find((d: Json) => d && d.id === id);
  return doc ? w.rs.data.get(doc.name) ?? null : null;
}

function runLoops(w: World, ev: CEvent, sol: Sol): void {
  if (ev.forEach) {
    const key = ev.forEach;
    const snapshot = w.picked(sol, key).slice();
    const outer = w.loopIndex;
    try {
      snapshot.forEach((inst, i) => {
        const s = new Map(sol);
        s.set(key, [inst]);
        w.loopIndex = i;
        runBody(w, ev, s, 0);
      });
    } finally {
      w.loopIndex = outer;
    }
    return;
  }
  if (ev.forEachD != null) {
    const d = dataById(w, ev.forEachD);
    if (!d) return;
    const outer = w.loopIndex;
    try {
      if (d.kind === 'array') {
        const n = d.d.length;
        for (let i = 0; i < n; i++) {
          d.cur = i;
          w.loopIndex = i;
          runBody(w, ev, new Map(sol), 0);
        }
      } else {
        let i = 0;
        for (const k of [...d.map.keys()]) {
          d.cur = k;
          w.loopIndex = i++;
          runBody(w, ev, new Map(sol), 0);
        }
      }
    } finally {
      d.cur = d.kind === 'array' ? -1 : null;
      w.loopIndex = outer;
    }
    return;
  }
  runBody(w, ev, sol, 0);
}

function waitSeconds(w: World, a: CItem, sol: Sol): number {
  if (a.id === 'waitR') {
    const lo = Number(fieldValue(a.p.min ?? 0, { W: w, sol, self: null })) || 0;
    const hi = Number(fieldValue(a.p.max ?? 1, { W: w, sol, self: null })) || 0;
    return lo + w.random() * (hi - lo);
  }
  return Number(fieldValue(a.p.sec ?? 1, { W: w, sol, self: null })) || 0;
}

// Actions in order, then sub-events; a wait ends the body and schedules its remainder.
export function runBody(w: World, ev: CEvent, sol: Sol, from: number): void {
  for (let i = from; i < ev.acts.length; i++) {
    const a = ev.acts[i];
    if (a.id === 'wait' || a.id === 'waitR') {
      schedule(w, ev, sol, i + 1, Math.max(0, waitSeconds(w, a, sol)));
      return;
    }
    if (!a.run) throw new Error(`acción sin implementación: ${a.def}`);
    a.run(w, a, sol);
    if (w.frame?.returned) return;
  }
  runList(w, ev.subs, sol);
}

function schedule(w: World, ev: CEvent, sol: Sol, from: number, secs: number): void {
  const rs = w.rs;
  const frame = w.frame;
  const depth = w.depth;
  const loop = w.loopIndex;
  rs.waits.push({
    time: rs.clock.time + secs,
    seq: rs.waitSeq++,
    run: () => {
      const saved = [w.frame, w.depth, w.loopIndex] as const;
      w.frame = frame;
      w.depth = depth;
      w.loopIndex = loop;
      try {
        runBody(w, ev, sol, from);
      } finally {
        [w.frame, w.depth, w.loopIndex] = saved;
      }
    },
  });
}

// Due waits leave the queue in insertion order; errors are reported as "wait: …".
export function runDueWaits(w: World, report: (m: string) => void): void {
  const rs = w.rs;
  const now = rs.clock.time + 1e-9;
  if (!rs.waits.some((x) => x.time <= now)) return;
  const due = rs.waits.filter((x) => x.time <= now);
  rs.waits = rs.waits.filter((x) => x.time > now);
  for (const wt of due) {
    try {
      wt.run();
    } catch (e) {
      report('wait: ' + message(e));
    }
  }
}

// ---- user functions --------------------------------------------------------------------------

export interface CallArgs {
  // Raw argument per parameter position (field text from the action, or an evaluated value).
  values: (Json | undefined)[];
  evaluated: boolean;
  callerSol: Sol | null;
  ctx: VynContext;
}

export function callUserFunction(w: World, fn: UserFunction, args: CallArgs): Value {
  if (w.depth >= MAX_CALL_DEPTH) throw new Error(`Recursión demasiado profunda en «${fn.name}» (más de 64 llamadas anidadas)`);
  const sol: Sol = new Map(args.callerSol ?? []);
  const frame: CallFrame = { name: fn.name, params: [], fn, ret: fn.ev.ret === 'text' ? '' : 0, returned: false };
  fn.ev.params.forEach((p: Json, i: number) => {
    if (!p) return;
    const raw = args.values[i];
    if (p.type === 'obj' || p.type === 'fam') {
      const key = 't' + p.id;
      const chosen = !args.evaluated && raw != null && raw !== '' && raw !== 0 ? 't' + raw : null;
      const list = chosen ? w.picked(args.callerSol, chosen) : p.v != null && p.v !== '' ? w.liveInstances('t' + p.v) : [];
      sol.set(key, list);
      frame.params.push({ name: String(p.name), kind: 'obj', key });
      return;
    }
    let v: Json = raw;
    if (!args.evaluated && raw != null && String(raw).trim() !== '') v = fieldValue(raw, args.ctx);
    if (v == null || (typeof v === 'string' && v.trim() === '' && !args.evaluated)) v = p.v ?? '';
    const value = p.type === 'text' ? String(v) : (convertTyped('number', v) as number);
    frame.params.push({ name: String(p.name), kind: 'value', value });
  });
  const saved = w.frame;
  w.frame = frame;
  w.depth++;
  try {
    runList(w, fn.ev.subs, sol);
  } finally {
    w.depth--;
    w.frame = saved;
  }
  return frame.ret;
}

// Calls from expressions (`MiFuncion(1, 2)`): arguments are already evaluated.
export function wireExpressionCalls(w: World): void {
  w.callUser = (fn: UserFunction, args: VynValue[], ctx: VynContext) =>
    callUserFunction(w, fn, { values: args, evaluated: true, callerSol: ctx.sol as Sol | null, ctx });
}

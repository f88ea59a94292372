// The run-time record of each extra behaviour copy: its parameters as last read, its own state and
// the one-tick events it raised. Records live in a layout slot keyed by the behaviour copy, so a
// copy made for a new instance starts afresh and nothing is ever saved with the project.
import { slot, slotOf, type Inst, type Json, type RunState } from '../../runtime';
import { badParam } from '../movement';
import { readParams, type BehaviourType, type Params } from '../params';

export interface Rec<S> {
  inst: Inst;
  b: Json; // the behaviour copy
  p: Params;
  pSrc: unknown; // the parameter object and version (`_pv`) `p` was read from
  pv: unknown;
  st: S;
  ev: Map<string, [number, number]>; // event name -> the last two ticks it was raised in
}

export interface StepContext {
  rs: RunState;
  tick: number;
}

export interface ExtraKind<S> {
  type: BehaviourType;
  // The state of a copy, made the first time it is stepped or read.
  state(inst: Inst, p: Params, rs: RunState): S;
  step?(ctx: StepContext, rec: Rec<S>, dt: number): void;
}

const RECS = slot(() => new WeakMap<object, Rec<unknown>>());

function refresh<S>(rs: RunState, type: BehaviourType, rec: Rec<S>): void {
  const src = rec.b.p;
  if (rec.pSrc === src && rec.pv === rec.b._pv) return;
  readParams(type, src, rec.p, badParam(rs));
  rec.pSrc = src;
  rec.pv = rec.b._pv;
}

export const recordsOf = (rs: RunState): WeakMap<object, Rec<unknown>> => slotOf(rs, RECS);

// `recs` may be passed by a caller that looks up many records in a row.
export function recFor<S>(rs: RunState, kind: ExtraKind<S>, inst: Inst, b: Json, recs = recordsOf(rs)): Rec<S> {
  let rec = recs.get(b) as Rec<S> | undefined;
  if (!rec) {
    const p = readParams(kind.type, b.p, {}, badParam(rs));
    rec = { inst, b, p, pSrc: b.p, pv: b._pv, st: kind.state(inst, p, rs), ev: new Map() };
    recs.set(b, rec as Rec<unknown>);
    return rec;
  }
  refresh(rs, kind.type, rec);
  return rec;
}

// The record of the instance's first copy of this behaviour; with `enabled`, only when that copy
// is switched on.
export function recOf<S>(rs: RunState, kind: ExtraKind<S>, inst: Inst, enabled = false): Rec<S> | null {
  if (!Array.isArray(inst.bhv)) return null;
  const key = kind.type.key;
  const b = inst.bhv.find((x: Json) => x && x.t === key);
  if (!b || (enabled && b.on === false)) return null;
  return recFor(rs, kind, inst, b);
}

// One-tick events: raised during tick N (by the step or by an action), seen by the events of
// tick N + 1 only, the way input flags are. The tick before the last is kept too, so raising an
// event again early in tick N + 1 does not hide it from the events after.
export function raise(rs: RunState, rec: Rec<unknown>, name: string): void {
  const t = rs.clock.tick;
  const e = rec.ev.get(name);
  if (!e) rec.ev.set(name, [t, -2]);
  else if (e[0] !== t) {
    e[1] = e[0];
    e[0] = t;
  }
}

export function fired(rs: RunState, rec: Rec<unknown>, name: string): boolean {
  const e = rec.ev.get(name);
  const want = rs.clock.tick - 1;
  return !!e && (e[0] === want || e[1] === want);
}

// Changes a parameter of the copy (actions); the step reads it again on its next run.
export function setParam(rec: Rec<unknown>, key: string, value: number): void {
  const current = rec.pSrc === rec.b.p && rec.pv === rec.b._pv;
  (rec.b.p ??= {})[key] = value;
  rec.b._pv = (Number(rec.b._pv) || 0) + 1;
  rec.p[key] = value;
  // Nothing else changed: the record stays current without reading every parameter again.
  if (current) {
    rec.pSrc = rec.b.p;
    rec.pv = rec.b._pv;
  }
}

// The velocity behaviour values (`VectorX`, `VectorY`, `Speed`) and `VelX`/`VelY` read.
export function showVelocity(rec: Rec<unknown>, vx: number, vy: number): void {
  rec.b._vx = vx;
  rec.b._vy = vy;
}

// The step hands each kind back the records it made, so a list of kinds of different states is
// safe to keep as kinds of unknown state.
export const anyKind = <S>(k: ExtraKind<S>): ExtraKind<unknown> => k as unknown as ExtraKind<unknown>;

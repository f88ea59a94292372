// Tweens of the running layout: which instances have some, and which finished on the last step.
import { slot, slotOf, type Inst, type RunState } from '../../runtime';
import { advance, matches, type Tween } from './logic';

interface TweenState {
  running: Map<Inst, Tween[]>;
  // Names of the tweens each instance finished on the step of `tick`.
  finished: Map<Inst, string[]>;
  tick: number;
}

const tweens = slot<TweenState>(() => ({ running: new Map(), finished: new Map(), tick: -1 }));

export const tweenState = (rs: RunState): TweenState => slotOf(rs, tweens);

export function addTween(rs: RunState, inst: Inst, tw: Tween): void {
  const st = tweenState(rs);
  const list = (st.running.get(inst) ?? []).filter((t) => t.key !== tw.key);
  list.push(tw);
  st.running.set(inst, list);
}

export function tweensOf(rs: RunState, inst: Inst, name: string): Tween[] {
  return (tweenState(rs).running.get(inst) ?? []).filter((t) => matches(t, name));
}

export function stopTweens(rs: RunState, inst: Inst, name: string): void {
  const st = tweenState(rs);
  const left = (st.running.get(inst) ?? []).filter((t) => !matches(t, name));
  if (left.length) st.running.set(inst, left);
  else st.running.delete(inst);
}

// True when the instance finished a tween of that name (any, when empty) on the last step.
export function finishedLast(rs: RunState, inst: Inst, name: string): boolean {
  const st = tweenState(rs);
  if (st.tick !== rs.clock.tick - 1) return false;
  const names = st.finished.get(inst);
  return !!names && names.some((n) => !name || n.toLowerCase() === name.toLowerCase());
}

// Runs after the events while the game is not paused. Instances in hit-stop hold their tweens.
export function tweensStep(rs: RunState, dt: number): void {
  const st = tweenState(rs);
  if (st.tick !== rs.clock.tick) {
    st.finished = new Map();
    st.tick = rs.clock.tick;
  }
  if (!st.running.size) return;
  for (const [inst, list] of st.running) {
    if (inst.dead || inst.gone) {
      st.running.delete(inst);
      continue;
    }
    if (inst._hs > 0) continue;
    let ended: string[] | null = null;
    for (const tw of list) if (advance(inst, tw, dt)) (ended ??= []).push(tw.name);
    if (!ended) continue;
    st.finished.set(inst, ended);
    const left = list.filter((t) => !t.done);
    if (left.length) st.running.set(inst, left);
    else st.running.delete(inst);
  }
}

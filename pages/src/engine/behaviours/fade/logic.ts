// Fundido: fade in, wait, fade out, as a small state machine over time. Pure.

export type FadePhase = 'idle' | 'in' | 'wait' | 'out' | 'done';

export interface FadeState {
  phase: FadePhase;
  t: number; // time in the phase
  top: number; // opacity reached after fading in (the object's own at the start)
  started: boolean; // the automatic start happened (or was overridden by an action)
}

export interface FadeTimes {
  fin: number;
  wait: number;
  fout: number;
}

export const fadeState = (op: number): FadeState => ({ phase: 'idle', t: 0, top: op, started: false });

export function startFade(st: FadeState): void {
  st.phase = 'in';
  st.t = 0;
  st.started = true;
}

// Advances by dt; returns the phases that ended in this step ('in', 'wait', 'out') and sets the
// opacity through `op`.
export function fadeStep(st: FadeState, p: FadeTimes, dt: number, setOp: (op: number) => void): string[] {
  const ended: string[] = [];
  let left = dt;
  for (let guard = 0; guard < 4; guard++) {
    const len = st.phase === 'in' ? p.fin : st.phase === 'wait' ? p.wait : st.phase === 'out' ? p.fout : -1;
    if (len < 0) break;
    const take = Math.min(left, Math.max(0, len - st.t));
    st.t += take;
    left -= take;
    const k = len > 0 ? Math.min(1, st.t / len) : 1;
    if (st.phase === 'in') setOp(st.top * k);
    else if (st.phase === 'out') setOp(st.top * (1 - k));
    if (st.t < len - 1e-9) break;
    if (st.phase === 'in') setOp(st.top);
    else if (st.phase === 'out') setOp(0);
    ended.push(st.phase);
    st.phase = st.phase === 'in' ? 'wait' : st.phase === 'wait' ? 'out' : 'done';
    st.t = 0;
  }
  return ended;
}

// The machines of the running layout: parsed once per type, run-time state per instance
// (created and entered on first use), the frame step and the blocks the movement obeys.
import { inOwnHitStop, instanceSubset, slot, slotOf, type Inst, type Json, type RunState } from '../../runtime';
import { advance, allows, readMachine, startMachine, type Ability, type AnimPort, type Machine, type MachineRun } from './logic';

interface States {
  machines: Map<string, Machine | null>; // by type key
  runs: WeakMap<Inst, MachineRun>;
}

const STATES = slot<States>(() => ({ machines: new Map(), runs: new WeakMap() }));

export function animPort(inst: Inst): AnimPort {
  const anims = (): Json[] => (Array.isArray(inst.anims) ? inst.anims : []);
  return {
    current: () => (inst.cur === undefined ? undefined : Number(inst.cur)),
    owns: (id) => anims().some((a) => a && a.id === id),
    set: (id) => {
      inst.cur = id;
      inst._at = 0;
    },
  };
}

function machineOfType(rs: RunState, st: States, inst: Inst): Machine | null {
  const key = String(inst.tid);
  if (st.machines.has(key)) return st.machines.get(key)!;
  const rep = rs.templates.get(key);
  const mc = readMachine(rep?.sm ?? inst.sm);
  st.machines.set(key, mc);
  return mc;
}

// The instance's machine and run-time state; null when its type has none.
export function machineOf(rs: RunState, inst: Inst): { mc: Machine; run: MachineRun } | null {
  const st = slotOf(rs, STATES);
  const mc = machineOfType(rs, st, inst);
  if (!mc) return null;
  let run = st.runs.get(inst);
  if (!run) st.runs.set(inst, (run = startMachine(mc, rs.clock.tick, animPort(inst))));
  return { mc, run };
}

export function statesStep(rs: RunState, dt: number): void {
  const off = rs.layers.some((l) => !l.enabled) ? new Set(rs.layers.filter((l) => !l.enabled).map((l) => l.id)) : null;
  const st = slotOf(rs, STATES);
  for (const inst of instanceSubset(rs, 'states', (i) => machineOfType(rs, st, i) !== null)) {
    if (inst.dead || inst.gone || (off && off.has(inst.layer))) continue;
    const sm = machineOf(rs, inst);
    // No time passes in the state while the instance is in its own hit-stop (a global one already
    // makes the step 0).
    if (sm) advance(sm.run, sm.mc, inOwnHitStop(inst) ? 0 : dt, rs.clock.tick, animPort(inst));
  }
}

// Whether the instance's current state lets it do that (instances without a machine may).
export function stateAllows(rs: RunState, inst: Inst, what: Ability): boolean {
  const sm = machineOf(rs, inst);
  return allows(sm?.run ?? null, sm?.mc ?? null, what);
}

export function stateName(rs: RunState, inst: Inst): string | null {
  const sm = machineOf(rs, inst);
  if (!sm) return null;
  return sm.mc.states.find((s) => s.id === sm.run.cur)?.name ?? null;
}

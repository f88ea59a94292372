// Frame markers: an animation frame may carry a marker name (`mk`, set in the sprite editor);
// "Al llegar a una marca" fires once on the tick after an instance's animation reaches such a
// frame (a hit frame, a footstep). Checked after the state machines, before the movement.
import { currentFrame, Definitions, filter, instanceSubset, P, slot, slotOf, text, type EngineModule, type Inst, type RunState } from '../../runtime';

interface MarkerState {
  last: WeakMap<Inst, unknown>; // frame shown at the last check
  reached: Map<Inst, string>; // marker reached on the step of `tick`
  tick: number;
}

const markers = slot<MarkerState>(() => ({ last: new WeakMap(), reached: new Map(), tick: -1 }));

// Whether any frame of the instance's animations carries a marker (animations do not change
// while a game runs: only which one plays).
function hasMarkers(inst: Inst): boolean {
  const anims: unknown[] = Array.isArray(inst.anims) ? inst.anims : [];
  return anims.some((a) => {
    const frames = (a as { frames?: unknown } | null)?.frames;
    return Array.isArray(frames) && frames.some((f) => typeof f?.mk === 'string' && f.mk.trim() !== '');
  });
}

function markersStep(rs: RunState): void {
  const st = slotOf(rs, markers);
  st.reached = new Map();
  st.tick = rs.clock.tick;
  for (const inst of instanceSubset(rs, 'markers', hasMarkers)) {
    if (inst.dead) continue;
    const frame = currentFrame(inst);
    if (!frame) continue;
    const before = st.last.get(inst);
    st.last.set(inst, frame);
    if (frame === before) continue;
    const mk = typeof frame.mk === 'string' ? frame.mk.trim() : '';
    if (mk) st.reached.set(inst, mk);
  }
}

const defs = new Definitions();
defs.condition({
  id: 'fmMark', s: 'obj', l: 'Al llegar a una marca de fotograma', ic: '🏷', cat: 'Movimiento',
  help: 'Se cumple una vez, en el tick siguiente a que la animación llegue a un fotograma con esa marca (vacío = cualquier marca).',
  ps: [P.expr('mark', 'Marca', '')],
}, (w, it, sol) => {
  const st = slotOf(w.rs, markers);
  if (st.tick !== w.rs.clock.tick - 1) return filter(w, it, sol, () => false);
  return filter(w, it, sol, (inst) => {
    const mk = st.reached.get(inst);
    const want = text(w, it, 'mark', sol, inst).trim().toLowerCase();
    return mk !== undefined && (!want || mk.toLowerCase() === want);
  });
});

export const markersModule: EngineModule = {
  id: 'markers',
  conditions: defs.conditions,
  systems: [{ phase: 'afterEvents', run: markersStep }],
};

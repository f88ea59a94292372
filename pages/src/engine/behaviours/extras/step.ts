// The step of the extra behaviours: once per unpaused tick after the movement behaviours, every
// enabled copy of live instances on enabled layers, in scene order (a global hit-stop makes the
// step 0, so nothing moves). A copy whose step throws is
// reported once per behaviour and message and the others go on.
import { warn, withBehaviours, type EngineModule, type Inst, type Json, type RunState } from '../../runtime';
import { reportOnce } from '../movement';
import { recFor, recordsOf, type ExtraKind, type Rec, type StepContext } from './records';

function disabledLayers(rs: RunState): Set<number> | null {
  let off: Set<number> | null = null;
  for (const l of rs.layers) if (!l.enabled) (off ??= new Set()).add(l.id);
  return off;
}

function stepInstance(ctx: StepContext, kinds: ReadonlyMap<string, ExtraKind<unknown>>, recs: WeakMap<object, Rec<unknown>>, inst: Inst, dt: number): void {
  for (const b of inst.bhv as Json[]) {
    if (!b || b.on === false) continue;
    const kind = kinds.get(b.t);
    if (!kind?.step) continue;
    try {
      kind.step(ctx, recFor(ctx.rs, kind, inst, b, recs), dt);
    } catch (e) {
      const msg = e instanceof Error ? e.message : String(e);
      reportOnce(ctx.rs, 'x:' + kind.type.key + ':' + msg, () => warn(ctx.rs.game, `«${kind.type.label}»: ${msg}`));
    }
  }
}

export function extrasStep(rs: RunState, kinds: ReadonlyMap<string, ExtraKind<unknown>>, dt: number): void {
  const off = disabledLayers(rs);
  const ctx: StepContext = { rs, tick: rs.clock.tick };
  const recs = recordsOf(rs);
  // A snapshot: instances created by a step wait for the next tick.
  for (const inst of withBehaviours(rs)) {
    if (inst.dead || inst.gone) continue;
    // Instances in their own hit-stop (`_hs` seconds left) stand still with their behaviours.
    if ((off && off.has(inst.layer)) || Number(inst._hs) > 0) continue;
    stepInstance(ctx, kinds, recs, inst, dt);
  }
}

// One kind on its own pass (after the others have moved: pins follow their hosts of this tick).
export function stepKind<S>(rs: RunState, kind: ExtraKind<S>, dt: number): void {
  extrasStep(rs, new Map([[kind.type.key, kind as unknown as ExtraKind<unknown>]]), dt);
}

export function extrasModule(kinds: readonly ExtraKind<unknown>[]): EngineModule {
  const byKey = new Map(kinds.map((k) => [k.type.key, k]));
  return {
    id: 'extras',
    systems: [{ phase: 'afterEvents', run: (rs, dt) => extrasStep(rs, byKey, dt) }],
  };
}

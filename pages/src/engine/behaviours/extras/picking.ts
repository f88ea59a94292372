// What the extra behaviours' conditions and actions share: running on the picked instances that
// have the behaviour, object parameters and the instances they name.
import { forEachPicked, filter, idParam, type ActionRun, type CItem, type ConditionRun, type Inst, type Sol, type World } from '../../runtime';
import { recOf, type ExtraKind, type Rec } from './records';

// An action on every picked instance that has the behaviour (switched on or not).
export function eachRec<S>(kind: ExtraKind<S>, run: (w: World, it: CItem, sol: Sol, rec: Rec<S>) => void): ActionRun {
  return (w, it, sol) => forEachPicked(w, it, sol, (inst) => {
    const rec = recOf(w.rs, kind, inst);
    if (rec) run(w, it, sol, rec);
  });
}

// A condition keeping the picked instances whose enabled behaviour passes the test; `prepare`
// reads the item's fields once and returns the test.
export function filterRec<S>(kind: ExtraKind<S>, prepare: (w: World, it: CItem, sol: Sol) => (rec: Rec<S>) => boolean): ConditionRun {
  return (w, it, sol) => {
    const test = prepare(w, it, sol);
    return filter(w, it, sol, (inst) => {
      const rec = recOf(w.rs, kind, inst, true);
      return rec !== null && test(rec);
    });
  };
}

export const recTest = <S>(kind: ExtraKind<S>, test: (rec: Rec<S>, w: World) => boolean): ConditionRun =>
  filterRec(kind, (w) => (rec) => test(rec, w));

// The type key an object parameter names. An empty parameter or a deleted object is a fault of
// the event, reported like any other failing action.
export function typeParam(w: World, it: CItem, key: string): string {
  const id = idParam(it, key);
  const k = id == null ? '' : 't' + id;
  if (!k || !w.typesByKey.has(k)) throw new Error('el objeto elegido ya no existe');
  return k;
}

// The instance of a type nearest to (x, y), picked instances first (so events can choose), other
// than `self`; null when there is none.
export function nearestOf(w: World, sol: Sol | null, key: string, x: number, y: number, self: Inst | null): Inst | null {
  let best: Inst | null = null, bd = Infinity;
  for (const o of w.picked(sol, key)) {
    if (o === self || o.dead || o.gone) continue;
    const d = (Number(o.x) - x) ** 2 + (Number(o.y) - y) ** 2;
    if (d < bd) {
      bd = d;
      best = o;
    }
  }
  return best;
}

export const alive = (i: Inst | null | undefined): i is Inst => !!i && !i.dead && !i.gone;

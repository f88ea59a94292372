// "Mientras colisiona con" and "Al colisionar con (una vez)" over polygon hitboxes.
import { touchingPairs } from '../collision';
import { Definitions, type EngineModule } from '../module';
import { idParam } from '../picking';
import type { CItem, Inst, Sol } from '../types';
import type { World } from '../types';
import { P } from './common';

const defs = new Definitions();

const ps = [P.obj('other', 'Con el objeto'), { k: 'hbA', t: 'hbo', l: 'Hitbox propio', of: 'o', d: 0 }, { k: 'hbB', t: 'hbo', l: 'Hitbox del otro', of: 'other', d: 0 }];

// Target instances that touch at least one other instance, and the others that were touched.
// With `only`, just the pairs whose target instance passes it count.
function touching(w: World, it: CItem, sol: Sol, only?: (a: Inst) => boolean): { a: Inst[]; b: Inst[]; otherKey: string; all: Set<Inst> } | null {
  const other = idParam(it, 'other');
  if (!it.target || other == null) return null;
  const otherKey = 't' + other;
  const as = w.picked(sol, it.target);
  const bs = w.picked(sol, otherKey);
  const all = new Set<Inst>();
  const hitA = new Set<Inst>();
  const hitB = new Set<Inst>();
  const own = w.rs.game.catalogue.shapes;
  const shapesOf = own && own.size ? (inst: Inst, which: number) => own.get(String(inst.type))?.(inst, which) ?? null : undefined;
  touchingPairs(as, idParam(it, 'hbA') ?? 0, bs, idParam(it, 'hbB') ?? 0, (a, b) => {
    all.add(a);
    if (only && !only(a)) return;
    hitA.add(a);
    hitB.add(b);
  }, shapesOf);
  return { a: as.filter((i) => hitA.has(i)), b: bs.filter((i) => hitB.has(i)), otherKey, all };
}

defs.condition({ id: 'hits', s: 'obj', l: 'Mientras colisiona con', ic: '💥', ps, cat: 'Interacción' }, (w, it, sol) => {
  const t = touching(w, it, sol);
  if (!t) return false;
  sol.set(it.target!, t.a);
  if (t.otherKey !== it.target) sol.set(t.otherKey, t.b);
  return t.a.length > 0;
});

defs.condition({ id: 'hitsOn', s: 'obj', l: 'Al colisionar con (una vez)', ic: '💥', ps, cat: 'Interacción' }, (w, it, sol) => {
  // The other type keeps only the instances touched by the newly touching ones.
  const before: Set<Inst> = it.st.touching ?? new Set();
  const t = touching(w, it, sol, (a) => !before.has(a));
  if (!t) return false;
  it.st.touching = t.all;
  sol.set(it.target!, t.a);
  if (t.otherKey !== it.target) sol.set(t.otherKey, t.b);
  return t.a.length > 0;
});

export const collisionModule: EngineModule = { id: 'core.collision', conditions: defs.conditions, actions: defs.actions };

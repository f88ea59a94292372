// The layout editor's selection: one object, or a set of two or more. Editor groups (objects that
// share a `gid`) are picked and dropped together.
import type { DocObject, Layout } from '../../doc';

export class Selection {
  /** The one selected object, or null (also null while two or more are selected). */
  single: number | null = null;
  /** Two or more selected objects. */
  readonly multi = new Set<number>();

  ids(): number[] {
    return this.single !== null ? [this.single] : [...this.multi];
  }

  has(id: number): boolean {
    return this.single === id || this.multi.has(id);
  }

  get size(): number {
    return this.single !== null ? 1 : this.multi.size;
  }

  /** No id → nothing selected; one → the single selection; more → the multi-selection. */
  set(ids: Iterable<number>): void {
    const list = [...new Set(ids)];
    this.multi.clear();
    this.single = null;
    if (list.length === 1) this.single = list[0];
    else for (const id of list) this.multi.add(id);
  }

  clear(): void {
    this.set([]);
  }

  /** Shift-click: adds the ids, or removes them when the first is already selected. */
  toggle(ids: number[]): void {
    if (!ids.length) return;
    const now = new Set(this.ids());
    const removing = now.has(ids[0]);
    for (const id of ids) removing ? now.delete(id) : now.add(id);
    this.set(now);
  }

  /** Drops ids that no longer name an object of the layout. */
  prune(layout: Layout | null): void {
    const alive = new Set(layout ? layout.objects.map((o) => o.id) : []);
    this.set(this.ids().filter((id) => alive.has(id)));
  }
}

/** The object and the other members of its editor group. */
export function groupOf(layout: Layout, obj: DocObject): DocObject[] {
  if (obj.gid === undefined || obj.gid === null) return [obj];
  return layout.objects.filter((o) => o.gid === obj.gid);
}

/** Ids with every editor group expanded to all its members. */
export function expandGroups(layout: Layout, objects: DocObject[]): number[] {
  const out: number[] = [];
  for (const o of objects) for (const m of groupOf(layout, o)) if (!out.includes(m.id)) out.push(m.id);
  return out;
}

export function selectedObjects(layout: Layout, sel: Selection): DocObject[] {
  const ids = new Set(sel.ids());
  return layout.objects.filter((o) => ids.has(o.id));
}

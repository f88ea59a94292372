// Open tabs of the editor: layouts, event sheets, menu screens and the sprite editors of objects, one active.
import type { Layout, Project } from '../../doc';

export type TabKind = 'layout' | 'sheet' | 'menu' | 'sprite';

export interface Tab {
  kind: TabKind;
  id: number;
}

export class Tabs {
  list: Tab[] = [];
  active = -1;

  get current(): Tab | null {
    return this.list[this.active] ?? null;
  }

  /** Opens the item's tab, or activates it when it is already open. */
  open(kind: TabKind, id: number): void {
    const at = this.list.findIndex((t) => t.kind === kind && t.id === id);
    if (at >= 0) this.active = at;
    else {
      this.list.push({ kind, id });
      this.active = this.list.length - 1;
    }
  }

  /** Closes a tab; the neighbour becomes active and the first layout comes back when none is left. */
  close(index: number, doc: Project): void {
    if (index < 0 || index >= this.list.length) return;
    this.list.splice(index, 1);
    if (this.active > index || this.active >= this.list.length) this.active--;
    if (!this.list.length) this.reopenFirst(doc);
  }

  /** Removes tabs whose item no longer exists (after undo, deletion). */
  prune(doc: Project): void {
    const cur = this.current;
    this.list = this.list.filter((t) => exists(doc, t));
    const at = cur ? this.list.findIndex((t) => t.kind === cur.kind && t.id === cur.id) : -1;
    this.active = at >= 0 ? at : Math.min(Math.max(this.active, 0), this.list.length - 1);
    if (!this.list.length) this.reopenFirst(doc);
  }

  cycle(step: number): void {
    if (!this.list.length) return;
    this.active = (this.active + step + this.list.length) % this.list.length;
  }

  private reopenFirst(doc: Project): void {
    this.list = [];
    this.active = -1;
    if (doc.layouts[0]) this.open('layout', doc.layouts[0].id);
  }
}

function exists(doc: Project, t: Tab): boolean {
  if (t.kind === 'layout') return doc.layouts.some((l) => l.id === t.id);
  if (t.kind === 'sprite') return spriteLayout(doc, t.id) !== null;
  if (t.kind === 'menu') return Array.isArray(doc.menus) && doc.menus.some((m) => String(m.id) === String(t.id));
  return doc.sheets.some((s) => s.id === t.id);
}

/** The layout holding the sprite object with this id, or null when there is none. */
function spriteLayout(doc: Project, objId: number): Layout | null {
  return doc.layouts.find((l) => l.objects.some((o) => o.id === objId && o.type === 'sprite')) ?? null;
}

/** The layout of the active tab; for a sheet tab the layout using that sheet, for a sprite tab the
 * layout of the object, else the first. */
export function currentLayout(doc: Project, tab: Tab | null): Layout {
  if (tab?.kind === 'sprite') {
    const l = spriteLayout(doc, tab.id);
    if (l) return l;
  }
  if (tab?.kind === 'layout') {
    const l = doc.layouts.find((x) => x.id === tab.id);
    if (l) return l;
  }
  if (tab?.kind === 'sheet') {
    const l = doc.layouts.find((x) => x.sheet === tab.id);
    if (l) return l;
  }
  return doc.layouts[0];
}

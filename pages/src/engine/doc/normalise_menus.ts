// Migration of the old menu flag `auto` ("open at start") into a visible event: the layouts the menu
// was opened in get `start` → `menuOpen` as the first event of their sheet.
//
// A sheet can be shared by several layouts; adding the event to it would open the menu in all of
// them. The migration therefore only happens when every layout sharing a target sheet is itself a
// target; otherwise the menu keeps its flag and behaves as before.

import type { DocEvent, Project } from './types';

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);

function targetLayouts(doc: Project, menu: Rec, menuSheets: Set<unknown>) {
  const listed = Array.isArray(menu.layouts) && menu.layouts.length ? new Set<unknown>(menu.layouts) : null;
  return doc.layouts.filter(
    (l) => (!listed || listed.has(l.id)) && l.sheet !== null && l.sheet !== undefined && !menuSheets.has(l.sheet),
  );
}

function opensMenu(ev: DocEvent, menuId: string): boolean {
  return (
    ev.conds.some((c) => c.id === 'start') &&
    ev.acts.some((a) => a.id === 'menuOpen' && String(a.p?.menu) === menuId)
  );
}

/** Converts every convertible `auto` menu; records the count in the unsaved `_autoConv`. */
export function migrateAutoMenus(doc: Project): void {
  if (!Array.isArray(doc.menus)) return;
  const menus = doc.menus.filter(isRec);
  const menuSheets = new Set<unknown>(menus.map((m) => m.sheet).filter((s) => s !== undefined && s !== null));
  let converted = 0;
  for (const menu of menus) {
    if (!menu.auto) continue;
    const targets = targetLayouts(doc, menu, menuSheets);
    if (!targets.length) continue;
    const targetIds = new Set(targets.map((l) => l.id));
    const sheetIds = new Set(targets.map((l) => l.sheet));
    const shared = doc.layouts.some((l) => sheetIds.has(l.sheet) && !targetIds.has(l.id));
    if (shared) continue;
    const menuId = String(menu.id);
    for (const sheet of doc.sheets) {
      if (!sheetIds.has(sheet.id) || sheet.events.some((ev) => opensMenu(ev, menuId))) continue;
      sheet.events.unshift({
        conds: [{ id: 'start', p: {} }],
        acts: [{ id: 'menuOpen', p: { menu: menuId, tr: 'menu' } }],
        subs: [],
      });
    }
    delete menu.auto;
    converted++;
  }
  if (converted) doc._autoConv = converted;
}

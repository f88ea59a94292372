// Migration of the old menu flag `auto` ("open at start") into a visible event: the layouts the menu
// was opened in get `start` → `menuOpen` as the first event of their sheet.
//
// A sheet can be shared by several layouts; adding the event to it would open the menu in all of
// them. The migration therefore only happens when every layout sharing a target sheet is itself a
// target; otherwise the menu keeps its flag and behaves as before.

import type { DocEvent, Project, Sheet } from './types';

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);

function targetLayouts(doc: Project, menu: Rec, menuSheets: Set<unknown>) {
  const listed = Array.isArray(menu.layouts) && menu.layouts.length ? new Set<unknown>(menu.layouts) : null;
  return doc.layouts.filter(
    (l) => (!listed || listed.has(l.id)) && l.sheet !== null && l.sheet !== undefined && !menuSheets.has(l.sheet),
  );
}

// Menus a sheet's events already open at start (an event combining `start` with `menuOpen`).
function openedAtStart(events: DocEvent[]): Set<string> {
  const out = new Set<string>();
  for (const ev of events) {
    if (!ev.conds.some((c) => c.id === 'start')) continue;
    for (const a of ev.acts) if (a.id === 'menuOpen') out.add(String(a.p?.menu));
  }
  return out;
}

/**
 * Converts every convertible `auto` menu; records the count in the unsaved `_autoConv`. The work
 * is linear in menus × layouts plus the events written: each sheet's menus opened at start are
 * read once, and the new events are put in front of each sheet once at the end (the last menu
 * converted first, as if each had been put in front in turn).
 */
export function migrateAutoMenus(doc: Project): void {
  if (!Array.isArray(doc.menus)) return;
  const menus = doc.menus.filter(isRec);
  const menuSheets = new Set<unknown>(menus.map((m) => m.sheet).filter((s) => s !== undefined && s !== null));
  const opened = new Map<Sheet, Set<string>>();
  const added = new Map<Sheet, DocEvent[]>();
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
      if (!sheetIds.has(sheet.id)) continue;
      let seen = opened.get(sheet);
      if (!seen) opened.set(sheet, (seen = openedAtStart(sheet.events)));
      if (seen.has(menuId)) continue;
      seen.add(menuId);
      let list = added.get(sheet);
      if (!list) added.set(sheet, (list = []));
      list.push({
        conds: [{ id: 'start', p: {} }],
        acts: [{ id: 'menuOpen', p: { menu: menuId, tr: 'menu' } }],
        subs: [],
      });
    }
    delete menu.auto;
    converted++;
  }
  for (const [sheet, events] of added) sheet.events = [...events.reverse(), ...sheet.events];
  if (converted) doc._autoConv = converted;
}

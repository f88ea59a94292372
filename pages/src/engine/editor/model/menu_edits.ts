// What the menu tab changes in the project: new menus and the components of a menu screen. The
// screens are the shared menu model (the same Mobile designs); each function here runs inside one
// session step, so the editor's undo, the local save and a live session carry the change.
import type { Project } from '../../doc';
import { STAGE_H, STAGE_W, addItem, clampItem, createMenu, menusOf, removeItem, restack, type ComponentKind, type MenuItem, type MenuScreen } from '../../../common/menus/model';

const BASE_NAME = 'Menú';

/** The menu with this id, or null. Only looks: a menu made elsewhere may still lack fields (see
 * `menuComplete`), which the shared model fills in inside a step. */
export function findMenu(doc: Project, id: unknown): MenuScreen | null {
  if (!Array.isArray(doc.menus)) return null;
  return (doc.menus.find((m) => !!m && typeof m === 'object' && String(m.id) === String(id)) as MenuScreen | undefined) ?? null;
}

/** True when the menu has everything the designer draws from. */
export function menuComplete(m: MenuScreen): boolean {
  return Array.isArray(m.items) && typeof m.name === 'string' && typeof m.bg === 'string' && m.w === STAGE_W && m.h === STAGE_H;
}

/** Fills in what a menu made elsewhere lacks (the shared model's defaults). */
export function completeMenus(doc: Project): void {
  menusOf(doc);
}

/** A name no other menu has, ignoring case: games open menus by name, so two alike would clash. */
export function freeMenuName(doc: Project, raw = BASE_NAME): string {
  const base = raw.trim() || BASE_NAME;
  const taken = new Set((Array.isArray(doc.menus) ? doc.menus : []).map((m) => String(m.name ?? '').toLowerCase()));
  if (!taken.has(base.toLowerCase())) return base;
  let n = 2;
  while (taken.has(`${base} ${n}`.toLowerCase())) n++;
  return `${base} ${n}`;
}

/** A new empty screen with a unique name; the answer is its id. */
export function newMenu(doc: Project, raw?: string): number {
  return Number(createMenu(doc, freeMenuName(doc, raw)).id);
}

/** Renames a menu; blank keeps the old name, a name in use gets a number. */
export function renameMenu(doc: Project, menu: MenuScreen, raw: string): string {
  const name = raw.trim();
  if (name && name !== menu.name) {
    const others = { ...doc, menus: menusOf(doc).filter((m) => m !== menu) } as Project;
    menu.name = freeMenuName(others, name);
  }
  return menu.name;
}

export function addComponent(doc: Project, menuId: unknown, kind: ComponentKind): MenuItem | null {
  completeMenus(doc);
  const menu = findMenu(doc, menuId);
  return menu ? addItem(doc, menu, kind) : null;
}

/** Runs a change of one component and keeps it on the stage; false when it is gone (undone,
 * deleted by someone else), and then nothing changed. */
export function editComponent(doc: Project, menuId: unknown, itemId: number, change: (item: MenuItem, menu: MenuScreen) => void): boolean {
  completeMenus(doc);
  const menu = findMenu(doc, menuId);
  const item = menu?.items.find((i) => i.id === itemId);
  if (!menu || !item) return false;
  change(item, menu);
  clampItem(item);
  return true;
}

export function deleteComponent(doc: Project, menuId: unknown, itemId: number): boolean {
  const menu = findMenu(doc, menuId);
  if (!menu || !menu.items.some((i) => i.id === itemId)) return false;
  removeItem(menu, itemId);
  return true;
}

export function restackComponent(doc: Project, menuId: unknown, itemId: number, dir: 1 | -1): boolean {
  const menu = findMenu(doc, menuId);
  if (!menu) return false;
  restack(menu, itemId, dir);
  return true;
}

export type NumberField = 'x' | 'y' | 'w' | 'h' | 'size' | 'val' | 'max';

/** A number typed into a field: blank or no number keeps the old value; font size stays
 * 6–300 and the bar's maximum at least 1 (position and size are kept on the stage afterwards). */
export function setNumberField(item: MenuItem, field: NumberField, raw: string): void {
  const n = raw.trim() ? Number(raw) : NaN;
  if (!Number.isFinite(n)) return;
  if (field === 'size') item.size = Math.max(6, Math.min(300, Math.round(n)));
  else if (field === 'max') item.max = Math.max(1, n);
  else item[field] = n;
}

export const isColour = (raw: string): boolean => /^#[0-9a-f]{6}$/i.test(raw);

/** A colour from a colour input: only "#rrggbb" is taken. */
export function setColourField(item: MenuItem, field: 'color' | 'color2', raw: string): void {
  if (isColour(raw)) item[field] = raw.toLowerCase();
}

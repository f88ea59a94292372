// Menu screens on a 1920 × 1080 stage: buttons, texts, panels, images and bars.

import { allocId, type Menu, type Project } from '../../engine/doc/index';

export const STAGE_W = 1920;
export const STAGE_H = 1080;

export const COMPONENTS = [
  ['button', 'Botón'],
  ['text', 'Texto'],
  ['panel', 'Panel'],
  ['image', 'Imagen'],
  ['bar', 'Barra'],
] as const;
export type ComponentKind = (typeof COMPONENTS)[number][0];

export interface MenuItem {
  id: number;
  k: ComponentKind;
  x: number;
  y: number;
  w: number;
  h: number;
  text?: string;
  color: string;
  color2?: string;
  size?: number;
  /** Image data URL. */
  img?: string;
  val?: number;
  max?: number;
  [extra: string]: unknown;
}

export interface MenuScreen extends Menu {
  name: string;
  w: number;
  h: number;
  bg: string;
  items: MenuItem[];
}

export function menusOf(doc: Project): MenuScreen[] {
  if (!Array.isArray(doc.menus)) doc.menus = [];
  for (const m of doc.menus as MenuScreen[]) {
    if (!Array.isArray(m.items)) m.items = [];
    if (typeof m.name !== 'string') m.name = 'Menú';
    if (typeof m.bg !== 'string') m.bg = '#10121a';
    m.w = STAGE_W;
    m.h = STAGE_H;
  }
  return doc.menus as MenuScreen[];
}

export function createMenu(doc: Project, name: string): MenuScreen {
  const m: MenuScreen = { id: allocId(doc), name: name.trim() || 'Menú', w: STAGE_W, h: STAGE_H, bg: '#10121a', sheet: null, layouts: [], items: [] };
  menusOf(doc).push(m);
  return m;
}

type ItemLook = { w: number; h: number; color: string; text?: string; color2?: string; size?: number; img?: string; val?: number; max?: number };
const DEFAULTS: Record<ComponentKind, ItemLook> = {
  button: { w: 420, h: 110, text: 'Botón', color: '#7c5cff', color2: '#ffffff', size: 44 },
  text: { w: 600, h: 90, text: 'Texto', color: '#ffffff', size: 56 },
  panel: { w: 800, h: 500, color: '#1c1f28', color2: '#3a3f55' },
  image: { w: 300, h: 300, color: '#2a2d3a', img: '' },
  bar: { w: 520, h: 44, color: '#35d0a5', color2: '#2a2d3a', val: 70, max: 100 },
};

/** A new component centred on the stage. */
export function addItem(doc: Project, menu: MenuScreen, k: ComponentKind): MenuItem {
  const d = DEFAULTS[k];
  const item: MenuItem = { id: allocId(doc), k, x: Math.round((STAGE_W - d.w) / 2), y: Math.round((STAGE_H - d.h) / 2), ...structuredClone(d) };
  menu.items.push(item);
  return item;
}

/** Keeps an item on the stage with a size of at least 8 px. */
export function clampItem(item: MenuItem): void {
  item.w = Math.max(8, Math.min(STAGE_W, Math.round(item.w)));
  item.h = Math.max(8, Math.min(STAGE_H, Math.round(item.h)));
  item.x = Math.max(-item.w + 8, Math.min(STAGE_W - 8, Math.round(item.x)));
  item.y = Math.max(-item.h + 8, Math.min(STAGE_H - 8, Math.round(item.y)));
}

/** The topmost item under a stage point. */
export function itemAt(menu: MenuScreen, x: number, y: number): MenuItem | undefined {
  for (let i = menu.items.length - 1; i >= 0; i--) {
    const it = menu.items[i];
    if (x >= it.x && y >= it.y && x <= it.x + it.w && y <= it.y + it.h) return it;
  }
  return undefined;
}

export function removeItem(menu: MenuScreen, id: number): void {
  menu.items = menu.items.filter((i) => i.id !== id);
}

/** Moves an item one step towards the front (+1) or the back (−1). */
export function restack(menu: MenuScreen, id: number, dir: 1 | -1): void {
  const i = menu.items.findIndex((x) => x.id === id);
  const j = i + dir;
  if (i < 0 || j < 0 || j >= menu.items.length) return;
  [menu.items[i], menu.items[j]] = [menu.items[j], menu.items[i]];
}

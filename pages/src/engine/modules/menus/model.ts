// Interface menus as the game plays them: copies of the screens built in the menu designer
// (a 1920 × 1080 stage of buttons, texts, panels, images and bars) with the focus, the
// navigation history and what happened this tick. Pure: no DOM, no run state.
import type { Json } from '../../runtime';

export interface MenuItem {
  id: string;
  k: string; // button, text, panel, image, bar
  name: string;
  x: number; // top-left on the stage
  y: number;
  w: number;
  h: number;
  text: string;
  color: string;
  color2: string;
  size: number;
  val: number;
  max: number;
  hid: boolean;
  off: boolean; // disabled: drawn dimmed, never focused or pressed
}

export interface MenuScreen {
  id: string;
  name: string;
  bg: string;
  bgOp: number; // 0..1
  tr: number; // own opening transition: 0 none, 1 fade, 2 slide
  items: MenuItem[];
}

export const TRANSITIONS = ['Al instante', 'Desvanecido', 'Deslizar desde abajo', 'La del menú'] as const;
export const OPEN_SECONDS = 0.25;

const str = (v: unknown, d = ''): string => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : d);
const numv = (v: unknown, d: number): number => (Number.isFinite(Number(v)) && v !== '' && v !== null ? Number(v) : d);

// A defensive copy of a stored menu: anything missing gets the designer's defaults.
export function readMenu(raw: Json): MenuScreen {
  const items: Json[] = Array.isArray(raw?.items) ? raw.items : [];
  return {
    id: String(raw?.id),
    name: str(raw?.name, 'Menú'),
    bg: str(raw?.bg, '#10121a'),
    bgOp: Math.min(1, Math.max(0, numv(raw?.bgOp, 100) / 100)),
    tr: [0, 1, 2].includes(Number(raw?.tr)) ? Number(raw.tr) : 1,
    items: items.filter((i) => i && typeof i === 'object').map((i: Json) => ({
      id: String(i.id),
      k: str(i.k, 'panel'),
      name: str(i.name),
      x: numv(i.x, 0),
      y: numv(i.y, 0),
      w: Math.max(0, numv(i.w, 100)),
      h: Math.max(0, numv(i.h, 100)),
      text: str(i.text),
      color: str(i.color, '#7c5cff'),
      color2: str(i.color2, '#ffffff'),
      size: Math.max(1, numv(i.size, 44)),
      val: numv(i.val, 0),
      max: numv(i.max, 100),
      hid: !!i.hid,
      off: !!i.off,
    })),
  };
}

// A menu named by a parameter: its id (number or text) or its name, ignoring case.
export function findMenu(menus: Json[], ref: unknown): Json | null {
  if (ref === undefined || ref === null || ref === '') return null;
  const r = String(ref).trim();
  const list = menus.filter((m) => m && typeof m === 'object');
  return list.find((m) => String(m.id) === r) ?? list.find((m) => typeof m.name === 'string' && m.name.toLowerCase() === r.toLowerCase()) ?? null;
}

// An item named by a parameter: its name, its id or its text (ignoring case and spaces around).
export function findItem(menu: MenuScreen, ref: unknown): MenuItem | null {
  const r = String(ref ?? '').trim().toLowerCase();
  if (!r) return null;
  return menu.items.find((i) => i.name.toLowerCase() === r) ?? menu.items.find((i) => i.id === r)
    ?? menu.items.find((i) => i.text.trim().toLowerCase() === r) ?? null;
}

// Buttons that can take the focus, in reading order (top to bottom, then left to right).
export function focusable(menu: MenuScreen): MenuItem[] {
  return menu.items.filter((i) => i.k === 'button' && !i.hid && !i.off).sort((a, b) => a.y - b.y || a.x - b.x);
}

// The next focus when moving by `dir` (wrapping), from the focused item id.
export function moveFocus(menu: MenuScreen, current: string | null, dir: 1 | -1): string | null {
  const list = focusable(menu);
  if (!list.length) return null;
  const i = list.findIndex((x) => x.id === current);
  if (i < 0) return list[dir > 0 ? 0 : list.length - 1].id;
  return list[(i + dir + list.length) % list.length].id;
}

// The topmost shown item of a kind under a stage point.
export function itemAt(menu: MenuScreen, x: number, y: number, kinds?: string[]): MenuItem | null {
  for (let i = menu.items.length - 1; i >= 0; i--) {
    const it = menu.items[i];
    if (it.hid || (kinds && !kinds.includes(it.k))) continue;
    if (x >= it.x && y >= it.y && x <= it.x + it.w && y <= it.y + it.h) return it;
  }
  return null;
}

// The menus open in the running layout: a stack (the last one has the keyboard focus), the
// history left by "go to menu", and what happened to them, seen by the events for one tick.
import { slot, slotOf, type Json, type RunState } from '../../runtime';
import { findMenu, focusable, readMenu, type MenuScreen } from './model';

export interface OpenMenu {
  screen: MenuScreen;
  focus: string | null; // id of the focused button
  t: number; // seconds since it opened (drives the opening transition)
  tr: number; // 0 none, 1 fade, 2 slide
}

export interface MenuEvent {
  kind: 'open' | 'close' | 'press';
  menu: string;
  item?: string;
}

export interface MenuState {
  copies: Map<string, MenuScreen>; // changed by the events (texts, shown, enabled) for this layout
  stack: OpenMenu[];
  hist: string[];
  fresh: MenuEvent[]; // from the events of this tick: seen by the next tick
  now: MenuEvent[]; // seen by this tick's events
  down: { menu: string; item: string } | null; // button held (pointer or confirm key)
  hover: { menu: string; item: string } | null; // button under the pointer
  coverUi: boolean; // the menus set the pointer as over the interface (clicks skip the scene)
}

const menus = slot<MenuState>(() => ({ copies: new Map(), stack: [], hist: [], fresh: [], now: [], down: null, hover: null, coverUi: false }));
export const menuState = (rs: RunState): MenuState => slotOf(rs, menus);

// The layout's copy of a menu named by a parameter; an unknown menu is the event's error.
export function screenOf(rs: RunState, ref: unknown): MenuScreen {
  const raw = findMenu(Array.isArray(rs.game.project.menus) ? (rs.game.project.menus as Json[]) : [], ref);
  if (!raw) throw new Error(`no existe el menú «${String(ref ?? '')}»`);
  const st = menuState(rs);
  const id = String(raw.id);
  let copy = st.copies.get(id);
  if (!copy) st.copies.set(id, (copy = readMenu(raw)));
  return copy;
}

export const menuHasFocus = (rs: RunState): boolean => menuState(rs).stack.length > 0;

export const openOf = (st: MenuState, id: string): OpenMenu | undefined => st.stack.find((o) => o.screen.id === id);
export const topOf = (st: MenuState): OpenMenu | undefined => st.stack[st.stack.length - 1];

// Opening an open menu brings it to the top (with the focus) without opening it again.
export function openMenu(st: MenuState, screen: MenuScreen, tr: number, log: MenuEvent[]): void {
  const was = openOf(st, screen.id);
  if (was) {
    st.stack = [...st.stack.filter((o) => o !== was), was];
    return;
  }
  const first = focusable(screen)[0];
  st.stack.push({ screen, focus: first ? first.id : null, t: 0, tr: tr === 3 ? screen.tr : tr });
  log.push({ kind: 'open', menu: screen.id });
}

export function closeMenu(st: MenuState, id: string, log: MenuEvent[]): boolean {
  const was = openOf(st, id);
  if (!was) return false;
  st.stack = st.stack.filter((o) => o !== was);
  if (st.down?.menu === id) st.down = null;
  log.push({ kind: 'close', menu: id });
  return true;
}

export function closeAll(st: MenuState, log: MenuEvent[]): void {
  for (const o of [...st.stack].reverse()) closeMenu(st, o.screen.id, log);
  st.hist = [];
}

// Goes from the top menu to another: the top one closes and is remembered for "back".
export function goTo(st: MenuState, screen: MenuScreen, tr: number, log: MenuEvent[]): void {
  const top = topOf(st);
  if (top && top.screen.id === screen.id) return;
  if (top) {
    st.hist.push(top.screen.id);
    closeMenu(st, top.screen.id, log);
  }
  openMenu(st, screen, tr, log);
}

// Back to the menu the last "go" left; without history, optionally closes the top menu.
export function goBack(st: MenuState, screens: (id: string) => MenuScreen | null, log: MenuEvent[], closeWithout: boolean): void {
  const prevId = st.hist.pop();
  const top = topOf(st);
  if (prevId === undefined) {
    if (closeWithout && top) closeMenu(st, top.screen.id, log);
    return;
  }
  if (top) closeMenu(st, top.screen.id, log);
  const prev = screens(prevId);
  if (prev) openMenu(st, prev, 3, log);
}

// Called once per tick before the events: what the last tick's events did becomes visible.
export function turnTick(st: MenuState, dt: number): void {
  st.now = st.fresh;
  st.fresh = [];
  for (const o of st.stack) o.t += dt;
}

export const happened = (st: MenuState, kind: MenuEvent['kind'], menu: string | null, item?: string | null): boolean =>
  st.now.some((e) => e.kind === kind && (menu === null || e.menu === menu) && (!item || e.item === item));

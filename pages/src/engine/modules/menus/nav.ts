// Keys and pointer on the open menus, before the events of each tick (also while paused, so a
// pause menu can be used): arrows move the focus of the top menu, Enter or Space press the
// focused button, Escape or Backspace go back to the menu left by "go to menu"; a pad's D-pad
// or left-stick flick, A and B do the same; the pointer focuses the button under it and a left
// click presses it.
import type { RunState } from '../../runtime';
import { padNavigation } from '../pads';
import { itemAt, moveFocus } from './model';
import { goBack, menuState, openMenu, openOf, screenOf, topOf, turnTick, type MenuState } from './state';

const NEXT = ['ArrowDown', 'ArrowRight', 'KeyS', 'KeyD', 'Tab'];
const PREV = ['ArrowUp', 'ArrowLeft', 'KeyW', 'KeyA'];
const CONFIRM = ['Enter', 'NumpadEnter', 'Space'];
const BACK = ['Escape', 'Backspace'];

const any = (set: Set<string>, keys: string[]): boolean => keys.some((k) => set.has(k));

function keys(rs: RunState, st: MenuState): void {
  const top = topOf(st);
  if (!top) return;
  const { pressed, held } = rs.input;
  const pad = padNavigation(rs);
  if (any(pressed, NEXT) || pad.down || pad.right) top.focus = moveFocus(top.screen, top.focus, 1);
  else if (any(pressed, PREV) || pad.up || pad.left) top.focus = moveFocus(top.screen, top.focus, -1);
  const focused = top.focus ? top.screen.items.find((i) => i.id === top.focus && !i.hid && !i.off) : undefined;
  if (focused && (any(pressed, CONFIRM) || pad.confirm)) st.now.push({ kind: 'press', menu: top.screen.id, item: focused.id });
  if (focused && (any(held, CONFIRM) || pad.confirmHeld)) st.down = { menu: top.screen.id, item: focused.id };
  if (any(pressed, BACK) || pad.back) goBack(st, (id) => openOf(st, id)?.screen ?? st.copies.get(id) ?? null, st.now, false);
}

function pointer(rs: RunState, st: MenuState): void {
  const { px, py, mPressed, mHeld } = rs.input;
  st.hover = null;
  if (st.coverUi) rs.input.overUi = false;
  st.coverUi = false;
  if (px < 0) return;
  for (let i = st.stack.length - 1; i >= 0; i--) {
    const o = st.stack[i];
    const item = itemAt(o.screen, px, py);
    if (o.screen.bgOp > 0 || item) rs.input.overUi = st.coverUi = true;
    const btn = item && item.k === 'button' && !item.off ? item : null;
    if (btn) {
      st.hover = { menu: o.screen.id, item: btn.id };
      if (i === st.stack.length - 1) o.focus = btn.id;
      if (mPressed.has(0)) st.now.push({ kind: 'press', menu: o.screen.id, item: btn.id });
      if (mHeld.has(0)) st.down = { menu: o.screen.id, item: btn.id };
    }
    if (st.coverUi) return; // menus below are covered
  }
}

export function menusStep(rs: RunState, dt: number): void {
  const st = menuState(rs);
  turnTick(st, dt > 0 ? dt : 1 / 60);
  st.down = null;
  if (!st.stack.length) {
    st.hover = null;
    if (st.coverUi) rs.input.overUi = st.coverUi = false;
    return;
  }
  pointer(rs, st);
  keys(rs, st);
}

// Menus that kept the old "open at start" flag (their sheet is shared with layouts they do not
// target, so the flag could not become an event) open as they always did.
export function openAutoMenus(rs: RunState): void {
  const menus = Array.isArray(rs.game.project.menus) ? rs.game.project.menus : [];
  const st = menuState(rs);
  for (const m of menus) {
    if (!m || !m.auto) continue;
    const ls = Array.isArray(m.layouts) ? m.layouts : [];
    if (ls.length && !ls.includes(rs.layout.id)) continue;
    openMenu(st, screenOf(rs, m.id), 3, st.fresh);
  }
}

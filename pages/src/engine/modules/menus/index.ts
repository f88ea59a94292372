// Interface menus at run time: the screens of the menu designer opened over the game, navigable
// with the keys and the pointer, with their events (the sheets of the menus attached to a layout
// are compiled with it).
import type { EngineModule } from '../../runtime';
import { defs } from './defs';
import { drawMenus } from './draw';
import { menusStep, openAutoMenus } from './nav';

export const menusModule: EngineModule = {
  id: 'menus',
  actions: defs.actions,
  conditions: defs.conditions,
  systems: [{ phase: 'layoutStart', run: openAutoMenus }, { phase: 'beforeEvents', run: menusStep, whilePaused: true }],
  overlay: drawMenus,
};

// True while a menu is open: it has the keyboard and the pad, so other screens leave them alone.
export { menuHasFocus } from './state';

// Save games and persistence: slot actions served at the end of the frame, the saved-state
// record, and layouts/objects remembered across layout changes.
import type { EngineModule, RunState } from '../../runtime';
import { applyPending, defs, serveQueue } from './defs';
import { rememberOnLeave, restoreOnStart } from './persist';
import { pendingGroups } from './record';

function setPendingGroups(rs: RunState): void {
  const grp = pendingGroups.get(rs);
  if (!grp || !rs.world) return;
  pendingGroups.delete(rs);
  rs.world.groups.clear();
  for (const [id, on] of grp) rs.world.groups.set(id, !!on);
}

export const savesModule: EngineModule = {
  id: 'saves',
  conditions: defs.conditions,
  actions: defs.actions,
  systems: [
    // The persistence memory first: a record waiting for this layout brings its own memory.
    { phase: 'layoutStart', run: (rs) => { restoreOnStart(rs); applyPending(rs); }, whilePaused: true },
    { phase: 'beforeEvents', run: setPendingGroups, whilePaused: true },
    // After the camera and before the tick counter advances; a layout change asked for in this
    // frame (by the events or by a load) is noticed here, before it happens.
    { phase: 'frameEnd', run: (rs) => { serveQueue(rs); rememberOnLeave(rs); }, whilePaused: true },
  ],
};

export { useSaveBackend, slotStorage, type KeyValueBackend, type SlotStorage } from './storage';
export { captureState, applyState, type SavedState } from './record';

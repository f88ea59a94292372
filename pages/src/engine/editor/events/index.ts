// The event-sheet editor, mounted by the editor shell as the content of an event-sheet tab.
//
//   const view = mountEventSheet(tabBody, {
//     project: () => doc,                    // current document (may be replaced by undo/redo)
//     sheetId: () => tab.id,                 // the sheet this tab shows
//     catalogue: () => sheetCatalogue,       // fromRuntimeCatalogue(catalogue) of engine/modules.ts
//     run: (cmd) => { history.record(doc); cmd.do(doc); save(); },   // one undo step per edit
//     onChange: () => save(),                // folding, density, zoom, column width: no undo step
//     status: (msg) => statusLine(msg),
//   });
//   // after undo/redo or any change made outside the sheet:
//   view.closeDialog(); view.refresh();
//   // when the tab closes: view.destroy();
//
// Commands carry their own `undo` as well, so a host with a command stack can call
// `cmd.undo(doc)` instead of restoring snapshots.
import './views/event_sheet.css';
import type { EventSheetHost, EventSheetView } from './host';
import { SheetView } from './views/sheet_view';

export type { EventSheetHost, EventSheetView } from './host';
export type { DefEntry, EditCommand, EventCatalogue, ParamEntry } from './model/types';
export { makeCatalogue } from './model/types';
export { fromRuntimeCatalogue } from './model/catalogue';

export function mountEventSheet(container: HTMLElement, host: EventSheetHost): EventSheetView {
  return new SheetView(container, host);
}

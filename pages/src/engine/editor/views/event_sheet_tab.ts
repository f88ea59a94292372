// The centre of an event-sheet tab: the event-sheet editor mounted over the session. Its edits are
// undo steps of the session; its view choices (folding, density, zoom, column width) are saved
// without one.
import { catalogue } from '../../modules';
import { fromRuntimeCatalogue, mountEventSheet, type EventSheetView } from '../events';
import type { Session } from '../model/session';
import { h } from './dom';
import { reserveEvent } from './workspace_panel';

export class EventSheetTab {
  readonly el = h('div', { id: 'sheet-area', class: 'sheet-host' });
  private view: EventSheetView | null = null;
  private sheetId = 0;
  private readonly offer = fromRuntimeCatalogue(catalogue);

  constructor(private readonly s: Session) {}

  render(sheetId: number): void {
    this.sheetId = sheetId;
    if (this.view) return this.view.refresh();
    this.view = mountEventSheet(this.el, {
      project: () => this.s.doc,
      sheetId: () => this.sheetId,
      catalogue: () => this.offer,
      run: (command) => this.s.step((doc) => void command.do(doc)),
      onChange: () => this.s.changed(),
      status: (message) => this.s.say(message),
      editing: (path) => reserveEvent(this.sheetId, path),
    });
  }

  closeDialog(): void {
    this.view?.closeDialog();
  }

  destroy(): void {
    this.view?.destroy();
    this.view = null;
  }
}

// What the event-sheet editor needs from the editor around it.
import type { Project } from '../../doc';
import type { EditCommand, EventCatalogue } from './model/types';

export interface EventSheetHost {
  /** The current document. It may be a different object after an undo or redo. */
  project(): Project;
  /** The id of the sheet this tab shows. */
  sheetId(): number;
  /** The conditions and actions on offer (built from the runtime's registry). */
  catalogue(): EventCatalogue;
  /** Runs an undoable edit: record an undo step, `command.do(project)`, save. The sheet redraws
   * itself afterwards; calling `refresh()` again from here is harmless. */
  run(command: EditCommand): void;
  /** A view choice stored in the document changed (folding, density, zoom, column width): save
   * it, without an undo step. */
  onChange(): void;
  /** Optional status-line message. */
  status?(message: string): void;
  /** Optional: the condition/action dialog opened on the event at `path` (its first index is
   * the top-level event), or closed (null). A live session reserves that event meanwhile. */
  editing?(path: number[] | null): void;
}

export interface EventSheetView {
  /** The sheet's root element (already inside the container). */
  readonly element: HTMLElement;
  /** Redraws from the host's current document (after undo/redo, or an edit made elsewhere). */
  refresh(): void;
  /** Closes the condition/action dialog when it is open (undo and redo do this). */
  closeDialog(): void;
  /** Removes the sheet and its listeners. */
  destroy(): void;
}

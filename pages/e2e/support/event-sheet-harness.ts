// A test page for the event-sheet editor on its own: the starter project, the runtime's
// catalogue, and a snapshot undo history like the editor's (Ctrl+Z / Ctrl+Y).
import { createStarterProject } from '../../src/engine/doc/create';
import { UndoHistory } from '../../src/engine/doc/history';
import type { Project } from '../../src/engine/doc/types';
import { catalogue as engineCatalogue } from '../../src/engine/modules';
import { fromRuntimeCatalogue, mountEventSheet } from '../../src/engine/editor/events';

let doc: Project = createStarterProject('Prueba');
const history = new UndoHistory();
const catalogue = fromRuntimeCatalogue(engineCatalogue);
const status = document.getElementById('status')!;
const say = (m: string) => { status.textContent = m; };
let saves = 0;

const view = mountEventSheet(document.getElementById('sheet')!, {
  project: () => doc,
  sheetId: () => doc.layouts[0].sheet as number,
  catalogue: () => catalogue,
  run: (cmd) => {
    history.record(doc);
    cmd.do(doc);
    saves++;
  },
  onChange: () => { saves++; },
  status: say,
});

function restore(r: { doc: Project } | { message: string }) {
  if ('message' in r) return say(r.message);
  doc = r.doc;
  view.closeDialog();
  view.refresh();
}

document.addEventListener('keydown', (e) => {
  const t = e.target as HTMLElement;
  if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA')) return;
  if (e.ctrlKey && e.key.toLowerCase() === 'z' && !e.shiftKey) restore(history.undo(doc));
  else if (e.ctrlKey && (e.key.toLowerCase() === 'y' || (e.shiftKey && e.key.toLowerCase() === 'z'))) restore(history.redo(doc));
});

(window as unknown as Record<string, unknown>).harness = {
  doc: () => doc,
  saves: () => saves,
  undoCount: () => history.undoCount,
};

// The editor's open project: the document, its undo history, tabs, selection and console. Every
// editing step goes through `step` (undo entry, change, save); views listen for redraws.
import { UndoHistory } from '../../doc';
import type { Layout, Project } from '../../doc';
import { ConsoleLog } from './console_log';
import { NudgeRun } from './nudge';
import type { Persistence } from './persistence';
import type { LayoutCheck } from './project_check';
import type { DefLookup } from './references';
import { Selection } from './selection';
import { Tabs, currentLayout, type TabKind } from './tabs';

/** What the editor needs from the runtime: the definitions' parameters and the layout check. */
export interface Rules {
  defs: DefLookup;
  check: LayoutCheck;
}

export type Change = 'doc' | 'selection' | 'tabs' | 'console' | 'view' | 'restore';

export class Session {
  readonly history = new UndoHistory();
  readonly selection = new Selection();
  readonly tabs = new Tabs();
  readonly console = new ConsoleLog();
  readonly nudges = new NudgeRun();
  /** True while the inspector shows the project's properties. */
  projectSelected = false;
  private listeners: Array<(c: Change) => void> = [];

  constructor(
    public doc: Project,
    private readonly persistence: Persistence,
    private readonly status: (text: string) => void,
    readonly rules: Rules,
  ) {
    this.tabs.open('layout', doc.layouts[0].id);
    const sheet = doc.layouts[0].sheet;
    if (sheet !== null && doc.sheets.some((s) => s.id === sheet)) {
      this.tabs.open('sheet', sheet);
      this.tabs.active = 0;
    }
    persistence.opened(doc);
  }

  get layout(): Layout {
    return currentLayout(this.doc, this.tabs.current);
  }

  on(fn: (c: Change) => void): () => void {
    this.listeners.push(fn);
    return () => (this.listeners = this.listeners.filter((f) => f !== fn));
  }

  emit(c: Change): void {
    for (const f of this.listeners) f(c);
  }

  say(text: string): void {
    this.status(text);
  }

  /** "Guardar" and Ctrl+S. */
  saveNow(): void {
    this.persistence.save(this.doc);
  }

  /** Writes the local copy at once; false when that failed. */
  flush(): boolean {
    return this.persistence.flush(this.doc);
  }

  /** Records the document as it is now as one undo step. */
  record(): void {
    this.history.record(this.doc);
  }

  /** The end of every change: the local save, the title, the redraw. */
  changed(): void {
    this.persistence.edited(this.doc);
    this.persistence.refreshTitle(this.doc);
    this.emit('doc');
  }

  /** One editing step: undo entry, change, save. A message returned by the change is shown. */
  step(change: (doc: Project) => string | void): void {
    this.nudges.end();
    this.record();
    const message = change(this.doc);
    if (message) this.say(message);
    this.changed();
  }

  undo(): void {
    this.restore(this.history.undo(this.doc));
  }

  redo(): void {
    this.restore(this.history.redo(this.doc));
  }

  private restore(r: { doc: Project } | { message: string }): void {
    this.nudges.end();
    if ('message' in r) return this.say(r.message);
    this.doc = r.doc;
    this.emit('restore');
    this.tabs.prune(this.doc);
    this.selection.prune(this.layout);
    this.emit('tabs');
    this.changed();
  }

  /** Selects objects of the current layout (the inspector leaves the project). */
  select(ids: number[]): void {
    this.projectSelected = false;
    this.selection.set(ids);
    this.emit('selection');
  }

  openTab(kind: TabKind, id: number): void {
    this.tabs.open(kind, id);
    this.selection.clear();
    // The sprite tab keeps its object in the inspector.
    if (kind === 'sprite') this.selection.set([id]);
    this.emit('tabs');
  }

  closeTab(index: number): void {
    this.tabs.close(index, this.doc);
    this.selection.clear();
    this.emit('tabs');
  }

  log(lines: string[]): void {
    for (const l of lines) this.console.add(l);
    this.emit('console');
  }
}

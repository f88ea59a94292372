// Saving on the device: 700 ms after the last change, and at once when the page is hidden or
// unloaded. A Host's project is never saved here.

import type { Project } from '../../engine/doc/index';
import { toRecord, type StoredRecord } from './records';

export const SAVE_DELAY_MS = 700;
export const SAVING = 'Guardando…';
export const SAVE_FAILED_STATUS = '⚠ No se pudo guardar: exporta el proyecto';
export const SAVE_FAILED_NOTICE = 'No se pudo guardar aquí. Exporta el proyecto para no perderlo.';
export const HOST_STATUS = 'En línea · proyecto del Host, no se guarda aquí';

export interface SaverDeps {
  write(rec: StoredRecord): Promise<void>;
  status(text: string): void;
  notice(text: string): void;
  now?: () => number;
  setTimer?: (fn: () => void, ms: number) => unknown;
  clearTimer?: (t: unknown) => void;
}

export const savedStatus = (t: number) => {
  const d = new Date(t);
  return `Guardado · ${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
};

export class Saver {
  private doc: Project | null = null;
  private host = false;
  private timer: unknown = null;
  private dirty = false;
  private chain: Promise<void> = Promise.resolve();

  constructor(private deps: SaverDeps) {}

  private now() { return this.deps.now ? this.deps.now() : Date.now(); }
  private set(fn: () => void, ms: number) { return (this.deps.setTimer ?? setTimeout)(fn, ms); }
  private clear() {
    if (this.timer !== null) (this.deps.clearTimer ?? ((t) => clearTimeout(t as number)))(this.timer);
    this.timer = null;
  }

  /** The project being edited; `host` = it belongs to a Host and stays in memory. */
  attach(doc: Project | null, host = false): void {
    this.clear();
    this.doc = doc;
    this.host = host;
    this.dirty = false;
    if (doc && host) this.deps.status(HOST_STATUS);
  }

  get pending(): boolean { return this.dirty; }

  changed(): void {
    if (!this.doc) return;
    if (this.host) {
      this.deps.status(HOST_STATUS);
      return;
    }
    this.dirty = true;
    this.deps.status(SAVING);
    this.clear();
    this.timer = this.set(() => void this.flush(), SAVE_DELAY_MS);
  }

  /** Saves now when something is unsaved; resolves when the write has finished. */
  flush(): Promise<void> {
    this.clear();
    if (!this.doc || this.host || !this.dirty) return this.chain;
    const doc = this.doc;
    this.dirty = false;
    const t = this.now();
    doc.updated = t;
    let rec: StoredRecord;
    try {
      rec = toRecord(doc, t);
    } catch {
      this.failed();
      return this.chain;
    }
    this.chain = this.chain.then(() =>
      this.deps.write(rec).then(
        () => { if (!this.dirty) this.deps.status(savedStatus(t)); },
        () => this.failed(),
      ),
    );
    return this.chain;
  }

  private failed(): void {
    this.dirty = true;
    this.deps.status(SAVE_FAILED_STATUS);
    this.deps.notice(SAVE_FAILED_NOTICE);
  }
}

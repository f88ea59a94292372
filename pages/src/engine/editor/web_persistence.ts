// Saving in web-page mode: every edit writes the Local Project Store 800 ms after the last one
// (and redraws the thumbnail), the title follows the project name. The launcher bridge wraps
// this and adds the project file.
import type { Project } from '../doc';
import { isGuest, type ProjectStore } from '../bridge';
import { Debounce, DEBOUNCE_MS, type Persistence } from './model/persistence';

export interface WebPersistenceHooks {
  /** The project file the local copy belongs to (inside the launcher), or null. */
  fileOf(doc: Project): string | null;
  thumbnail(doc: Project, force: boolean): void;
}

export function webPersistence(store: ProjectStore, status: (text: string) => void, hooks: WebPersistenceHooks): Persistence {
  let current: Project | null = null;
  const write = (doc: Project): boolean => store.write(doc, hooks.fileOf(doc), isGuest(doc));
  const debounce = new Debounce(DEBOUNCE_MS, () => {
    if (!current) return;
    write(current);
    hooks.thumbnail(current, false);
  }, {
    set: (f, ms) => window.setTimeout(f, ms),
    clear: (t) => window.clearTimeout(t as number),
  });
  return {
    edited(doc) {
      current = doc;
      debounce.poke();
    },
    opened(doc) {
      current = doc;
      debounce.poke();
    },
    flush(doc) {
      debounce.cancel();
      return doc ? write(doc) : true;
    },
    save(doc) {
      debounce.cancel();
      if (write(doc)) status('Guardado en este equipo');
    },
    refreshTitle(doc) {
      document.title = doc ? `VORAN Engine — ${doc.name || 'Sin nombre'}` : 'VORAN Engine';
    },
  };
}

// Saving in web-page mode: every edit writes the Local Project Store 800 ms after the last one,
// the title follows the project name. The launcher bridge replaces this with its own.
import type { Project } from '../doc';
import { Debounce, DEBOUNCE_MS, type Persistence } from './model/persistence';
import { writeProject } from './model/local_store';

export function webPersistence(status: (text: string) => void): Persistence {
  let current: Project | null = null;
  const write = (doc: Project): boolean => {
    const r = writeProject(localStorage, doc);
    if (!r.ok) status(r.message);
    return r.ok;
  };
  const debounce = new Debounce(DEBOUNCE_MS, () => current && write(current), {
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

// Small documents and a session for the layout editor's tests.
import { editorRules } from '../../../src/engine/editor/rules';
import { normalise } from '../../../src/engine/doc/normalise';
import type { DocObject, Project } from '../../../src/engine/doc/types';
import type { Persistence } from '../../../src/engine/editor/model/persistence';
import { Session } from '../../../src/engine/editor/model/session';

export const BOTTOM = 10;
export const TOP = 11;

export function box(id: number, name: string, x: number, y: number, w = 100, h = 100, extra: Partial<DocObject> = {}): DocObject {
  return { id, name, type: 'sprite', layer: BOTTOM, x, y, w, h, color: '#fff', ...extra };
}

export function doc(objects: DocObject[], extra: Record<string, unknown> = {}): Project {
  return normalise({
    pid: 'ptest', name: 'Prueba', next: 500,
    layouts: [{
      id: 1, name: 'Layout 1', w: 1920, h: 1080, bg: '#000', sheet: 2, active: BOTTOM, objects,
      layers: [{ id: BOTTOM, name: 'Abajo', vis: true, lock: false }, { id: TOP, name: 'Arriba', vis: true, lock: false }],
    }],
    sheets: [{ id: 2, name: 'Eventos', events: [] }],
    vars: [], sounds: [],
    ...extra,
  });
}

export interface Recorder extends Persistence {
  edits: number;
}

export function persistence(): Recorder {
  const p: Recorder = {
    edits: 0,
    edited() {
      p.edits++;
    },
    opened() {},
    flush: () => true,
    save() {},
    refreshTitle() {},
  };
  return p;
}

export function session(d: Project): { s: Session; status: string[]; p: Recorder } {
  const status: string[] = [];
  const p = persistence();
  const s = new Session(d, p, (t) => status.push(t), editorRules);
  return { s, status, p };
}

export const obj = (s: Session, name: string) => s.layout.objects.find((o) => o.name === name)!;

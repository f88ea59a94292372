// A small catalogue and project for the event-sheet editor's tests.
import { createStarterProject } from '../../../../src/engine/doc/create';
import type { Project } from '../../../../src/engine/doc/types';
import { makeCatalogue, type DefEntry } from '../../../../src/engine/editor/events/model/types';

const d = (e: Partial<DefEntry> & Pick<DefEntry, 'id' | 'l'>): DefEntry => ({ s: 'sys', ic: '•', ps: [], cat: 'General', ...e });

export const DEFS: DefEntry[] = [
  d({ id: 'keyDown', c: 1, l: 'Tecla mantenida', cat: 'Entrada', ps: [{ k: 'key', t: 'text', l: 'Tecla', d: 'Space' }] }),
  d({ id: 'start', c: 1, l: 'Al iniciar el layout', cat: 'Ciclo de vida' }),
  d({ id: 'cmpVar', c: 1, l: 'Comparar variable', cat: 'Variables', ps: [{ k: 'var', t: 'var', l: 'Variable' }, { k: 'op', t: 'op', l: 'Comparación', d: 0 }, { k: 'value', t: 'text', l: 'Valor', d: '0' }] }),
  d({ id: 'hits', c: 1, s: 'obj', l: 'Mientras colisiona con', cat: 'Interacción', ps: [{ k: 'other', t: 'obj', l: 'Otro objeto' }] }),
  d({ id: 'isMoving', c: 1, s: 'obj', l: 'Se está moviendo', cat: 'Movimiento', bh: 'eight' }),
  d({ id: 'pickRandom', c: 1, s: 'obj', l: 'Elegir una al azar', cat: 'Selección de instancias' }),
  d({ id: 'padDown', c: 1, l: 'Botón del mando mantenido', cat: 'Entrada' }),
  d({ id: 'move', s: 'obj', l: 'Mover (px/s)', cat: 'Movimiento', ps: [{ k: 'vx', t: 'text', l: 'VX', d: '0' }, { k: 'vy', t: 'text', l: 'VY', d: '0' }] }),
  d({ id: 'destroy', s: 'obj', l: 'Destruir', cat: 'General', ps: [{ k: 'all', t: 'chk', l: 'Todas', d: 0 }] }),
  d({ id: 'setAnim', s: 'obj', l: 'Cambiar animación', cat: 'Animación', ps: [{ k: 'anim', t: 'anim', l: 'Animación' }] }),
  d({ id: 'addVar', l: 'Sumar a variable', cat: 'Variables', ps: [{ k: 'var', t: 'var', l: 'Variable' }, { k: 'value', t: 'text', l: 'Valor', d: '1' }] }),
  d({ id: 'log', l: 'Mostrar mensaje', cat: 'General', ps: [{ k: 'text', t: 'text', l: 'Texto', d: '' }] }),
  d({ id: 'wait', l: 'Esperar', cat: 'Tiempo y azar', ps: [{ k: 'sec', t: 'number', l: 'Segundos', d: 1 }] }),
];

export const catalogue = () =>
  makeCatalogue(DEFS, ['Entrada', 'Interacción', 'Movimiento', 'Ciclo de vida', 'Variables', 'General', 'Selección de instancias'], ['Animación', 'Variables', 'Movimiento', 'Tiempo y azar', 'General']);

/** The starter project: arrow-key events, "Jugador" reaching "Meta" with a sub-event. */
export function starter(): { doc: Project; sheetId: number; ids: Record<string, number> } {
  const doc = createStarterProject('Prueba');
  const layout = doc.layouts[0];
  const ids = Object.fromEntries(layout.objects.map((o) => [o.name, o.id]));
  ids.score = doc.vars[0].id;
  return { doc, sheetId: layout.sheet as number, ids };
}

// "Vista ▾": which panels and buttons are shown. Simple mode hides the audio tracks, the layers
// panel and the grid button; changing one item makes the choice custom. Stored in local storage
// under `vyn_view` (hidden items = 1) and `vyn_mode`.
import type { KeyValue } from './local_store';

export type ViewMode = 'simple' | 'adv' | 'custom';

export interface ViewItem {
  key: string;
  label: string;
  group: 'Paneles' | 'Barra superior';
}

export const VIEW_ITEMS: readonly ViewItem[] = [
  ['izq', 'Panel izquierdo'], ['proyecto', 'Proyecto'], ['layouts', 'Layouts'], ['sheets', 'Event sheets'],
  ['variables', 'Variables'], ['sonidos', 'Sonidos'], ['pistas', 'Pistas de audio'], ['objetos', 'Objetos'],
  ['der', 'Panel derecho'], ['inspector', 'Inspector'], ['layers', 'Layers'], ['consola', 'Consola de errores'],
].map(([key, label]): ViewItem => ({ key, label, group: 'Paneles' })).concat(
  [['undo', 'Deshacer / Rehacer'], ['grid', 'Grid'], ['ayuda', 'Ayuda (?)']].map(([key, label]): ViewItem => ({ key, label, group: 'Barra superior' })),
);

export const SIMPLE_HIDDEN = ['pistas', 'layers', 'grid'];

export interface ViewChoices {
  mode: ViewMode;
  hidden: Set<string>;
}

export function readViewChoices(kv: KeyValue): ViewChoices {
  const raw = kv.getItem('vyn_mode');
  const mode: ViewMode = raw === 'simple' || raw === 'custom' ? raw : 'adv';
  if (mode === 'simple') return { mode, hidden: new Set(SIMPLE_HIDDEN) };
  if (mode === 'adv') return { mode, hidden: new Set() };
  let stored: Record<string, unknown> = {};
  try {
    stored = JSON.parse(kv.getItem('vyn_view') ?? '{}') ?? {};
  } catch {
    stored = {};
  }
  return { mode, hidden: new Set(Object.keys(stored).filter((k) => stored[k] === 1)) };
}

export function writeViewChoices(kv: KeyValue, c: ViewChoices): void {
  kv.setItem('vyn_mode', c.mode);
  kv.setItem('vyn_view', JSON.stringify(Object.fromEntries([...c.hidden].map((k) => [k, 1]))));
}

export function chooseMode(mode: 'simple' | 'adv'): ViewChoices {
  return { mode, hidden: new Set(mode === 'simple' ? SIMPLE_HIDDEN : []) };
}

export function toggleItem(c: ViewChoices, key: string, shown: boolean): ViewChoices {
  const hidden = new Set(c.hidden);
  if (shown) hidden.delete(key);
  else hidden.add(key);
  return { mode: 'custom', hidden };
}

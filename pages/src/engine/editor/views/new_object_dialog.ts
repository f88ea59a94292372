// "Nuevo objeto: elige un tipo": one card per kind of object.
import { OBJECT_KINDS } from '../model/objects';
import { dialog } from './dialog';
import { h } from './dom';

export async function chooseObjectType(): Promise<string | null> {
  let pick: (t: string) => void = () => {};
  const body = h('div', { class: 'kind-grid' }, ...OBJECT_KINDS.map((k) =>
    h('button', { type: 'button', class: 'kind', on: { click: () => pick(k.type) } }, h('span', { class: 'kind-icon' }, k.icon), h('span', {}, k.label))));
  return dialog<string>('Nuevo objeto: elige un tipo', body, [{ label: 'Cancelar', value: null as unknown as string }], { bind: (close) => (pick = close) });
}

// Inspector fields: one per kind of value. Each shows a label and an input and reports a committed
// value (on change, not on every key) to the inspector.
import { h } from '../views/dom';

export type Commit<T> = (value: T) => void;

function row(label: string, input: HTMLElement): HTMLElement {
  return h('label', { class: 'field' }, h('span', {}, label), input);
}

/** Numbers are stored as numbers; anything that does not read as one stores 0. */
export function toNumber(text: string): number {
  const n = Number(String(text).replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

export function textField(label: string, value: string, commit: Commit<string>, opts: { id?: string } = {}): HTMLElement {
  const input = h('input', { type: 'text', value, id: opts.id, 'aria-label': label });
  input.addEventListener('change', () => commit(input.value));
  return row(label, input);
}

export function numberField(label: string, value: number, commit: Commit<number>): HTMLElement {
  const input = h('input', { type: 'number', value: String(value ?? 0), 'aria-label': label, step: 'any' });
  input.addEventListener('change', () => commit(toNumber(input.value)));
  return row(label, input);
}

export function colourField(label: string, value: string, commit: Commit<string>): HTMLElement {
  const ok = /^#[0-9a-f]{6}$/i.test(value) ? value : '#ffffff';
  const input = h('input', { type: 'color', value: ok, 'aria-label': label });
  input.addEventListener('change', () => commit(input.value));
  return row(label, input);
}

export function checkField(label: string, value: boolean, commit: Commit<boolean>): HTMLElement {
  const input = h('input', { type: 'checkbox', checked: !!value, 'aria-label': label });
  input.addEventListener('change', () => commit(input.checked));
  return h('label', { class: 'field check' }, input, h('span', {}, label));
}

export interface Choice<T> {
  label: string;
  value: T;
}

export function selectField<T>(label: string, value: T, choices: Choice<T>[], commit: Commit<T>): HTMLElement {
  const select = h('select', { 'aria-label': label }, ...choices.map((c, i) => h('option', { value: String(i), selected: c.value === value }, c.label)));
  select.addEventListener('change', () => commit(choices[Number(select.value)].value));
  return row(label, select);
}

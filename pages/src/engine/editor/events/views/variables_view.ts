// The global variables above the events: one chip per variable ("🔢 name type = value"); a click
// opens a small form in place of the chip; "+ Variable" adds one.
import type { Project, Variable } from '../../../doc';
import { deleteVariable } from '../../model/delete';
import { documentCommand } from '../model/commands';
import { addVariable, editVariable } from '../model/edits';
import type { EditCommand, EventCatalogue } from '../model/types';
import { button, h } from './dom';

/** Deleting a variable also removes the conditions and actions that name it. */
function removeVariable(catalogue: EventCatalogue, id: number, say: (m: string) => void): EditCommand {
  return documentCommand('Eliminar variable', ['vars', 'sheets', 'next'], (doc) => {
    const out = deleteVariable((defId) => catalogue.byId.get(defId), doc, id);
    if (out.message) say(out.message);
    return out.ok;
  });
}

export function variableBar(doc: Project, catalogue: EventCatalogue, run: (cmd: EditCommand) => void, say: (m: string) => void): HTMLElement {
  const bar = h('div', { class: 'es-vars' });
  const vars = (Array.isArray(doc.vars) ? doc.vars : []).filter((v) => v && typeof v === 'object');
  for (const v of vars) {
    const chipEl = button(`🔢 ${v.name} ${v.type} = ${v.v}`, () => chipEl.replaceWith(form(v, run, () => run(removeVariable(catalogue, v.id, say)))), { class: 'es-var', title: 'Editar variable' });
    bar.append(chipEl);
  }
  bar.append(button('+ Variable', () => run(addVariable())));
  return bar;
}

function form(v: Variable, run: (cmd: EditCommand) => void, remove: () => void): HTMLElement {
  const name = h('input', { type: 'text', value: v.name, 'aria-label': 'Nombre de la variable' });
  const type = h('select', { 'aria-label': 'Tipo' });
  for (const t of ['number', 'text', 'bool']) type.append(h('option', { value: t, selected: v.type === t }, t));
  const value = h('input', { type: 'text', value: v.v, 'aria-label': 'Valor inicial' });
  const save = () => run(editVariable(v.id, { name: name.value, type: type.value, v: value.value }));
  const el = h('form', { class: 'es-var-form' }, name, type, '=', value, button('Aceptar', save), button('Eliminar', remove));
  el.addEventListener('submit', (e) => {
    e.preventDefault();
    save();
  });
  queueMicrotask(() => name.focus());
  return el;
}

// The "Registro" page of the Workspace dialog: the project's journal, newest first — who changed
// what (members, sessions, the guests' edits), with repeats folded into "×n".

import type { Project } from '../../doc';
import { ROLES, type JournalEntry } from '../../host';
import { h } from './dom';

const SHOWN = 100;

function when(t: number): string {
  const d = new Date(t);
  return Number.isFinite(d.getTime()) ? d.toLocaleString('es', { day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit' }) : '';
}

export function journalPage(doc: Project): Node[] {
  const entries = (Array.isArray(doc.journal?.entries) ? (doc.journal!.entries as JournalEntry[]) : []).slice(-SHOWN).reverse();
  if (!entries.length) return [h('p', { class: 'dim' }, 'El registro está vacío: aquí aparecen los cambios de miembros, las sesiones y lo que edita tu equipo.')];
  return [
    h('ul', { class: 'ws-journal', id: 'ws-journal' }, ...entries.map((e) => {
      const roles = String(e.role ?? '').split('+').map((r) => ROLES[r]?.name).filter(Boolean).join(', ');
      return h('li', {},
        h('span', { class: 'dim ws-when' }, when(e.t)),
        h('span', {}, h('b', {}, e.name || 'Alguien'), roles ? h('span', { class: 'dim' }, ` (${roles})`) : null, ` ${e.text}`, e.n > 1 ? h('span', { class: 'ws-tag' }, `×${e.n}`) : null));
    })),
  ];
}

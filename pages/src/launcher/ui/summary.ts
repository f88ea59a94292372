// The Update Summary: shown after a sweep that installed two or more products.
import { escapeHtml } from '../../common/escape';
import type { InstallRecord } from '../update/status';
import { iconMarkup } from './icon-markup';
import { openPanel } from './panels';

export function summaryMarkup(batch: InstallRecord[]): string {
  const items = batch
    .map((r) => {
      const notes = r.notes
        ? `<div class="notes">${escapeHtml(r.notes)}</div>`
        : '<div class="notes none">Sin notas de cambios para esta versión.</div>';
      return `<div class="sumitem">${iconMarkup(r.id)}<div><b>${escapeHtml(r.name)}</b>
        <div class="vers">v${escapeHtml(r.from)} → v${escapeHtml(r.to)}</div>${notes}</div></div>`;
    })
    .join('');
  return `<h3>Se actualizaron ${batch.length} productos</h3><p>Esto es lo que se actualizó:</p>${items}
    <div class="acts"><button class="btn" type="button" data-close>Entendido</button></div>`;
}

export function showSummary(batch: InstallRecord[]): void {
  openPanel('vlsummary', summaryMarkup(batch));
}

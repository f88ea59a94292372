// "📦 Exportar juego": one .html file with the game ready to play in any browser, cut from the
// running Engine page. It waits for "▶ Jugar" when opened.
import type { Project } from '../../doc';
import { buildGamePage } from '../../game/build_page';
import { pageSource } from '../../page_source';
import { dialog } from '../views/dialog';
import { h } from '../views/dom';
import { exportedMessage, exportFailed, gameFileName } from './export_name';

export async function exportGameDialog(doc: Project, say: (text: string) => void): Promise<void> {
  const title = h('input', { type: 'text', id: 'export-title', value: doc.name });
  const start = h('select', { id: 'export-start' }, ...doc.layouts.map((l) => h('option', { value: String(l.id) }, l.name)));
  const fs = h('input', { type: 'checkbox', id: 'export-fs', checked: true });
  const fps = h('input', { type: 'checkbox', id: 'export-fps' });
  const body = h('div', { class: 'export-game' },
    h('p', {}, 'Crea un único archivo .html con tu juego listo para jugar: se abre en cualquier navegador, sin editor.'),
    h('label', { class: 'field' }, h('span', {}, 'Título'), title),
    h('label', { class: 'field' }, h('span', {}, 'Layout inicial'), start),
    h('label', { class: 'check' }, fs, ' Botón pantalla completa'),
    h('label', { class: 'check' }, fps, ' Mostrar FPS'));
  const go = await dialog<boolean>('📦 Exportar juego', body, [
    { label: '⬇ Descargar juego', value: true, kind: 'primary' },
    { label: 'Cancelar', value: false },
  ]);
  if (!go) return;
  const name = title.value.trim() || doc.name;
  let page: string;
  try {
    page = buildGamePage(pageSource(), doc, { title: name, start: Number(start.value), fs: fs.checked, fps: fps.checked, auto: 0 });
  } catch (e) {
    return say(exportFailed((e as Error).message));
  }
  download(page, gameFileName(name));
  say(exportedMessage(page.length));
}

function download(text: string, file: string): void {
  const a = h('a', { href: URL.createObjectURL(new Blob([text], { type: 'text/html' })), download: file });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10_000);
}

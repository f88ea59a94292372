// The home screen: new project, open a .vrn, the sample, Sync, ZozuRivoz, settings and the
// projects saved on this device.

import { createEmptyProject, normalise, translateError } from '../../engine/doc/index';
import { exportName, exportText } from '../store/export';
import { OPENED_AS_COPY, OPEN_CONTEXT, fileTooLarge, openFailure, projectFromText } from '../store/open_file';
import { buildList, isUsableRecord, toRecord, type ListRow } from '../store/records';
import { createSampleProject } from '../store/sample';
import type { App } from './app';
import { askText, button, choose, confirmSheet, h, toast, when } from './dom';
import { download, inEmbeddingHost, pickFile } from './files';
import { openSettings } from './settings_dialog';

export const EMPTY_LIST = 'Todavía no hay proyectos en este dispositivo.';

async function saveAndOpen(app: App, doc: ReturnType<typeof createEmptyProject>): Promise<void> {
  try {
    await app.store.put(toRecord(doc));
  } catch (err) {
    toast(translateError(err, 'No se pudo guardar en este dispositivo').t, 6000);
  }
  app.open(doc);
}

export async function openVrnFile(app: App): Promise<void> {
  const file = await pickFile('.vrn,.json,application/json');
  if (!file) return;
  const big = fileTooLarge(file.size);
  if (big) return void toast(big, 7000);
  let text: string;
  try {
    text = await file.text();
  } catch (err) {
    return void toast(translateError(err, OPEN_CONTEXT).t, 7000);
  }
  const r = await projectFromText(text, (pid) => app.store.has(pid));
  if (!r.ok) return void showError(r.message);
  if (r.copy) toast(OPENED_AS_COPY, 5000);
  await saveAndOpen(app, r.doc);
}

/** A failure that needs reading: stays until dismissed. */
function showError(message: string): void {
  const [sentence, detail] = message.split('\n\n');
  const back = h('div', { class: 'vm-back' });
  back.append(h('div', { class: 'vm-sheet vm-error', role: 'alertdialog' }, h('h3', {}, '⚠ ' + sentence), detail ? h('p', { class: 'vm-detail' }, detail) : null, h('div', { class: 'vm-row end' }, button('Entendido', () => back.remove(), 'btn primary'))));
  document.body.append(back);
}

async function openStored(app: App, pid: string): Promise<void> {
  try {
    const rec = await app.store.get(pid);
    if (!isUsableRecord(rec)) throw new Error('corrupt record');
    const doc = normalise(rec.data);
    doc.pid = rec.pid;
    app.open(doc);
  } catch (err) {
    showError(openFailure(err));
  }
}

async function exportStored(app: App, pid: string): Promise<void> {
  const rec = await app.store.get(pid).catch(() => undefined);
  if (!isUsableRecord(rec)) return void toast('No se pudo exportar: el proyecto guardado está dañado.');
  toast(await download(exportName(rec.name, inEmbeddingHost()), exportText(rec.data), 'application/json'));
}

function row(app: App, r: ListRow, refresh: () => void): HTMLElement {
  const menu = async () => {
    const k = await choose(r.name, [['open', 'Abrir'], ['export', 'Exportar .vrn'], ['delete', 'Eliminar de este dispositivo']]);
    if (k === 'open') await openStored(app, r.pid);
    if (k === 'export') await exportStored(app, r.pid);
    if (k === 'delete' && (await confirmSheet('Eliminar de este dispositivo', 'Se borra solo de este dispositivo. Si no lo exportaste, se pierde.', 'Eliminar'))) {
      await app.store.remove(r.pid).catch((err) => toast(translateError(err, 'No se pudo eliminar').t));
      refresh();
    }
  };
  return h('li', { class: 'vm-proj', 'data-pid': r.pid },
    h('button', { class: 'vm-proj-main', type: 'button', on: { click: () => void openStored(app, r.pid) } },
      r.thumb ? h('img', { class: 'vm-thumb', src: r.thumb, alt: '', width: 64, height: 64 }) : h('span', { class: 'vm-thumb empty' }, '◇'),
      h('span', { class: 'vm-proj-text' }, h('b', {}, r.name), h('small', {}, r.counts), h('small', { class: 'dim' }, when(r.updated)))),
    button('⋯', () => void menu(), 'btn icon', 'Opciones del proyecto'));
}

async function fillList(app: App, list: HTMLElement): Promise<void> {
  let all: unknown[] = [];
  try {
    all = await app.store.all();
  } catch (err) {
    toast(translateError(err, 'No se pudo leer la lista de proyectos').t, 6000);
  }
  const { rows, hostCopies } = buildList(all);
  for (const pid of hostCopies) void app.store.remove(pid).catch(() => {});
  const refresh = () => void fillList(app, list);
  if (!rows.length) {
    list.replaceChildren(h('li', { class: 'vm-empty' }, h('b', {}, EMPTY_LIST), h('span', {}, ' Crea uno con «Proyecto nuevo», abre un archivo .vrn de VORAN ENGINE o prueba el ejemplo.')));
    return;
  }
  list.replaceChildren(...rows.map((r) => row(app, r, refresh)));
}

export function renderHome(app: App): Node {
  const list = h('ul', { class: 'vm-list', id: 'vm-list' });
  void fillList(app, list);
  const newProject = async () => {
    const name = await askText('Proyecto nuevo', 'Mi juego', 'Crear');
    if (name === null) return;
    await saveAndOpen(app, createEmptyProject(name.trim() || 'Mi juego'));
  };
  return h('div', { class: 'vm-home' },
    h('header', { class: 'vm-head' },
      h('div', { class: 'vm-brand' }, h('span', { class: 'vm-logo' }, 'V'), h('div', {}, h('h1', {}, 'VORAN MOBILE'), h('p', { class: 'vm-ver', id: 'vverm' }, versionLine()))),
      button('⚙', () => void openSettings(app), 'btn icon', 'Ajustes')),
    h('p', { class: 'vm-desc' }, 'Dibuja sprites, partículas y menús, y llévalos a VORAN ENGINE como archivo .vrn.'),
    h('div', { class: 'vm-actions' },
      button('＋ Proyecto nuevo', () => void newProject(), 'btn primary big'),
      button('📂 Abrir .vrn', () => void openVrnFile(app), 'btn big'),
      button('✨ Ejemplo', () => void saveAndOpen(app, createSampleProject()), 'btn big'),
      button('⇄ Sync con el Host', () => app.show('sync'), 'btn big'),
      button('✎ Voran ZozuRivoz · pizarra', () => app.show('zozu'), 'btn big')),
    h('h2', {}, 'Proyectos guardados en este dispositivo'),
    list);
}

function versionLine(): string {
  const w = window as unknown as { VVER?: unknown; VBUILD?: unknown };
  return `MOBILE · v${String(w.VVER ?? '')} · build ${String(w.VBUILD ?? '')}`;
}

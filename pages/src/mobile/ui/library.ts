// The "Biblioteca" tab: the Asset Registry by folder with status, revision and history, the
// device's folders, and the programmer's requests.

import { journalOf } from '../model/journal';
import { addFolder, mobileViews } from '../model/objects';
import { REQUEST_LABELS, STATUS_LABELS, assetPicture, assetsOf, replaceWithPictures, requestsOf, restoreRevision, setRequestState, setStatus, type AssetStatus, type MobileAsset, type RequestState } from '../model/registry';
import { allocId, pickedFileTooLarge } from '../../engine/doc/index';
import { imageDataToBitmap } from '../../common/sprite/decode';
import { pngDataUrl } from '../../common/pixels/png';
import { decodeGifFrames, decodeImageFile, pickFile } from './files';
import type { App } from './app';
import { askText, button, choose, h, sheet, toast, when } from './dom';
import { icon } from './icons';

function refresh(app: App): void {
  app.changed();
  app.show('workspace', 'library');
}

async function history(app: App, a: MobileAsset): Promise<void> {
  if (!a.hist.length) return void toast('Todavía no hay revisiones anteriores.');
  const pick = await sheet<number>(`Historial · ${a.name}`, (close) => [
    h('ul', { class: 'vm-list' }, ...a.hist.map((r, i) => h('li', { class: 'vm-obj' },
      r.frames[0]?.d ? h('img', { class: 'vm-thumb small', src: r.frames[0].d, alt: '' }) : h('span', { class: 'vm-thumb small empty' }, '◇'),
      h('span', { class: 'vm-proj-text' }, h('b', {}, `rev ${r.rev}`), h('small', {}, `${r.frames.length} cuadros · ${r.fps} fps · ${when(r.t)}${r.by ? ' · ' + r.by : ''}`)),
      button('Restaurar', () => close(i), 'btn small')))),
    button('Cerrar', () => close(null), 'btn ghost'),
  ]);
  if (pick === null) return;
  if (!restoreRevision(app.doc!, a, a.hist[pick], allocId(app.doc!))) return void toast('Ese recurso ya no existe.');
  refresh(app);
}

async function replaceByPicture(app: App, a: MobileAsset): Promise<void> {
  const file = await pickFile('image/*,.gif');
  if (!file) return;
  const refusal = pickedFileTooLarge(file, 'image/*,.gif');
  if (refusal) return void toast(refusal, 7000);
  let pictures: Array<{ w: number; h: number; d: string }>;
  try {
    const frames = /\.gif$/i.test(file.name) || file.type === 'image/gif' ? await decodeGifFrames(file) : [await decodeImageFile(file)];
    pictures = frames.map((f) => {
      const b = imageDataToBitmap(f);
      return { w: b.w, h: b.h, d: pngDataUrl(b) };
    });
  } catch {
    return void toast('No se pudo leer la imagen: el archivo parece estar dañado o no es del tipo esperado.');
  }
  const doc = app.doc!;
  const err = replaceWithPictures(doc, a, pictures, () => allocId(doc));
  if (err) return void toast(err);
  refresh(app);
}

function assetRow(app: App, a: MobileAsset, folders: string[]): HTMLElement {
  const status = h('select', { class: 'vm-input small vm-status-select ' + a.status, 'aria-label': 'Estado', on: { change: () => { setStatus(a, status.value as AssetStatus); refresh(app); } } },
    ...(Object.entries(STATUS_LABELS) as Array<[AssetStatus, string]>).map(([k, l]) => h('option', { value: k, selected: a.status === k }, l)));
  const move = async () => {
    const k = await choose('Mover a carpeta', [...new Set([a.folder, ...folders])].filter(Boolean).map((f) => [f, f] as [string, string]));
    if (k === null) return;
    a.folder = k;
    refresh(app);
  };
  const pic = assetPicture(app.doc!, a);
  return h('li', { class: 'vm-asset' + (a.missing ? ' missing' : ''), 'data-asset': a.id },
    pic ? h('img', { class: 'vm-thumb small', src: pic, alt: '' }) : h('span', { class: 'vm-thumb small empty' }, icon(a.kind === 'anim' ? 'star' : 'play')),
    h('span', { class: 'vm-proj-text' }, h('b', {}, a.name, a.missing ? ' (huérfano)' : ''), h('small', {}, `${a.kind === 'anim' ? 'Animación' : 'Audio'} · rev ${a.rev}`)),
    status,
    button('⟲', () => void history(app, a), 'btn icon', 'Historial'),
    a.kind === 'anim' && !a.missing ? button('✎', () => void replaceByPicture(app, a), 'btn icon', 'Reemplazar por imagen o GIF') : null,
    button('⇢', () => void move(), 'btn icon', 'Mover a carpeta'));
}

function requestRow(app: App, r: ReturnType<typeof requestsOf>[number]): HTMLElement {
  const next: Array<[RequestState, string]> = r.state === 'pending' ? [['inwork', 'Empezar'], ['cancelled', 'Cancelar']] : r.state === 'inwork' ? [['done', 'Entregar'], ['cancelled', 'Cancelar']] : [];
  return h('li', { class: 'vm-asset' },
    h('span', { class: 'vm-proj-text' }, h('b', {}, `${r.objName} / ${r.name}`), h('small', {}, `${r.spec?.w ?? '?'} × ${r.spec?.h ?? '?'} px · ${r.spec?.fps ?? '?'} fps · de ${r.by}${r.note ? ' · ' + r.note : ''}`)),
    h('span', { class: 'vm-status-pill ' + r.state }, REQUEST_LABELS[r.state] ?? r.state),
    ...next.map(([s, l]) => button(l, () => { setRequestState(r, s, app.me()); refresh(app); }, 'btn small')));
}

export function renderLibrary(app: App): Node {
  const doc = app.doc!;
  const assets = assetsOf(doc);
  const folders = mobileViews(doc).folders;
  const byFolder = new Map<string, MobileAsset[]>();
  for (const f of folders) byFolder.set(f, []);
  for (const a of assets) {
    const f = a.folder || 'Sin carpeta';
    if (!byFolder.has(f)) byFolder.set(f, []);
    byFolder.get(f)!.push(a);
  }
  const requests = requestsOf(doc);
  return h('div', { class: 'vm-tabbody' },
    h('div', { class: 'vm-row between' }, h('h2', {}, 'Biblioteca'), button('＋ Carpeta', async () => {
      const path = await askText('Nueva carpeta', 'Objetos/');
      if (path === null) return;
      if (!addFolder(doc, path)) return void toast('Escribe un nombre de carpeta.');
      refresh(app);
    }, 'btn')),
    requests.length ? h('section', {}, h('h3', {}, 'Pedidos del programador'), h('ul', { class: 'vm-list' }, ...requests.map((r) => requestRow(app, r)))) : null,
    ...[...byFolder.entries()].sort(([a], [b]) => a.localeCompare(b)).map(([f, list]) =>
      h('section', { class: 'vm-folder' }, h('h3', {}, icon('folder'), ' ' + f), list.length ? h('ul', { class: 'vm-list' }, ...list.map((a) => assetRow(app, a, folders))) : h('p', { class: 'dim' }, 'Carpeta vacía'))),
    assets.length ? null : h('p', { class: 'vm-empty' }, 'Cada animación y cada sonido del proyecto aparece aquí con su estado y sus revisiones.'),
    journalBlock(app));
}

/** The latest entries of the Change Journal, newest first. */
function journalBlock(app: App): Node | null {
  const entries = journalOf(app.doc!).entries.filter((e) => e && typeof e.text === 'string').slice(-20).reverse();
  if (!entries.length) return null;
  return h('section', { class: 'vm-journal' }, h('h3', {}, 'Cambios recientes'),
    h('ul', { class: 'vm-list' }, ...entries.map((e) => h('li', { class: 'vm-asset' },
      h('span', { class: 'vm-proj-text' }, h('b', {}, `${typeof e.name === 'string' ? e.name : ''} ${e.text}${e.n > 1 ? ` ×${e.n}` : ''}`), h('small', {}, when(e.t)))))));
}

// The project workspace: a top bar with the project's name and save status, and the tabs
// "Objetos", "Partículas", "Biblioteca", "Menús" and "Sync".

import type { DocObject, Project } from '../../engine/doc/index';
import { createMenu, menusOf } from '../../common/menus/model';
import { SPRITE_SIZES, addGroup, createObject, deleteType, editableHere, groupsOf, removeGroup, renameType, toggleInGroup, typesOf, type Kind } from '../model/objects';
import { exportName, exportText } from '../store/export';
import { renderSync } from '../session/sync_screen';
import { leaveLive, livePinTarget, menuHolder } from '../session/live';
import { objectPin } from '../session/pins';
import type { App } from './app';
import { askText, button, choose, confirmSheet, h, sheet, toast } from './dom';
import { download, inEmbeddingHost } from './files';
import { topBar } from './top_bar';
import { renderLibrary } from './library';

export type Tab = 'objects' | 'particles' | 'library' | 'menus' | 'sync';
const TABS: Array<[Tab, string]> = [['objects', 'Objetos'], ['particles', 'Partículas'], ['library', 'Biblioteca'], ['menus', 'Menús'], ['sync', 'Sync']];

export async function exportProject(app: App): Promise<void> {
  if (!app.doc) return;
  await app.saver.flush();
  toast(await download(exportName(app.doc.name, inEmbeddingHost()), exportText(app.doc), 'application/json'));
}

function thumbOf(o: DocObject): Node {
  const anim = o.anims?.find((a) => a.id === o.cur) ?? o.anims?.[0];
  const d = anim?.frames?.[0]?.d;
  return d ? h('img', { class: 'vm-thumb small', src: d, alt: '' }) : h('span', { class: 'vm-thumb small empty' }, o.type === 'particles' ? '✺' : '◇');
}

async function newObject(app: App, kind: Kind): Promise<void> {
  const doc = app.doc!;
  const result = await sheet<{ name: string; size: number }>(kind === 'sprite' ? 'Nuevo sprite' : 'Nuevo emisor', (close) => {
    const name = h('input', { class: 'vm-input', id: 'new-name', value: kind === 'sprite' ? 'Objeto' : 'Emisor' });
    const size = h('select', { class: 'vm-input', id: 'new-size' }, ...SPRITE_SIZES.map((s) => h('option', { value: String(s), selected: s === 32 }, `${s} × ${s} px`)));
    const ok = () => close({ name: name.value, size: Number(size.value) });
    name.addEventListener('keydown', (e) => { if (e.key === 'Enter') ok(); });
    return [
      h('label', { class: 'vm-field' }, h('span', {}, 'Nombre'), name),
      kind === 'sprite' ? h('label', { class: 'vm-field' }, h('span', {}, 'Tamaño del lienzo'), size) : null,
      h('div', { class: 'vm-row end' }, button('Cancelar', () => close(null), 'btn ghost'), button('Crear', ok, 'btn primary')),
    ];
  });
  if (!result) return;
  const obj = createObject(doc, kind, result.name, result.size);
  if (obj.name !== result.name.trim()) toast(`Se llamará «${obj.name}»`);
  app.changed();
  app.show(kind === 'sprite' ? 'sprite' : 'particles', obj.id);
}

async function objectMenu(app: App, o: DocObject, tab: Tab): Promise<void> {
  const doc = app.doc!;
  const items: Array<[string, string]> = [['edit', 'Editar']];
  if (editableHere(o)) items.push(['rename', 'Cambiar nombre'], ['delete', 'Eliminar']);
  for (const g of groupsOf(doc)) items.push([`g:${g.id}`, `${g.objs.includes(o.id) ? 'Quitar de' : 'Añadir a'} «${g.name}»`]);
  const pinTo = livePinTarget();
  if (pinTo) items.push(['pin', 'Señalar al equipo']);
  const k = await choose(o.name, items);
  if (!k) return;
  if (k === 'pin') {
    const text = await askText('Señalar al equipo', '', 'Enviar');
    if (text === null) return;
    const lid = doc.layouts.find((l) => l.objects.includes(o))?.id;
    const why = pinTo!(objectPin({ id: o.id, name: o.name, lid, template: o.ptpl === true }, text, 'all', Date.now()));
    toast(why ?? 'Señal enviada');
    return;
  }
  if (k === 'edit') return app.show(o.type === 'particles' ? 'particles' : 'sprite', o.id);
  if (k === 'rename') {
    const name = await askText('Cambiar nombre', o.name);
    if (name === null) return;
    const given = renameType(doc, o, name);
    if (given !== name.trim()) toast(`Se llamará «${given}»`);
  } else if (k === 'delete') {
    if (!(await confirmSheet('Eliminar', `Se elimina «${o.name}» de este proyecto.`, 'Eliminar'))) return;
    deleteType(doc, o);
  } else if (k.startsWith('g:')) toggleInGroup(doc, k.slice(2), o.id);
  app.changed();
  app.show('workspace', tab);
}

function objectRow(app: App, o: DocObject, tab: Tab): HTMLElement {
  const detail = o.type === 'particles'
    ? `${o.rate ?? 40} part./s · vida ${o.life ?? 1.5} s`
    : `${o.anims?.length ?? 0} ${o.anims?.length === 1 ? 'animación' : 'animaciones'}`;
  return h('li', { class: 'vm-obj', 'data-name': o.name },
    h('button', { class: 'vm-obj-main', type: 'button', on: { click: () => app.show(o.type === 'particles' ? 'particles' : 'sprite', o.id) } },
      thumbOf(o), h('span', { class: 'vm-proj-text' }, h('b', {}, o.name), h('small', {}, detail)),
      editableHere(o) ? null : h('span', { class: 'vm-tag' }, 'Programmer')),
    button('⋯', () => void objectMenu(app, o, tab), 'btn icon', `Opciones de ${o.name}`));
}

function groupsBlock(app: App, doc: Project, kind: Kind): Node {
  const groups = groupsOf(doc);
  const byId = new Map(doc.layouts.flatMap((l) => l.objects).map((o) => [o.id, o]));
  return h('section', { class: 'vm-groups' },
    h('div', { class: 'vm-row between' }, h('h3', {}, 'Grupos'), button('＋ Grupo', async () => {
      const name = await askText('Nuevo grupo', 'Grupo');
      if (name === null) return;
      addGroup(doc, name);
      app.changed();
      app.show('workspace', kind === 'sprite' ? 'objects' : 'particles');
    }, 'btn small')),
    groups.length
      ? h('ul', { class: 'vm-chips' }, ...groups.map((g) => h('li', { class: 'vm-chip' }, h('b', {}, g.name), ' ',
          h('small', {}, g.objs.map((id) => byId.get(id)?.name).filter(Boolean).join(', ') || 'vacío'),
          button('×', async () => {
            if (!(await confirmSheet('Eliminar grupo', `Se elimina el grupo «${g.name}»; sus objetos siguen en el proyecto.`, 'Eliminar'))) return;
            removeGroup(doc, g.id);
            app.changed();
            app.show('workspace', kind === 'sprite' ? 'objects' : 'particles');
          }, 'btn icon tiny', 'Eliminar grupo'))))
      : h('p', { class: 'dim' }, 'Agrupa objetos para encontrarlos rápido (por ejemplo «Personajes»).'));
}

function objectsTab(app: App, kind: Kind, tab: Tab): Node {
  const doc = app.doc!;
  const types = typesOf(doc, kind);
  return h('div', { class: 'vm-tabbody' },
    h('div', { class: 'vm-row between' }, h('h2', {}, kind === 'sprite' ? 'Sprites' : 'Emisores de partículas'),
      button(kind === 'sprite' ? '＋ Sprite' : '＋ Emisor', () => void newObject(app, kind), 'btn primary', kind === 'sprite' ? 'Nuevo sprite' : 'Nuevo emisor')),
    types.length
      ? h('ul', { class: 'vm-list' }, ...types.map((o) => objectRow(app, o, tab)))
      : h('p', { class: 'vm-empty' }, kind === 'sprite' ? 'Este proyecto no tiene sprites todavía.' : 'Este proyecto no tiene emisores todavía.'),
    groupsBlock(app, doc, kind));
}

const reservedTag = (holder: string | null) => (holder ? h('span', { class: 'vm-tag', title: `Reservado por ${holder}` }, `🔒 ${holder}`) : null);

function menusTab(app: App): Node {
  const doc = app.doc!;
  const menus = menusOf(doc);
  return h('div', { class: 'vm-tabbody' },
    h('div', { class: 'vm-row between' }, h('h2', {}, 'Menús'), button('＋ Menú', async () => {
      const name = await askText('Nuevo menú', 'Menú principal', 'Crear');
      if (name === null) return;
      const m = createMenu(doc, name);
      app.changed();
      app.show('menu', m.id);
    }, 'btn primary')),
    menus.length
      ? h('ul', { class: 'vm-list' }, ...menus.map((m) => h('li', { class: 'vm-obj' },
          h('button', { class: 'vm-obj-main', type: 'button', on: { click: () => app.show('menu', m.id) } },
            h('span', { class: 'vm-thumb small empty' }, '▤'), h('span', { class: 'vm-proj-text' }, h('b', {}, m.name), h('small', {}, `${m.items.length} componentes · 1920 × 1080`)),
            reservedTag(menuHolder(app, m.id))))))
      : h('p', { class: 'vm-empty' }, 'Diseña pantallas de menú con botones, textos, paneles, imágenes y barras.'));
}

export function renderWorkspace(app: App, tab: unknown): Node {
  const doc = app.doc;
  if (!doc) throw new Error('no project open');
  const current: Tab = TABS.some(([k]) => k === tab) ? (tab as Tab) : 'objects';
  const body =
    current === 'objects' ? objectsTab(app, 'sprite', current)
    : current === 'particles' ? objectsTab(app, 'particles', current)
    : current === 'library' ? renderLibrary(app)
    : current === 'menus' ? menusTab(app)
    : renderSync(app, false);
  const rename = async () => {
    const name = await askText('Nombre del proyecto', doc.name);
    if (name === null || !name.trim()) return;
    doc.name = name.trim();
    app.changed();
    app.show('workspace', current);
  };
  app.root.dataset.tab = current;
  const back = async () => {
    if (app.host) {
      if (!(await confirmSheet('Salir', '¿Salir de la sesión en línea?', 'Salir'))) return;
      leaveLive(app);
    }
    await app.close();
  };
  return h('div', { class: 'vm-work' },
    topBar(app, doc.name, () => void back(), button('✎', () => void rename(), 'btn icon', 'Cambiar nombre del proyecto'), button('⇩ .vrn', () => void exportProject(app), 'btn export', 'Exportar .vrn')),
    h('nav', { class: 'vm-tabs', role: 'tablist' }, ...TABS.map(([k, label]) =>
      h('button', { class: 'vm-tab' + (k === current ? ' on' : ''), role: 'tab', 'aria-selected': String(k === current), type: 'button', on: { click: () => app.show('workspace', k) } }, label))),
    body);
}

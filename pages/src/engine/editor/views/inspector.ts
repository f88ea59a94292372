// The inspector: the project's properties, an event sheet, the selected object or, with nothing
// selected, the layout. Every field change is one undo step and is saved.
import type { DocObject, Layout, Project } from '../../doc';
import { checkField, colourField, numberField, selectField, textField, type Choice } from '../fields/field';
import { removeLayout } from '../model/edits';
import { renameType } from '../model/objects';
import { selectedObjects } from '../model/selection';
import type { Session } from '../model/session';
import { clear, h } from './dom';
import { layoutLightingBox, objectLightingBox } from './lighting_box';
import { trackList } from './track_list';
import { tilemapFields } from './tileset/panel';

type Rec = Record<string, unknown>;

const PRESETS: Choice<string>[] = [
  { label: 'Personalizado', value: '' },
  ...['1920x1080', '1280x720', '800x600', '1080x1920', '3840x2160', '5760x1080'].map((v) => ({ label: v, value: v })),
];

export class Inspector {
  readonly el = h('div', { id: 'inspector', class: 'panel' });

  constructor(private readonly s: Session, private readonly hooks: { fit: () => void; openSprite: (o: DocObject) => void }) {}

  /** Changes one member as an undo step. */
  private set(target: () => Rec, key: string, value: unknown): void {
    this.s.step(() => {
      target()[key] = value;
    });
  }

  render(): void {
    const s = this.s;
    const tab = s.tabs.current;
    if (s.projectSelected) return this.show('Proyecto', this.project(s.doc));
    if (tab?.kind === 'sheet') return this.sheet(tab.id);
    const objs = selectedObjects(s.layout, s.selection);
    if (objs.length === 1) return this.show('Objeto', this.object(objs[0]));
    if (objs.length > 1) return this.show('Selección', [h('p', { class: 'muted' }, `${objs.length} objetos seleccionados`)]);
    this.show('Layout', this.layout(s.layout));
  }

  private show(title: string, rows: HTMLElement[]): void {
    clear(this.el, h('h3', {}, title), ...rows);
  }

  private project(doc: Project): HTMLElement[] {
    const d = () => this.s.doc as Rec;
    return [
      textField('Nombre', doc.name, (v) => this.set(d, 'name', v.trim() || 'Sin nombre')),
      textField('Versión', String(doc.version ?? '1.0.0'), (v) => this.set(d, 'version', v)),
      textField('Empresa', String(doc.company ?? ''), (v) => this.set(d, 'company', v)),
      textField('Autor', String(doc.author ?? ''), (v) => this.set(d, 'author', v)),
      textField('Descripción', String(doc.desc ?? ''), (v) => this.set(d, 'desc', v)),
      numberField('FPS máximo (0 = pantalla)', Number(doc.fps ?? 0), (v) => this.set(d, 'fps', Math.max(0, Math.min(1000, Math.round(v))))),
      checkField('Mostrar FPS', doc.showFps !== false, (v) => this.set(d, 'showFps', v)),
      trackList(this.s),
    ];
  }

  private sheet(id: number): void {
    const sheet = this.s.doc.sheets.find((x) => x.id === id);
    if (!sheet) return this.show('Event sheet', []);
    const count = (evs: unknown[]): number => evs.reduce<number>((n, e) => n + 1 + count(((e as Rec).subs as unknown[]) ?? []), 0);
    this.show('Event sheet', [
      textField('Nombre', sheet.name, (v) => this.set(() => this.s.doc.sheets.find((x) => x.id === id) as Rec, 'name', v.trim() || sheet.name)),
      h('p', { class: 'muted' }, `${count(sheet.events)} eventos`),
    ]);
  }

  private object(o: DocObject): HTMLElement[] {
    const s = this.s;
    const id = o.id;
    const target = () => (s.layout.objects.find((x) => x.id === id) ?? {}) as Rec;
    const num = (label: string, key: string, d = 0) => numberField(label, Number(o[key] ?? d), (v) => this.set(target, key, v));
    const layers = s.layout.layers.map((l) => ({ label: l.name, value: l.id }));
    const rows = [
      textField('Nombre', o.name, (v) => s.step(() => void renameType(s.layout, target() as DocObject, v)), { id: 'inspector-name' }),
      selectField('Layer', o.layer, layers, (v) => s.step(() => {
        target().layer = v;
        s.layout.active = v;
      })),
      num('X', 'x'), num('Y', 'y'),
      // A tilemap's size follows its grid (its own fields below).
      ...(o.type === 'tilemap' ? [] : [num('Ancho', 'w', 120), num('Alto', 'h', 120)]),
      colourField('Color', String(o.color ?? '#7c5cff'), (v) => this.set(target, 'color', v)),
      num('Rotación', 'rot'), num('Opac. %', 'op', 100),
      checkField('Oculto', !!o.hid, (v) => this.set(target, 'hid', v)),
      ...this.typeFields(o, target),
    ];
    if (o.type === 'sprite') rows.push(h('button', { type: 'button', on: { click: () => this.hooks.openSprite(o) } }, '🎞️ Editor de sprite'));
    rows.push(objectLightingBox(s, o));
    return rows;
  }

  private typeFields(o: DocObject, target: () => Rec): HTMLElement[] {
    const num = (label: string, key: string) => numberField(label, Number(o[key] ?? 0), (v) => this.set(target, key, v));
    const text = (label: string, key: string) => textField(label, String(o[key] ?? ''), (v) => this.set(target, key, v));
    const colour = (label: string, key: string) => colourField(label, String(o[key] ?? '#ffffff'), (v) => this.set(target, key, v));
    switch (o.type) {
      case 'text': return [text('Texto', 'text'), num('Tamaño', 'size')];
      case 'tiled': return [num('Mosaico', 'tile'), colour('Color 2', 'color2')];
      case 'particles': return [
        num('Emisión/s', 'rate'), num('Vida (s)', 'life'), num('Velocidad', 'speed'), num('Ángulo', 'angle'),
        num('Dispersión', 'spread'), num('Tamaño', 'size'), num('Gravedad', 'gravity'), num('Máximo', 'max'), colour('Color 2', 'color2'),
        selectField('Forma', String(o.pshape ?? ''), [{ label: 'Círculo', value: '' }, { label: 'Cuadrado (más rápido)', value: 'square' }], (v) => this.set(target, 'pshape', v)),
      ];
      case 'textbox': return [text('Texto', 'text'), num('Tamaño', 'size'), colour('Color del texto', 'tcolor'), colour('Color del borde', 'bcolor'), num('Borde', 'bw'), num('Radio', 'rad'), num('Margen', 'pad')];
      case 'button': return [text('Texto', 'text'), num('Tamaño', 'size'), colour('Color 2', 'color2'), colour('Color del texto', 'tcolor'), num('Radio', 'rad')];
      case 'bar': return [num('Valor', 'bval'), num('Máximo', 'bmax'), colour('Color 2', 'color2')];
      case 'tilemap': return tilemapFields(this.s, o, () => this.render());
      default: return [];
    }
  }

  private layout(l: Layout): HTMLElement[] {
    const s = this.s;
    const id = l.id;
    const target = () => (s.doc.layouts.find((x) => x.id === id) ?? {}) as Rec;
    const size = (key: 'w' | 'h') => (v: number) => this.set(target, key, Math.max(1, Math.round(v)));
    const sheets: Choice<number | null>[] = [{ label: 'Ninguna', value: null }, ...s.doc.sheets.map((x) => ({ label: x.name, value: x.id }))];
    return [
      textField('Nombre', l.name, (v) => this.set(target, 'name', v.trim() || l.name)),
      numberField('Ancho', l.w, size('w')),
      numberField('Alto', l.h, size('h')),
      selectField('Preset', PRESETS.find((p) => p.value === `${l.w}x${l.h}`)?.value ?? '', PRESETS, (v) => {
        if (!v) return;
        const [w, hh] = v.split('x').map(Number);
        s.step(() => void Object.assign(target(), { w, h: hh }));
        this.hooks.fit();
      }),
      colourField('Fondo', l.bg, (v) => this.set(target, 'bg', v)),
      selectField('Event sheet', l.sheet, sheets, (v) => this.set(target, 'sheet', v)),
      checkField('Persistente 💾', !!l.persist, (v) => this.set(target, 'persist', v)),
      layoutLightingBox(s, l),
      h('button', { type: 'button', class: 'danger', on: { click: () => removeLayout(s, id) } }, 'Eliminar layout'),
    ];
  }
}


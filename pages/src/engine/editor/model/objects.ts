// Creating objects (the new-object dialog), renaming types and duplicating instances.
import { allocId } from '../../doc';
import { toIdentifier } from '../../doc';
import type { DocObject, Layout, Project } from '../../doc';
import { initTilemap } from '../../modules/tilemaps';

export interface ObjectKind {
  type: string;
  icon: string;
  label: string;
  /** Name prefix of new objects. */
  prefix: string;
}

/** Cards of "Nuevo objeto: elige un tipo", in order. */
export const OBJECT_KINDS: readonly ObjectKind[] = [
  { type: 'sprite', icon: '🖼️', label: 'Sprite', prefix: 'Sprite' },
  { type: 'text', icon: '🔤', label: 'Texto', prefix: 'Texto' },
  { type: 'tiled', icon: '🔳', label: 'Fondo en mosaico', prefix: 'Fondo' },
  { type: 'particles', icon: '✨', label: 'Partículas', prefix: 'Partículas' },
  { type: 'textbox', icon: '📝', label: 'Caja de texto', prefix: 'Caja' },
  { type: 'button', icon: '🔘', label: 'Botón', prefix: 'Boton' },
  { type: 'bar', icon: '📊', label: 'Barra de progreso', prefix: 'Barra' },
  { type: 'tilemap', icon: '🧱', label: 'Tilemap (mapa de tiles)', prefix: 'Tilemap' },
];

/** New objects without a colour of their own take one of these by the object count. */
export const OBJECT_COLOURS = ['#7c5cff', '#35d0a5', '#ff6b6b', '#ffb347', '#4dabf7'];

/** Each type's own fields and size when created. */
const TYPE_DEFAULTS: Record<string, Record<string, unknown>> = {
  text: { text: 'Hola mundo', size: 48, w: 400, h: 80, color: '#ffffff' },
  tiled: { tile: 64, color: '#3a3f55', color2: '#2a2d3a', w: 600, h: 300 },
  particles: {
    rate: 40, life: 1.5, speed: 160, angle: -90, spread: 50, size: 8, gravity: 80, max: 300,
    color: '#ffb347', color2: '#ff3b3b', pshape: '', w: 60, h: 60,
  },
  textbox: {
    w: 520, h: 170, color: '#1c1f28', tcolor: '#ffffff', bcolor: '#7c5cff', bw: 3, rad: 16, pad: 20, size: 32,
    al: 'left', va: 'top', text: '',
  },
  button: {
    w: 300, h: 90, color: '#7c5cff', color2: '#9b82ff', rad: 18, pad: 10, size: 36, al: 'center', va: 'middle',
    text: 'Botón', tcolor: '#ffffff',
  },
  bar: { w: 520, h: 44, color: '#35d0a5', color2: '#2a2d3a', bval: 70, bmax: 100 },
};

function spriteParts(doc: Project): Partial<DocObject> {
  const animId = allocId(doc);
  const pts = [
    { x: -0.5, y: -0.5 },
    { x: 0.5, y: -0.5 },
    { x: 0.5, y: 0.5 },
    { x: -0.5, y: 0.5 },
  ];
  return {
    anims: [{ id: animId, name: 'Idle', fps: 8, loop: true, frames: [] }],
    cur: animId,
    hb: [{ id: allocId(doc), name: 'Hitbox 1', pts }],
    ips: [],
  };
}

/** Type names in use in a layout (one per representative). */
function typeNames(layout: Layout, except?: number): Set<string> {
  return new Set(layout.objects.filter((o) => o.id !== except && (o.tp ?? o.id) === o.id).map((o) => o.name));
}

/** `base`, or `base_2`, `base_3` … when another type of the layout already has that name. */
function freeName(layout: Layout, base: string, except?: number): string {
  const used = typeNames(layout, except);
  if (!used.has(base)) return base;
  for (let n = 2; ; n++) if (!used.has(`${base}_${n}`)) return `${base}_${n}`;
}

/** A new object of the kind in the layout's active layer, at its centre, selected by the caller. */
export function createObject(doc: Project, layout: Layout, type: string): DocObject {
  const kind = OBJECT_KINDS.find((k) => k.type === type) ?? OBJECT_KINDS[0];
  // Counting objects alone can repeat a name after a deletion; the next free number is taken then.
  let n = layout.objects.length + 1;
  while (typeNames(layout).has(`${kind.prefix}_${n}`)) n++;
  const obj: DocObject = {
    id: 0,
    name: toIdentifier(`${kind.prefix}_${n}`, 'Objeto'),
    type: kind.type,
    layer: layout.active,
    x: Math.round(layout.w / 2),
    y: Math.round(layout.h / 2),
    w: 120,
    h: 120,
    color: OBJECT_COLOURS[layout.objects.length % OBJECT_COLOURS.length],
    rot: 0,
    op: 100,
    ivars: [],
    bhv: [],
    ...(kind.type === 'sprite' ? spriteParts(doc) : {}),
    ...structuredClone(TYPE_DEFAULTS[kind.type] ?? {}),
  };
  if (kind.type === 'tilemap') initTilemap(obj, layout);
  obj.id = allocId(doc);
  layout.objects.push(obj);
  return obj;
}

export const representativeId = (o: DocObject) => (o.tp === undefined || o.tp === null ? o.id : o.tp);

/** Renames the object's type: the text becomes a valid identifier, unique among the layout's other
 * types, and every instance of the type takes it. Returns the name stored. */
export function renameType(layout: Layout, obj: DocObject, raw: unknown): string {
  const rep = representativeId(obj);
  const name = freeName(layout, toIdentifier(raw, 'Objeto'), rep);
  for (const o of layout.objects) if (representativeId(o) === rep) o.name = name;
  return name;
}

/** Copies of the objects (instances of the same types), moved by (dx, dy), appended to the layout.
 * A copied editor group becomes a new group. */
export function duplicateObjects(doc: Project, layout: Layout, objects: DocObject[], dx = 0, dy = 0): DocObject[] {
  const newGroups = new Map<number, number>();
  const copies = objects.map((o) => {
    const c = structuredClone(o) as DocObject;
    for (const k of Object.keys(c)) if (k.startsWith('_')) delete c[k];
    c.id = allocId(doc);
    c.tp = representativeId(o);
    c.x = o.x + dx;
    c.y = o.y + dy;
    if (o.gid !== undefined && o.gid !== null) {
      if (!newGroups.has(o.gid)) newGroups.set(o.gid, allocId(doc));
      c.gid = newGroups.get(o.gid);
    }
    return c;
  });
  layout.objects.push(...copies);
  return copies;
}

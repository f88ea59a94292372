// The inspector's part for a tilemap: grid and tile sizes, the painting tools, the tileset palette
// (click picks a tile; in "🧱 Editar sólidos" mode it toggles the tile's solid mark), importing a
// tileset image, going back to the example tileset and emptying the map. Each change is one undo
// step.
import type { DocObject } from '../../../doc';
import {
  bumpGrid, clampInt, readGrid, resizeTilemap, useExampleTileset, useImportedTileset, TILE_MAX, TILE_MIN, type TileGrid,
} from '../../../modules/tilemaps';
import { tilesetGrid, tilesetOf, type Tileset } from '../../../render';
import { checkField, numberField } from '../../fields/field';
import type { Session } from '../../model/session';
import { paletteClick, tilePaintOf, TILE_TOOLS, type TilePaint } from '../../model/tile_paint';
import { h } from '../dom';

export const TILESET_LOADED = 'Tileset cargado: ajusta «Tile ancho/alto (imagen)» al tamaño de cada tile de tu imagen y marca los sólidos';
export const TILESET_UNREADABLE = 'No se pudo leer la imagen del tileset: elige un archivo de imagen válido.';
export const TILESET_TOO_BIG = 'La imagen del tileset es demasiado grande (máximo 8 MB).';
const MAX_IMAGE_BYTES = 8 * 1024 * 1024;
const PALETTE_W = 232;

type Refresh = () => void;

function palette(s: Session, o: DocObject, paint: TilePaint, refresh: Refresh): HTMLElement {
  const canvas = h('canvas', { class: 'tile-palette', 'aria-label': 'Paleta de tiles' });
  const g = readGrid(o.tm);
  let shown: { ts: Tileset; k: number; cols: number; rows: number } | null = null;
  const draw = () => {
    const ts = tilesetOf(o, draw);
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    if (!ts || ts === 'failed') {
      canvas.width = PALETTE_W;
      canvas.height = 40;
      ctx.fillStyle = '#9aa0b4';
      ctx.font = '12px system-ui, sans-serif';
      ctx.fillText(ts === 'failed' ? 'No se pudo cargar la imagen' : 'Cargando…', 8, 24);
      return;
    }
    const { cols, rows } = tilesetGrid(ts, g);
    const k = Math.min(2, PALETTE_W / (cols * g.sw));
    canvas.width = Math.max(1, Math.round(cols * g.sw * k));
    canvas.height = Math.max(1, Math.round(rows * g.sh * k));
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(ts.img, 0, 0, cols * g.sw, rows * g.sh, 0, 0, canvas.width, canvas.height);
    const cw = g.sw * k, ch = g.sh * k;
    ctx.fillStyle = 'rgba(255, 64, 64, 0.35)';
    for (const t of g.sol) if (t < cols * rows) ctx.fillRect((t % cols) * cw, Math.floor(t / cols) * ch, cw, ch);
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = 2;
    if (paint.tile >= 0 && paint.tile < cols * rows) ctx.strokeRect((paint.tile % cols) * cw + 1, Math.floor(paint.tile / cols) * ch + 1, cw - 2, ch - 2);
    shown = { ts, k, cols, rows };
  };
  canvas.addEventListener('click', (e) => {
    if (!shown) return;
    const r = canvas.getBoundingClientRect();
    const sx = canvas.width / Math.max(1, r.width), sy = canvas.height / Math.max(1, r.height);
    const col = Math.floor(((e.clientX - r.left) * sx) / (g.sw * shown.k));
    const row = Math.floor(((e.clientY - r.top) * sy) / (g.sh * shown.k));
    if (col < 0 || row < 0 || col >= shown.cols || row >= shown.rows) return;
    const live = s.layout.objects.find((x) => x.id === o.id);
    if (!live) return;
    paletteClick(s, paint, live, row * shown.cols + col);
    if (!paint.editSolids) draw();
    refresh();
  });
  draw();
  return canvas;
}

function importButton(s: Session, target: () => DocObject | undefined): HTMLElement {
  const input = h('input', { type: 'file', accept: 'image/*', hidden: true, 'aria-label': 'Imagen del tileset' });
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    if (file.size > MAX_IMAGE_BYTES) return s.say(TILESET_TOO_BIG);
    const reader = new FileReader();
    reader.onerror = () => s.say(TILESET_UNREADABLE);
    reader.onload = () => {
      const url = String(reader.result ?? '');
      const img = new Image();
      img.onerror = () => s.say(TILESET_UNREADABLE);
      img.onload = () => {
        const o = target();
        if (!o || !img.naturalWidth) return s.say(TILESET_UNREADABLE);
        s.step(() => (useImportedTileset(o, url, img.naturalWidth, img.naturalHeight) ? TILESET_LOADED : TILESET_UNREADABLE));
      };
      img.src = url;
    };
    reader.readAsDataURL(file);
  });
  return h('span', {}, input, h('button', { type: 'button', on: { click: () => input.click() } }, '🖼️ Importar tileset'));
}

export function tilemapFields(s: Session, o: DocObject, refresh: Refresh): HTMLElement[] {
  const paint = tilePaintOf(s);
  const id = o.id;
  const target = () => s.layout.objects.find((x) => x.id === id);
  const g = readGrid(o.tm);
  const change = (f: (o: DocObject, g: TileGrid) => void) => s.step(() => {
    const t = target();
    if (!t) return;
    const tg = readGrid(t.tm);
    f(t, tg);
    bumpGrid(tg);
  });
  const size = (label: string, value: number, set: (o: DocObject, g: TileGrid, v: number) => void) =>
    numberField(label, value, (v) => change((t, tg) => set(t, tg, v)));
  const tools = h('div', { class: 'tile-tools', role: 'group', 'aria-label': 'Herramientas de tiles' },
    ...TILE_TOOLS.map(({ tool, label }) => h('button', {
      type: 'button', class: paint.tool === tool ? 'on' : '', 'aria-pressed': String(paint.tool === tool),
      on: { click: () => { paint.tool = tool; refresh(); } },
    }, label)));
  return [
    size('Columnas', g.cols, (t, tg, v) => resizeTilemap(t, v, tg.rows, tg.tw, tg.th)),
    size('Filas', g.rows, (t, tg, v) => resizeTilemap(t, tg.cols, v, tg.tw, tg.th)),
    size('Tile ancho (mapa)', g.tw, (t, tg, v) => resizeTilemap(t, tg.cols, tg.rows, v, tg.th)),
    size('Tile alto (mapa)', g.th, (t, tg, v) => resizeTilemap(t, tg.cols, tg.rows, tg.tw, v)),
    size('Tile ancho (imagen)', g.sw, (_t, tg, v) => void (tg.sw = clampInt(v, TILE_MIN, TILE_MAX, tg.sw))),
    size('Tile alto (imagen)', g.sh, (_t, tg, v) => void (tg.sh = clampInt(v, TILE_MIN, TILE_MAX, tg.sh))),
    tools,
    checkField('Pintar en el lienzo', paint.painting, (v) => { paint.painting = v; refresh(); }),
    h('button', {
      type: 'button', class: paint.editSolids ? 'on' : '', 'aria-pressed': String(paint.editSolids),
      on: { click: () => { paint.editSolids = !paint.editSolids; refresh(); } },
    }, '🧱 Editar sólidos'),
    palette(s, o, paint, refresh),
    importButton(s, target),
    h('button', { type: 'button', on: { click: () => change((t) => useExampleTileset(t)) } }, '↺ Tileset de ejemplo'),
    h('button', { type: 'button', class: 'danger', on: { click: () => change((_t, tg) => tg.d.fill(-1)) } }, '🗑 Vaciar mapa'),
  ];
}

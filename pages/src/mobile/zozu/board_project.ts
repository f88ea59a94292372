// A board is a small project: one layout, one sprite "Pizarra" with one animation, one layer and
// one frame, plus the member `wb` (size, background, board id). Boards live in the device store
// like projects but are listed only in "Mis pizarras".

import { allocId, createEmptyProject, newPid, type Animation, type DocObject, type Project } from '../../engine/doc/index';
import { isUsableRecord } from '../store/records';

export const BOARD_SIZES: ReadonlyArray<readonly [number, number]> = [[320, 180], [640, 360], [960, 540], [1280, 720]];
export const DEFAULT_SIZE: readonly [number, number] = [640, 360];
/** [label, colour]; an empty colour is a transparent board. */
export const BACKGROUNDS: ReadonlyArray<readonly [string, string]> = [['Blanco', '#ffffff'], ['Papel', '#f3efe2'], ['Pizarrón', '#1f2430'], ['Transparente', '']];
export const DEFAULT_BOARD_NAME = 'Lluvia de ideas';
export const BOARD_OBJECT = 'Pizarra';
/** A board received from a Host: shown and edited, never written to the device. */
export const GUEST_MARK = '_guestBoard';
export const MAX_BOARD_SIDE = 4096;

export interface BoardMeta {
  v: 1;
  id: string;
  w: number;
  h: number;
  bg: string;
}

export const newBoardId = (now = Date.now()) => 'wb' + now.toString(36);

/** A new board project; `name` empty gives "Pizarra". */
export function createBoard(name: string, w: number, h: number, bg: string, now = Date.now()): Project {
  const doc = createEmptyProject(name.trim() || BOARD_OBJECT);
  doc.pid = newPid(now);
  const layout = doc.layouts[0];
  layout.w = Math.max(layout.w, w);
  layout.h = Math.max(layout.h, h);
  const anim: Animation = { id: allocId(doc), name: BOARD_OBJECT, fps: 8, loop: true, cw: w, ch: h, layers: [], frames: [] };
  const layerId = allocId(doc);
  anim.layers = [{ id: layerId, name: BOARD_OBJECT, vis: true, lock: false, op: 100, bl: 'normal' }];
  anim.frames = [{ id: allocId(doc), d: '', cels: {} as unknown as unknown[] }];
  const obj: DocObject = {
    id: allocId(doc), name: BOARD_OBJECT, type: 'sprite', layer: layout.active, x: w / 2, y: h / 2, w, h,
    color: '#8a8d96', anims: [anim], cur: anim.id, ptpl: true, dz: true, glob: true,
  };
  layout.objects.push(obj);
  doc.wb = { v: 1, id: newBoardId(now), w, h, bg } satisfies BoardMeta;
  return doc;
}

/** The board member of a document, checked, or null when the document is not a board. */
export function boardMeta(data: Record<string, unknown> | Project): BoardMeta | null {
  const wb = (data as Record<string, unknown>).wb as Record<string, unknown> | undefined;
  if (!wb || typeof wb !== 'object') return null;
  const side = (v: unknown) => Number.isInteger(v) && (v as number) >= 1 && (v as number) <= MAX_BOARD_SIDE;
  if (!side(wb.w) || !side(wb.h)) return null;
  return { v: 1, id: typeof wb.id === 'string' ? wb.id : '', w: wb.w as number, h: wb.h as number, bg: typeof wb.bg === 'string' ? wb.bg : '' };
}

export function boardObject(doc: Project): DocObject | undefined {
  return doc.layouts[0]?.objects.find((o) => o.type === 'sprite' && o.name === BOARD_OBJECT) ?? doc.layouts[0]?.objects.find((o) => o.type === 'sprite');
}

export const isGuestBoard = (doc: Project | null) => !!doc && doc[GUEST_MARK] === true;

/** The board a guest draws on: built from the Host's welcome, never saved. */
export function guestBoard(name: string, w: number, h: number, bg: string): Project {
  const doc = createBoard(name, w, h, bg);
  doc[GUEST_MARK] = true;
  return doc;
}

/** "Guardar copia": a new project id and board id, the name + " (copia)", never a guest board. */
export function copyOfBoard(doc: Project, now = Date.now()): Project {
  const copy = JSON.parse(JSON.stringify(doc)) as Project;
  delete copy[GUEST_MARK];
  copy.pid = newPid(now);
  copy.name = `${doc.name} (copia)`;
  const meta = boardMeta(copy);
  if (meta) copy.wb = { ...meta, id: newBoardId(now) };
  copy.updated = now;
  return copy;
}

export interface BoardRow {
  pid: string;
  name: string;
  updated: number;
  thumb: string;
  size: string;
  /** The board's background ('' = transparent), shown under the thumbnail. */
  bg: string;
}

/** "Mis pizarras": the stored boards, newest first, with their size "{w}×{h}". */
export function boardList(records: unknown[]): BoardRow[] {
  const rows: BoardRow[] = [];
  for (const r of records) {
    if (!isUsableRecord(r)) continue;
    const meta = boardMeta(r.data);
    if (!meta) continue;
    rows.push({
      pid: r.pid,
      name: typeof r.name === 'string' && r.name ? r.name : BOARD_OBJECT,
      updated: typeof r.updated === 'number' ? r.updated : 0,
      thumb: typeof r.thumb === 'string' && r.thumb.startsWith('data:image/') ? r.thumb : '',
      size: `${meta.w}×${meta.h}`,
      bg: meta.bg,
    });
  }
  return rows.sort((a, b) => b.updated - a.updated);
}

/** The PNG's file name: runs of characters that file systems refuse become "_". */
export function pngName(boardName: string): string {
  return boardName.replace(/[\\/:*?"<>|]+/g, '_') + '.png';
}

/** The drawing over the board's background colour (a transparent board stays as drawn). */
export function overBackground(data: ArrayLike<number>, bg: string): Uint8ClampedArray {
  const out = new Uint8ClampedArray(data.length);
  out.set(data);
  const m = /^#([0-9a-f]{6})$/i.exec(bg);
  if (!m) return out;
  const n = parseInt(m[1], 16);
  const base = [(n >> 16) & 255, (n >> 8) & 255, n & 255];
  for (let i = 0; i < out.length; i += 4) {
    const a = out[i + 3] / 255;
    for (let c = 0; c < 3; c++) out[i + c] = Math.round(out[i + c] * a + base[c] * (1 - a));
    out[i + 3] = 255;
  }
  return out;
}

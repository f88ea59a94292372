// A board open in the sprite editor: its own bar ("Invitar", the room), the text tool, others'
// pointers, "Exportar PNG", "Limpiar pizarra", "Renombrar", and the end of a guest's board.

import type { Project } from '../../engine/doc/index';
import { storageGet, storageSet } from '../../common/storage';
import { encodePng } from '../../common/pixels/png';
import type { Bitmap } from '../../common/pixels/bitmap';
import { toRecord } from '../store/records';
import { renderSpriteEditor, type BoardEditor, type BoardHooks } from '../editors/sprite/view';
import type { App } from '../ui/app';
import { askText, button, h, sheet, toast } from '../ui/dom';
import { download } from '../ui/files';
import { boardMeta, boardObject, copyOfBoard, isGuestBoard, MAX_BOARD_SIDE, overBackground, pngName } from './board_project';
import { closeRoom, openInvite, startRoom } from './invite_dialog';
import { liveBoard, resetLiveBoard } from './live_board';
import { cleanText, TEXT_MAX, TEXT_SIZE_KEY, TEXT_SIZES, textSize } from './text_size';

/** Set before opening a board that must restart its room (after the system reloaded the page). */
let resumeRoom: { key: string; name: string; note: string } | null = null;
export function resumeRoomOnOpen(r: typeof resumeRoom): void {
  resumeRoom = r;
}

/** Leaves the board screen for the board list; the project is saved first. */
export async function leaveBoard(app: App): Promise<void> {
  await app.close('zozu');
}

function drawPointers(g: CanvasRenderingContext2D, zoom: number): void {
  const live = liveBoard();
  const members = live.members();
  const k = 1 / Math.max(zoom, 0.01);
  for (const p of live.pointers.shown(Date.now())) {
    const m = members.find((x) => x.id === p.id);
    if (!m) continue;
    g.save();
    g.globalAlpha = p.opacity;
    g.translate(p.x, p.y);
    g.scale(k, k);
    g.fillStyle = m.color;
    g.strokeStyle = '#000';
    g.lineWidth = 1.5;
    g.beginPath();
    g.moveTo(0, 0); g.lineTo(0, 18); g.lineTo(5, 13); g.lineTo(11, 17); g.closePath();
    g.fill(); g.stroke();
    g.font = 'bold 12px system-ui, sans-serif';
    const w = g.measureText(m.name).width + 8;
    g.fillRect(12, 16, w, 17);
    g.fillStyle = '#fff';
    g.fillText(m.name, 16, 29);
    g.restore();
  }
}

/** The typed text as a bitmap in the colour, bold, at the size (px). */
function textBitmap(text: string, colour: string, px: number): Bitmap {
  const c = document.createElement('canvas');
  const g = c.getContext('2d')!;
  const font = `bold ${px}px system-ui, sans-serif`;
  g.font = font;
  c.width = Math.max(1, Math.min(MAX_BOARD_SIDE, Math.ceil(g.measureText(text).width) + 2));
  c.height = Math.ceil(px * 1.3);
  g.font = font;
  g.fillStyle = colour;
  g.textBaseline = 'top';
  g.fillText(text, 1, Math.round(px * 0.1));
  const d = g.getImageData(0, 0, c.width, c.height);
  return { w: d.width, h: d.height, data: d.data };
}

/** Source-over of `src` onto `dst` with its top-left corner at (x, y). */
function stampOver(dst: Bitmap, src: Bitmap, x: number, y: number): void {
  for (let sy = 0; sy < src.h; sy++) {
    const ty = y + sy;
    if (ty < 0 || ty >= dst.h) continue;
    for (let sx = 0; sx < src.w; sx++) {
      const tx = x + sx;
      if (tx < 0 || tx >= dst.w) continue;
      const s = (sy * src.w + sx) * 4, t = (ty * dst.w + tx) * 4;
      const a = src.data[s + 3] / 255;
      if (!a) continue;
      const ta = dst.data[t + 3] / 255;
      const oa = a + ta * (1 - a);
      for (let c = 0; c < 3; c++) dst.data[t + c] = Math.round((src.data[s + c] * a + dst.data[t + c] * ta * (1 - a)) / oa);
      dst.data[t + 3] = Math.round(oa * 255);
    }
  }
}

async function placeText(editor: BoardEditor, x: number, y: number): Promise<void> {
  let px = textSize(storageGet(TEXT_SIZE_KEY));
  const text = await sheet<string>('Texto', (close) => {
    const input = h('input', { class: 'vm-input', maxlength: TEXT_MAX, placeholder: 'Escribe aquí', enterkeyhint: 'done' });
    input.addEventListener('keydown', (e) => { if (e.key === 'Enter') close(input.value); });
    const sizes = h('div', { class: 'vm-row zz-sizes', role: 'group', 'aria-label': 'Tamaño del texto' });
    const paint = () => sizes.replaceChildren(...TEXT_SIZES.map(([label, s]) => {
      const b = button(label, () => { px = s; storageSet(TEXT_SIZE_KEY, String(s)); paint(); }, 'btn small' + (s === px ? ' primary' : ''));
      b.setAttribute('aria-pressed', String(s === px));
      return b;
    }));
    paint();
    return [input, sizes, h('div', { class: 'vm-row end' }, button('Cancelar', () => close(null), 'btn ghost'), button('Poner texto', () => close(input.value), 'btn primary'))];
  });
  const clean = text === null ? '' : cleanText(text);
  if (!clean) return;
  const model = editor.model();
  const [r, g, b] = model.primary;
  const bitmap = textBitmap(clean, `rgb(${r},${g},${b})`, px);
  const err = model.editCel((cel) => stampOver(cel, bitmap, x, y));
  if (err) return void toast(err);
  editor.commit();
}

async function exportPng(doc: Project, editor: BoardEditor): Promise<void> {
  const meta = boardMeta(doc);
  const m = editor.model();
  const cel = m.cel(m.activeFrame, m.activeLayer.id);
  const flat = { w: cel.w, h: cel.h, data: overBackground(cel.data, meta?.bg ?? '') };
  toast(await download(pngName(doc.name), new Blob([encodePng(flat) as BlobPart], { type: 'image/png' }), 'image/png'));
}

/** A guest whose board ended: keep a copy of how it looked, or leave. */
export async function boardEnded(app: App, reason: string): Promise<void> {
  const live = liveBoard();
  const editor = live.editor;
  const doc = app.doc;
  const keep = await sheet<boolean>('Se terminó la pizarra', (close) => [
    h('p', {}, `${reason} Puedes guardar una copia de cómo quedó.`),
    h('div', { class: 'vm-row end' }, button('Salir sin guardar', () => close(false), 'btn ghost'), button('Guardar copia en mis pizarras', () => close(true), 'btn primary')),
  ]);
  resetLiveBoard();
  if (keep && doc && editor) {
    const m = editor.model();
    const anim = boardObject(doc)?.anims?.[0];
    if (anim) m.writeTo(anim);
    const copy = copyOfBoard(doc);
    try {
      await app.store.put(toRecord(copy));
      toast(`Se guardó «${copy.name}» en Mis pizarras`);
    } catch {
      toast('No se pudo guardar la copia en este dispositivo.');
    }
  }
  await leaveBoard(app);
}

export function renderBoard(app: App): Node {
  const doc = app.doc;
  const meta = doc ? boardMeta(doc) : null;
  const obj = doc ? boardObject(doc) : undefined;
  if (!doc || !meta || !obj) throw new Error('board not found');
  const guest = isGuestBoard(doc);
  const live = liveBoard();
  let editor: BoardEditor | null = null;
  const title = () => doc.name;
  const back = async () => {
    if (live.host && !(await closeRoom())) return;
    if (live.guest) resetLiveBoard();
    await leaveBoard(app);
  };
  const invite = button('Invitar', () => {
    if (guest) return void showMembers();
    if (live.host) openInvite(app);
    else void startRoom(app);
  }, 'btn small zz-invite-btn', guest ? 'Personas en la pizarra' : 'Invitar a la pizarra');
  if (guest) invite.textContent = 'Personas';
  const showMembers = () => void sheet<null>('En la pizarra', (close) => [
    h('ul', { class: 'zz-members' }, ...live.members().map((m) => h('li', {}, h('span', { class: 'zz-dot', style: `background:${m.color}` }), m.name + (m.host ? ' (Host)' : '')))),
    button('Listo', () => close(null), 'btn primary'),
  ]);
  const hooks: BoardHooks = {
    maxSide: MAX_BOARD_SIDE,
    saved: !guest,
    title,
    background: () => meta.bg,
    back: () => void back(),
    extra: [invite],
    menu: () => [
      ['png', 'Exportar PNG', () => editor && exportPng(doc, editor)],
      ['wipe', 'Limpiar pizarra', () => {
        if (!editor) return;
        const m = editor.model();
        m.clearSelection();
        const err = m.editCel((b) => b.data.fill(0));
        if (err) return void toast(err);
        editor.commit();
      }],
      ...(guest ? [] : [['rename', 'Renombrar', async () => {
        const n = await askText('Nombre de la pizarra', doc.name);
        if (n === null || !n.trim()) return;
        doc.name = n.trim();
        if (live.host) live.host.board.name = doc.name;
        document.querySelector('.vm-top-title b')!.textContent = doc.name;
        app.changed();
      }] as [string, string, () => unknown]]),
      ...(live.host ? [['close', 'Cerrar sala', async () => { await closeRoom(); }] as [string, string, () => unknown]] : []),
      ...(live.guest ? [['leave', 'Salir de la pizarra', () => void back()] as [string, string, () => unknown]] : []),
    ],
    attach: (e) => {
      editor = e;
      // Ink that shows on the board: light on the dark one, dark elsewhere.
      e.model().primary = meta.bg === '#1f2430' ? [255, 255, 255, 255] : [31, 36, 48, 255];
      live.attach(e, () => {
        e.draw();
        if (live.host) e.saveSoon();
      });
      if (resumeRoom) {
        const r = resumeRoom;
        resumeRoom = null;
        void startRoom(app, r);
      }
    },
    edited: () => live.sync?.edited(),
    pointer: (x, y) => {
      if (!live.room) return;
      const on = x !== null && y !== null && x >= 0 && y >= 0 && x < meta.w && y < meta.h;
      live.throttle.move(on ? x : null, on ? y : null);
    },
    overlay: drawPointers,
    text: (x, y) => { if (editor) void placeText(editor, x, y); },
  };
  return renderSpriteEditor(app, obj.id, hooks);
}

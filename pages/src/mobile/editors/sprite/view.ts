// The sprite editor screen: canvas with gestures, tools, palette, layers and the timeline.

import { allocId, pickedFileTooLarge, type Animation, type DocObject } from '../../../engine/doc/index';
import { copyToInstances, findObject } from '../../model/objects';
import { createBitmap, parseHex, toHex, type Bitmap, type Rgba } from '../../../common/pixels/bitmap';
import { BLEND_MODES } from '../../../common/pixels/blend';
import { fitInto } from '../../../common/pixels/draw';
import { encodePng } from '../../../common/pixels/png';
import type { App } from '../../ui/app';
import { askText, button, choose, confirmSheet, h, sheet, toast } from '../../ui/dom';
import { icon } from '../../ui/icons';
import { decodeGifFrames, decodeImageFile, download, pickFile } from '../../ui/files';
import { topBar } from '../../ui/top_bar';
import { imageDataToBitmap, prepareDecoder } from '../../../common/sprite/decode';
import { GestureTracker, type GestureAction } from './gestures';
import { SpriteModel, TOOLS, type Tool } from '../../../common/sprite/model';

const PALETTE = ['#000000', '#1d2b53', '#7e2553', '#008751', '#ab5236', '#5f574f', '#c2c3c7', '#fff1e8', '#ff004d', '#ffa300', '#ffec27', '#00e436', '#29adff', '#83769c', '#ff77a8', '#ffccaa'];
const IMPORT_MAX_SIDE = 512;
const PRESET_PALETTES: Record<string, string[]> = {
  'Clásica 16': PALETTE,
  'Consola portátil': ['#0f380f', '#306230', '#8bac0f', '#9bbc0f'],
  'Grises': ['#000000', '#333333', '#666666', '#999999', '#cccccc', '#ffffff'],
  'Atardecer': ['#1a1c2c', '#5d275d', '#b13e53', '#ef7d57', '#ffcd75', '#a7f070', '#38b764', '#257179', '#29366f', '#3b5dc9', '#41a6f6', '#73eff7', '#f4f4f4', '#94b0c2', '#566c86', '#333c57'],
};

interface ViewState { zoom: number; rot: number; ox: number; oy: number }

/** What the editor offers a shared board that draws with it. */
export interface BoardEditor {
  model(): SpriteModel;
  /** A stroke, a drag or a pan is in progress: the canvas must not change under the finger. */
  busy(): boolean;
  draw(): void;
  /** The board changed the pixels itself (text, clearing): one edit, as if drawn. */
  commit(): void;
  /** Others changed the pixels: write them into the project a little later. */
  saveSoon(): void;
}

/** What a shared board adds to the editor: its own bar, menu, text tool, pointers and patches. */
export interface BoardHooks {
  maxSide: number;
  /** Kept on the device (a guest's board is not). */
  saved: boolean;
  title(): string;
  /** '' = transparent. */
  background(): string;
  back(): void;
  extra: Node[];
  menu(): Array<[string, string, () => unknown]>;
  attach(editor: BoardEditor): void;
  /** After every change of the pixels: strokes, undo, redo and whole-canvas edits. */
  edited(): void;
  pointer(x: number | null, y: number | null): void;
  overlay(g: CanvasRenderingContext2D, zoom: number): void;
  text(x: number, y: number): void;
}

const BOARD_WRITE_DELAY_MS = 600;

export function renderSpriteEditor(app: App, objId: unknown, board?: BoardHooks): Node {
  const doc = app.doc!;
  const obj = typeof objId === 'number' ? findObject(doc, objId) : undefined;
  if (!obj || obj.type !== 'sprite') throw new Error('sprite not found');
  const root = h('div', { class: 'sp-editor' + (board ? ' sp-board' : '') }, h('p', { class: 'vm-empty' }, 'Cargando…'));
  void prepareDecoder(obj.anims ?? []).then((decode) => build(app, obj, root, decode, board));
  return root;
}

function build(app: App, obj: DocObject, root: HTMLElement, decode: Parameters<typeof SpriteModel.fromAnimation>[2], board?: BoardHooks): void {
  const doc = app.doc!;
  if (!Array.isArray(obj.anims) || !obj.anims.length) {
    obj.anims = [{ id: allocId(doc), name: 'Idle', fps: 8, loop: true, cw: 32, ch: 32, frames: [] }];
    obj.cur = obj.anims[0].id;
  }
  let anim: Animation = obj.anims.find((a) => a.id === obj.cur) ?? obj.anims[0];
  let model = SpriteModel.fromAnimation(anim, () => allocId(doc), decode, board?.maxSide);
  let tool: Tool = 'pencil';
  let onion = true;
  let playing = 0;
  const view: ViewState = { zoom: 0, rot: 0, ox: 0, oy: 0 };
  const tracker = new GestureTracker(app.settings);

  // --- saving the animation back into the document -----------------------------------
  const write = () => {
    model.writeTo(anim);
    obj.cur = anim.id;
    copyToInstances(doc, obj, ['anims', 'cur']);
    app.changed();
  };
  // A board's canvas is large: its picture is written some time after the last edit, not at each.
  let writeTimer: ReturnType<typeof setTimeout> | undefined;
  const saveSoon = () => {
    if (!board?.saved) return;
    clearTimeout(writeTimer);
    writeTimer = setTimeout(() => { writeTimer = undefined; write(); }, BOARD_WRITE_DELAY_MS);
  };
  const commit = () => {
    if (!board) return write();
    board.edited();
    saveSoon();
  };
  const flushWrite = () => {
    if (writeTimer === undefined) return;
    clearTimeout(writeTimer);
    writeTimer = undefined;
    write();
  };

  // --- canvas ----------------------------------------------------------------------------
  const canvas = h('canvas', { class: 'sp-canvas', 'aria-label': 'Lienzo' });
  const stage = h('div', { class: 'sp-stage' }, canvas);
  const off = document.createElement('canvas');
  const touchLayer = h('div', { class: 'sp-touches' });
  stage.append(touchLayer);

  const matrix = () => {
    const r = stage.getBoundingClientRect();
    return new DOMMatrix().translate(r.width / 2 + view.ox, r.height / 2 + view.oy).rotate(view.rot).scale(view.zoom).translate(-model.w / 2, -model.h / 2);
  };
  const toCanvas = (cx: number, cy: number) => {
    const r = stage.getBoundingClientRect();
    const p = matrix().inverse().transformPoint(new DOMPoint(cx - r.left, cy - r.top));
    return { x: p.x, y: p.y };
  };
  const putBitmap = (g: CanvasRenderingContext2D, b: Bitmap, alpha = 1) => {
    off.width = b.w;
    off.height = b.h;
    off.getContext('2d')!.putImageData(new ImageData(new Uint8ClampedArray(b.data), b.w, b.h), 0, 0);
    g.globalAlpha = alpha;
    g.drawImage(off, 0, 0);
    g.globalAlpha = 1;
  };
  const draw = () => {
    const r = stage.getBoundingClientRect();
    if (!r.width || !r.height) return;
    const dpr = window.devicePixelRatio || 1;
    // A board is wider than a phone: it fits whole at first, even below one screen pixel per pixel.
    if (!view.zoom) view.zoom = board ? Math.min(r.width / model.w, r.height / model.h) * 0.95 : Math.max(1, Math.floor(Math.min(r.width / model.w, r.height / model.h) * 0.85));
    canvas.width = Math.round(r.width * dpr);
    canvas.height = Math.round(r.height * dpr);
    const g = canvas.getContext('2d')!;
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(0, 0, canvas.width, canvas.height);
    g.setTransform(new DOMMatrix().scale(dpr).multiply(matrix()));
    g.imageSmoothingEnabled = false;
    const cell = Math.max(1, Math.round(model.w / 16));
    const bg = board?.background();
    if (bg) {
      g.fillStyle = bg;
      g.fillRect(0, 0, model.w, model.h);
    } else for (let y = 0; y < model.h; y += cell) for (let x = 0; x < model.w; x += cell) {
      g.fillStyle = ((x + y) / cell) % 2 ? '#3a3d4a' : '#2c2f3a';
      g.fillRect(x, y, cell, cell);
    }
    if (onion && !playing && model.frame > 0) putBitmap(g, model.flatFrame(model.frames[model.frame - 1]), 0.3);
    if (onion && !playing && model.frame + 1 < model.frames.length) putBitmap(g, model.flatFrame(model.frames[model.frame + 1]), 0.12);
    putBitmap(g, model.flatFrame());
    if (model.selection) {
      g.fillStyle = 'rgba(80,160,255,0.28)';
      for (let i = 0; i < model.selection.length; i++) if (model.selection[i]) g.fillRect(i % model.w, Math.floor(i / model.w), 1, 1);
    }
    if (app.settings.grid && view.zoom * dpr >= 6) {
      g.strokeStyle = 'rgba(255,255,255,0.08)';
      g.lineWidth = 1 / view.zoom;
      g.beginPath();
      for (let x = 0; x <= model.w; x++) { g.moveTo(x, 0); g.lineTo(x, model.h); }
      for (let y = 0; y <= model.h; y++) { g.moveTo(0, y); g.lineTo(model.w, y); }
      g.stroke();
    }
    board?.overlay(g, view.zoom);
  };

  // --- gestures ----------------------------------------------------------------------------
  let pan: { x: number; y: number } | null = null;
  const pixelTool = () => !['picker', 'select', 'wand', 'hand', 'text'].includes(tool);
  const handle = (a: GestureAction) => {
    switch (a.kind) {
      case 'draw-start': {
        if (playing) stopPlay();
        if (tool === 'hand') { pan = { x: a.x, y: a.y }; break; }
        const p = toCanvas(a.x, a.y);
        if (tool === 'text') { board?.text(Math.floor(p.x), Math.floor(p.y)); break; }
        const err = model.begin(tool, p.x, p.y);
        if (err) toast(err);
        if (tool === 'picker') refreshPalette();
        break;
      }
      case 'draw-move':
        if (pan) { view.ox += a.x - pan.x; view.oy += a.y - pan.y; pan = { x: a.x, y: a.y }; break; }
        { const p = toCanvas(a.x, a.y); model.drag(p.x, p.y); }
        break;
      case 'draw-end':
        if (pan) { pan = null; break; }
        { const was = model.history.canUndo; model.end(); if (pixelTool() || model.history.canUndo !== was) commit(); }
        if (tool === 'move' || tool === 'select' || tool === 'wand') refreshTools();
        break;
      case 'draw-cancel':
        pan = null;
        model.cancel();
        break;
      case 'view': {
        const r = stage.getBoundingClientRect();
        const zoom = Math.max(0.5, Math.min(64, view.zoom * a.scale));
        const k = zoom / view.zoom;
        // Zoom and turn about the fingers' centre.
        const px = a.cx - r.left - r.width / 2, py = a.cy - r.top - r.height / 2;
        const rad = (a.rotate * Math.PI) / 180;
        const dx = view.ox - px, dy = view.oy - py;
        view.ox = px + (dx * Math.cos(rad) - dy * Math.sin(rad)) * k + a.dx;
        view.oy = py + (dx * Math.sin(rad) + dy * Math.cos(rad)) * k + a.dy;
        view.zoom = zoom;
        view.rot = (view.rot + a.rotate) % 360;
        break;
      }
      case 'undo': doUndo(); break;
      case 'redo': doRedo(); break;
    }
    draw();
  };
  const info = (e: PointerEvent) => ({ id: e.pointerId, x: e.clientX, y: e.clientY, type: e.pointerType, t: e.timeStamp });
  const touches = new Map<number, HTMLElement>();
  const showTouch = (e: PointerEvent, end = false) => {
    if (!app.settings.touches) return;
    const r = stage.getBoundingClientRect();
    let dot = touches.get(e.pointerId);
    if (end) { dot?.remove(); touches.delete(e.pointerId); return; }
    if (!dot) { dot = h('span', { class: 'sp-touch' }); touchLayer.append(dot); touches.set(e.pointerId, dot); }
    dot.style.transform = `translate(${e.clientX - r.left}px, ${e.clientY - r.top}px)`;
  };
  canvas.addEventListener('pointerdown', (e) => {
    canvas.setPointerCapture(e.pointerId);
    tracker.options = app.settings;
    showTouch(e);
    for (const a of tracker.down(info(e))) handle(a);
  });
  canvas.addEventListener('pointermove', (e) => {
    showTouch(e);
    for (const a of tracker.move(info(e))) handle(a);
    if (board) { const p = toCanvas(e.clientX, e.clientY); board.pointer(Math.floor(p.x), Math.floor(p.y)); }
  });
  canvas.addEventListener('pointerleave', () => board?.pointer(null, null));
  const up = (e: PointerEvent) => { showTouch(e, true); for (const a of tracker.up(info(e))) handle(a); };
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', up);
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    handle({ kind: 'view', dx: 0, dy: 0, scale: e.deltaY < 0 ? 1.15 : 1 / 1.15, rotate: 0, cx: e.clientX, cy: e.clientY });
  }, { passive: false });

  // --- undo / redo ---------------------------------------------------------------------
  const doUndo = () => { if (model.undo()) { commit(); refreshAll(); } else toast('Nada que deshacer'); };
  const doRedo = () => { if (model.redo()) { commit(); refreshAll(); } else toast('Nada que rehacer'); };

  // --- tools -------------------------------------------------------------------------------
  const tools = h('div', { class: 'sp-tools', role: 'toolbar', 'aria-label': 'Herramientas' });
  const refreshTools = () => {
    const list: ReadonlyArray<readonly [Tool, string]> = board ? [...TOOLS, ['text', 'Texto']] : TOOLS;
    tools.replaceChildren(...list.map(([k, label]) => {
      const b = button(icon(k), () => { tool = k; refreshTools(); }, 'btn tool' + (tool === k ? ' on' : ''), label);
      b.setAttribute('aria-pressed', String(tool === k));
      return b;
    }), layersToggle);
  };

  // --- palette -----------------------------------------------------------------------------
  const paletteBox = h('div', { class: 'sp-palette' });
  // The project's palette (`spal`) is shared by every sprite; empty means the built-in one.
  const docPalette = () => (Array.isArray(doc.spal) ? doc.spal.filter((c): c is string => typeof c === 'string' && /^#[0-9a-f]{6}$/i.test(c)) : []);
  const paletteMenu = async () => {
    const k = await choose('Paleta', [
      ['add', `Añadir ${toHex(model.primary)} a la paleta del proyecto`],
      ['remove', `Quitar ${toHex(model.primary)} de la paleta`],
      ...Object.keys(PRESET_PALETTES).map((name) => [`preset:${name}`, `Usar la paleta «${name}»`] as [string, string]),
    ]);
    if (!k) return;
    const current = docPalette().length ? docPalette() : [...PALETTE];
    const hex = toHex(model.primary);
    if (k === 'add' && !current.includes(hex)) doc.spal = [...current, hex];
    else if (k === 'remove') doc.spal = current.filter((c) => c.toLowerCase() !== hex);
    else if (k.startsWith('preset:')) doc.spal = [...PRESET_PALETTES[k.slice(7)]];
    app.changed();
    refreshPalette();
  };
  const refreshPalette = () => {
    const colour = h('input', { type: 'color', class: 'sp-colour', value: toHex(model.primary), 'aria-label': 'Color', on: { input: () => { model.primary = parseHex(colour.value); refreshPalette(); } } });
    const size = h('select', { class: 'vm-input small', 'aria-label': 'Tamaño del pincel', on: { change: () => { model.size = Number(size.value); } } },
      ...[1, 2, 3, 4, 6, 8].map((s) => h('option', { value: String(s), selected: model.size === s }, `${s} px`)));
    const fill = h('input', { type: 'checkbox', checked: model.filled, on: { change: () => { model.filled = fill.checked; } } });
    const tol = h('input', { type: 'range', min: 0, max: 128, value: String(model.tolerance), 'aria-label': 'Tolerancia', on: { input: () => { model.tolerance = Number(tol.value); } } });
    paletteBox.replaceChildren(
      colour,
      button('⋯', () => void paletteMenu(), 'btn icon tiny', 'Paleta'),
      ...(docPalette().length ? docPalette() : PALETTE).map((c) => h('button', { type: 'button', class: 'sp-swatch' + (toHex(model.primary) === c.toLowerCase() ? ' on' : ''), style: `background:${c}`, 'aria-label': c, on: { click: () => { model.primary = parseHex(c); refreshPalette(); } } })),
      size,
      h('label', { class: 'sp-opt' }, fill, 'Relleno de formas'),
      h('label', { class: 'sp-opt' }, 'Tolerancia', tol));
  };

  // --- layers ------------------------------------------------------------------------------
  const layersBox = h('aside', { class: 'sp-layers', 'aria-label': 'Capas' });
  const refreshLayers = () => {
    const rows = [...model.layers.keys()].reverse().map((i) => {
      const l = model.layers[i];
      const op = h('input', { type: 'range', min: 0, max: 100, value: String(l.op), 'aria-label': `Opacidad de ${l.name}`, on: { change: () => { model.setLayer(i, { op: Number(op.value) }); commit(); draw(); } } });
      const bl = h('select', { class: 'vm-input small', 'aria-label': `Fusión de ${l.name}`, on: { change: () => { model.setLayer(i, { bl: bl.value as typeof l.bl }); commit(); draw(); } } },
        ...BLEND_MODES.map(([k, label]) => h('option', { value: k, selected: l.bl === k }, label)));
      return h('li', { class: 'sp-layer' + (i === model.layer ? ' on' : ''), on: { click: () => { model.layer = i; refreshLayers(); } } },
        h('div', { class: 'vm-row' },
          button(l.vis ? '👁' : '–', () => { model.setLayer(i, { vis: !l.vis }); commit(); refreshLayers(); draw(); }, 'btn icon tiny', l.vis ? 'Ocultar capa' : 'Mostrar capa'),
          button(l.lock ? '🔒' : '🔓', () => { model.setLayer(i, { lock: !l.lock }); commit(); refreshLayers(); }, 'btn icon tiny', l.lock ? 'Desbloquear capa' : 'Bloquear capa'),
          h('span', { class: 'sp-layer-name' }, l.name),
          button('✎', async () => { const n = await askText('Nombre de la capa', l.name); if (n) { model.setLayer(i, { name: n }); commit(); refreshLayers(); } }, 'btn icon tiny', 'Cambiar nombre de la capa')),
        h('div', { class: 'vm-row' }, op, bl));
    });
    layersBox.replaceChildren(
      h('div', { class: 'vm-row between' }, h('b', {}, 'Capas'), h('span', {},
        button('＋', () => { model.addLayer(); commit(); refreshAll(); }, 'btn icon tiny', 'Nueva capa'),
        button('▲', () => { model.moveLayer(1); commit(); refreshAll(); }, 'btn icon tiny', 'Subir capa'),
        button('▼', () => { model.moveLayer(-1); commit(); refreshAll(); }, 'btn icon tiny', 'Bajar capa'),
        button('🗑', () => { model.deleteLayer(); commit(); refreshAll(); }, 'btn icon tiny', 'Eliminar capa'))),
      h('ul', { class: 'sp-layer-list' }, ...rows));
  };

  // --- timeline ----------------------------------------------------------------------------
  const timeline = h('div', { class: 'sp-timeline' });
  const refreshTimeline = () => {
    const thumbs = model.frames.map((f, i) => {
      const c = h('canvas', { class: 'sp-frame-thumb', width: model.w, height: model.h });
      const flat = model.flatFrame(f);
      c.getContext('2d')!.putImageData(new ImageData(new Uint8ClampedArray(flat.data), flat.w, flat.h), 0, 0);
      return h('button', { type: 'button', class: 'sp-frame' + (i === model.frame ? ' on' : ''), 'aria-label': `Cuadro ${i + 1}`, on: { click: () => { stopPlay(); model.frame = i; refreshTimeline(); draw(); } } }, c, h('small', {}, String(i + 1)));
    });
    const fps = h('input', { type: 'number', class: 'vm-input tiny', min: 1, max: 60, value: String(anim.fps), 'aria-label': 'Cuadros por segundo', on: { change: () => { anim.fps = Math.max(1, Math.min(60, Math.round(Number(fps.value) || 8))); fps.value = String(anim.fps); commit(); } } });
    const loop = h('input', { type: 'checkbox', checked: anim.loop, on: { change: () => { anim.loop = loop.checked; commit(); } } });
    const oni = h('input', { type: 'checkbox', checked: onion, on: { change: () => { onion = oni.checked; draw(); } } });
    timeline.replaceChildren(
      h('div', { class: 'sp-frames' }, ...thumbs),
      h('div', { class: 'vm-row sp-frame-tools' },
        button(playing ? '■' : '⏵', () => (playing ? stopPlay() : startPlay()), 'btn icon', playing ? 'Detener' : 'Reproducir'),
        button('＋', () => { model.addFrame(); commit(); refreshAll(); }, 'btn icon', 'Nuevo cuadro'),
        button('⧉', () => { model.addFrame(true); commit(); refreshAll(); }, 'btn icon', 'Duplicar cuadro'),
        button('◀', () => { model.moveFrame(-1); commit(); refreshAll(); }, 'btn icon', 'Mover cuadro a la izquierda'),
        button('▶', () => { model.moveFrame(1); commit(); refreshAll(); }, 'btn icon', 'Mover cuadro a la derecha'),
        button('🗑', () => { model.deleteFrame(); commit(); refreshAll(); }, 'btn icon', 'Eliminar cuadro'),
        button('⏱', async () => {
          const v = await askText('Duración propia del cuadro (ms, vacío = según fps)', String(model.activeFrame.ms ?? ''));
          if (v === null) return;
          model.setFrameMs(v.trim() ? Number(v) : undefined); commit();
        }, 'btn icon', 'Duración del cuadro'),
        h('label', { class: 'sp-opt' }, fps, 'fps'),
        h('label', { class: 'sp-opt' }, loop, 'Bucle'),
        h('label', { class: 'sp-opt' }, oni, 'Papel cebolla')));
  };

  // --- playback ----------------------------------------------------------------------------
  const startPlay = () => {
    if (model.frames.length < 2) return;
    let last = performance.now();
    let acc = 0;
    const tick = (t: number) => {
      if (!playing || !root.isConnected) return;
      acc += t - last;
      last = t;
      let d = model.frameDuration(model.frame, anim.fps);
      while (acc >= d) {
        acc -= d;
        if (model.frame + 1 >= model.frames.length && !anim.loop) { stopPlay(); return; }
        model.frame = (model.frame + 1) % model.frames.length;
        d = model.frameDuration(model.frame, anim.fps);
      }
      draw();
      playing = requestAnimationFrame(tick);
    };
    playing = requestAnimationFrame(tick);
    refreshTimeline();
  };
  const stopPlay = () => {
    if (!playing) return;
    cancelAnimationFrame(playing);
    playing = 0;
    refreshTimeline();
    draw();
  };

  // --- animations and the menu ------------------------------------------------------------
  const animSelect = h('select', { class: 'vm-input small', 'aria-label': 'Animación', on: { change: () => switchAnim(Number(animSelect.value)) } });
  const refreshAnims = () => animSelect.replaceChildren(...obj.anims!.map((a) => h('option', { value: String(a.id), selected: a === anim }, a.name)));
  const switchAnim = (id: number) => {
    stopPlay();
    commit();
    anim = obj.anims!.find((a) => a.id === id) ?? anim;
    obj.cur = anim.id;
    model = SpriteModel.fromAnimation(anim, () => allocId(doc), decode);
    view.zoom = 0;
    refreshAll();
  };
  const importPicture = async (kind: 'image' | 'gif' | 'sheet') => {
    const file = await pickFile(kind === 'gif' ? 'image/gif,.gif' : 'image/*');
    if (!file) return;
    { const refusal = pickedFileTooLarge(file, 'image/*'); if (refusal) return void toast(refusal, 7000); }
    try {
      const pics = kind === 'gif' ? await decodeGifFrames(file) : [await decodeImageFile(file)];
      if (kind !== 'sheet' && pics.some((p) => p.width > IMPORT_MAX_SIDE || p.height > IMPORT_MAX_SIDE)) return void toast(`La imagen es demasiado grande: el máximo es ${IMPORT_MAX_SIDE} px por lado.`);
      if (kind === 'sheet') {
        const grid = await askText('Columnas × filas de la hoja (por ejemplo 4x1)', '4x1');
        const m = grid && /^(\d+)\s*[x×]\s*(\d+)$/i.exec(grid.trim());
        if (!m) return;
        model.addSheetFrames(imageDataToBitmap(pics[0]), Number(m[1]), Number(m[2]));
      } else {
        pics.forEach((p, i) => {
          if (i > 0) model.addFrame();
          model.pasteBitmap(fitInto(imageDataToBitmap(p), model.w, model.h));
        });
      }
      commit();
      refreshAll();
    } catch (err) {
      toast('No se pudo leer la imagen: el archivo parece estar dañado o no es del tipo esperado.');
      void err;
    }
  };
  const exportPng = async (sheetAll: boolean) => {
    let b: Bitmap;
    if (sheetAll) {
      b = createBitmap(model.w * model.frames.length, model.h);
      model.frames.forEach((f, i) => {
        const flat = model.flatFrame(f);
        for (let y = 0; y < model.h; y++) b.data.set(flat.data.subarray(y * model.w * 4, (y + 1) * model.w * 4), (y * b.w + i * model.w) * 4);
      });
    } else b = model.flatFrame();
    const name = `${obj.name}_${anim.name}${sheetAll ? '_hoja' : '_' + (model.frame + 1)}.png`.replace(/[^\p{L}\p{Nd}_.-]+/gu, '_');
    toast(await download(name, new Blob([encodePng(b) as BlobPart], { type: 'image/png' }), 'image/png'));
  };
  const boardMenu = async () => {
    const extra = board!.menu();
    const k = await choose('Pizarra', [
      ...extra.map(([key, label]) => [key, label] as [string, string]),
      ['fit', 'Ajustar vista (zoom y giro)'], ['img', 'Importar imagen'], ['replace', 'Reemplazar color'],
      ['all', 'Seleccionar todo'], ['none', 'Quitar selección'], ['clear', 'Borrar selección'],
    ]);
    const own = extra.find(([key]) => key === k);
    if (own) await own[2]();
    else if (k) await menuAction(k);
    draw();
  };
  const menu = async () => {
    const k = await choose('Sprite', [
      ['newanim', 'Nueva animación'], ['renanim', 'Cambiar nombre de la animación'], ['delanim', 'Eliminar animación'],
      ['img', 'Importar imagen'], ['gif', 'Importar GIF'], ['sheet', 'Importar hoja de sprites'],
      ['png', 'Exportar PNG del cuadro'], ['pngsheet', 'Exportar hoja de sprites'],
      ['fit', 'Ajustar vista (zoom y giro)'], ['hitbox', 'Hitbox automática'], ['fliph', 'Voltear horizontal'], ['flipv', 'Voltear vertical'],
      ['replace', 'Reemplazar color'], ['all', 'Seleccionar todo'], ['none', 'Quitar selección'], ['clear', 'Borrar selección'],
    ]);
    await menuAction(k);
    draw();
  };
  const menuAction = async (k: string | null) => {
    if (k === 'newanim') {
      const name = await askText('Nueva animación', 'Animación');
      if (!name) return;
      const a: Animation = { id: allocId(doc), name: name.trim() || 'Animación', fps: 8, loop: true, cw: model.w, ch: model.h, frames: [] };
      obj.anims!.push(a);
      refreshAnims();
      switchAnim(a.id);
    } else if (k === 'renanim') {
      const name = await askText('Nombre de la animación', anim.name);
      if (!name || !name.trim()) return;
      anim.name = name.trim();
      commit();
      refreshAnims();
    } else if (k === 'delanim') {
      if (obj.anims!.length < 2) return void toast('Un sprite necesita al menos una animación.');
      if (!(await confirmSheet('Eliminar animación', `Se elimina «${anim.name}».`, 'Eliminar'))) return;
      obj.anims = obj.anims!.filter((a) => a !== anim);
      anim = obj.anims[0];
      obj.cur = anim.id;
      model = SpriteModel.fromAnimation(anim, () => allocId(doc), decode);
      copyToInstances(doc, obj, ['anims', 'cur']);
      app.changed();
      refreshAll();
    } else if (k === 'img' || k === 'gif' || k === 'sheet') await importPicture(k === 'img' ? 'image' : k);
    else if (k === 'png' || k === 'pngsheet') await exportPng(k === 'pngsheet');
    else if (k === 'fit') Object.assign(view, { zoom: 0, rot: 0, ox: 0, oy: 0 });
    else if (k === 'hitbox') {
      obj.hb = [{ id: allocId(doc), name: 'Hitbox 1', pts: model.autoHitbox() }];
      copyToInstances(doc, obj, ['hb']);
      app.changed();
      toast('Hitbox ajustada al dibujo');
    } else if (k === 'fliph' || k === 'flipv') report(model.flipLayer(k === 'fliph'));
    else if (k === 'replace') {
      const from = await sheet<Rgba>('Reemplazar color: toca el color que quieres cambiar', (close) => [
        h('div', { class: 'vm-choices swatches' }, ...usedColours(model).map((c) => h('button', { type: 'button', class: 'sp-swatch big', style: `background:${toHex(c)}`, 'aria-label': toHex(c), on: { click: () => close(c) } }))),
        button('Cancelar', () => close(null), 'btn ghost'),
      ]);
      if (from) report(model.replaceColour(from));
    } else if (k === 'all') model.selectAll();
    else if (k === 'none') model.clearSelection();
    else if (k === 'clear') report(model.deleteSelected());
  };
  const report = (err: string | null) => {
    if (err) return void toast(err);
    commit();
    refreshAll();
  };

  const refreshAll = () => {
    refreshTools();
    refreshPalette();
    refreshLayers();
    refreshTimeline();
    refreshAnims();
    draw();
  };

  const layersToggle = button('◫', () => root.classList.toggle('show-layers'), 'btn tool sp-layers-toggle', 'Mostrar capas');
  const undoButtons = [button('↶', doUndo, 'btn icon', 'Deshacer'), button('↷', doRedo, 'btn icon', 'Rehacer')];
  root.replaceChildren(
    board
      ? topBar(app, board.title(), () => { flushWrite(); board.back(); }, ...board.extra, ...undoButtons, button('⋯', () => void boardMenu(), 'btn icon', 'Más opciones'))
      : topBar(app, obj.name, () => { stopPlay(); commit(); app.show('workspace', 'objects'); }, animSelect, ...undoButtons, button('⋯', () => void menu(), 'btn icon', 'Más opciones')),
    h('div', { class: 'sp-main' }, tools, stage, layersBox),
    paletteBox,
    timeline,
  );
  refreshAll();
  board?.attach({ model: () => model, busy: () => model.stroking || pan !== null, draw, commit: () => { commit(); refreshPalette(); draw(); }, saveSoon });
  new ResizeObserver(() => draw()).observe(stage);
  const keys = (e: KeyboardEvent) => {
    if (!root.isConnected) return window.removeEventListener('keydown', keys);
    if ((e.target as HTMLElement).closest('input, select, textarea')) return;
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'z') { e.preventDefault(); (e.shiftKey ? doRedo : doUndo)(); }
    else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'y') { e.preventDefault(); doRedo(); }
  };
  window.addEventListener('keydown', keys);
  if (board) {
    // The page may be closed before the delayed write of a board's picture: write and save now.
    const hidden = () => {
      if (!root.isConnected) {
        window.removeEventListener('pagehide', hidden);
        return document.removeEventListener('visibilitychange', hidden);
      }
      if (document.visibilityState === 'visible') return;
      flushWrite();
      void app.saver.flush();
    };
    window.addEventListener('pagehide', hidden);
    document.addEventListener('visibilitychange', hidden);
  }
  // A debugging and test aid: the model of the open editor.
  (window as unknown as { vSprite?: () => SpriteModel }).vSprite = () => model;
}

function usedColours(m: SpriteModel): Rgba[] {
  const seen = new Map<string, Rgba>();
  const b = m.cel(m.activeFrame, m.activeLayer.id);
  for (let i = 0; i < b.data.length && seen.size < 48; i += 4) {
    if (b.data[i + 3] === 0) continue;
    const c: Rgba = [b.data[i], b.data[i + 1], b.data[i + 2], b.data[i + 3]];
    seen.set(c.join(','), c);
  }
  return [...seen.values()];
}


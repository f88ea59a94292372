// The sprite editor's model for one animation: layers, frames and their cels as bitmaps, the
// active layer and frame, the selection, the drawing tools and undo/redo. No DOM: the view feeds
// it canvas coordinates and draws what it answers.

import type { Animation, Frame } from '../../engine/doc/index';
import { cloneBitmap, createBitmap, getPixel, opaqueBounds, words, type Bitmap, type Rgba } from '../pixels/bitmap';
import { asBlendMode, type BlendMode } from '../pixels/blend';
import { drawEllipse, drawLine, drawRect, flip, moveSelection, rectMask, stamp } from '../pixels/draw';
import { floodFill, magicWand, replaceColour } from '../pixels/fill';
import { flatten } from '../pixels/flatten';
import { pngDataUrl } from '../pixels/png';
import { StepHistory } from './history';

export const TOOLS = [
  ['pencil', 'Lápiz'],
  ['eraser', 'Borrador'],
  ['fill', 'Relleno'],
  ['picker', 'Gotero'],
  ['line', 'Línea'],
  ['rect', 'Rectángulo'],
  ['ellipse', 'Elipse'],
  ['select', 'Selección'],
  ['wand', 'Varita mágica'],
  ['move', 'Mover / transformar'],
  ['hand', 'Mano'],
] as const;
/** "Texto" exists only on shared boards; the board places the text itself. */
export type Tool = (typeof TOOLS)[number][0] | 'text';

export interface LayerMeta {
  id: number;
  name: string;
  vis: boolean;
  lock: boolean;
  /** 0–100. */
  op: number;
  bl: BlendMode;
}

export interface FrameCels {
  id: number;
  ms?: number;
  cels: Map<number, Bitmap>;
}

interface Structure {
  layers: LayerMeta[];
  frames: FrameCels[];
  layer: number;
  frame: number;
}

export type Decode = (dataUrl: string) => Bitmap | null;

/** Why a stroke could not start, in the user's words. */
export const LAYER_LOCKED = 'La capa está bloqueada';
export const LAYER_HIDDEN = 'La capa está oculta';

function celsOf(frame: Frame): Map<string, string> {
  const out = new Map<string, string>();
  const c = frame.cels as unknown;
  if (c && typeof c === 'object' && !Array.isArray(c)) {
    for (const [k, v] of Object.entries(c)) if (typeof v === 'string') out.set(k, v);
  }
  return out;
}

export class SpriteModel {
  layers: LayerMeta[] = [];
  frames: FrameCels[] = [];
  layer = 0;
  frame = 0;
  selection: Uint8Array | null = null;
  primary: Rgba = [255, 255, 255, 255];
  size = 1;
  tolerance = 0;
  filled = false;
  readonly history = new StepHistory();
  /** Frames whose pixels changed since the animation was last written. */
  private dirty = new Set<number>();
  private stroke: { tool: Tool; x: number; y: number; lx: number; ly: number; before: Bitmap; bitmap: Bitmap; frameId: number; layerId: number; sel: Uint8Array | null } | null = null;

  constructor(public w: number, public h: number, private alloc: () => number) {}

  // --- loading and writing ---------------------------------------------------------------

  /** `maxSide`: sprites stay small; a shared board's canvas is larger. */
  static fromAnimation(anim: Animation, alloc: () => number, decode: Decode, maxSide = 512): SpriteModel {
    // Animations drawn elsewhere may carry no canvas size: the first picture gives it.
    const first = typeof anim.cw === 'number' ? null : (anim.frames ?? []).map((f) => decode(f.d)).find((b) => b);
    const w = clampSide(anim.cw ?? first?.w, maxSide), h = clampSide(anim.ch ?? first?.h ?? anim.cw, maxSide);
    const m = new SpriteModel(w, h, alloc);
    const metas = Array.isArray(anim.layers) ? (anim.layers as Record<string, unknown>[]) : [];
    for (const l of metas) {
      if (!l || typeof l !== 'object' || typeof l.id !== 'number') continue;
      m.layers.push({
        id: l.id, name: typeof l.name === 'string' ? l.name : 'Capa', vis: l.vis !== false, lock: l.lock === true,
        op: typeof l.op === 'number' ? Math.max(0, Math.min(100, l.op)) : 100, bl: asBlendMode(l.bl),
      });
    }
    if (!m.layers.length) m.layers.push(m.newLayerMeta('Capa 1'));
    for (const f of anim.frames ?? []) {
      const cels = new Map<number, Bitmap>();
      const stored = celsOf(f);
      for (const l of m.layers) {
        const url = stored.get(String(l.id));
        const b = url ? decode(url) : null;
        if (b) cels.set(l.id, m.fit(b));
      }
      if (!cels.size && typeof f.d === 'string') {
        const b = decode(f.d);
        if (b) cels.set(m.layers[0].id, m.fit(b));
      }
      m.frames.push({ id: f.id, ms: typeof f.ms === 'number' ? f.ms : undefined, cels });
    }
    if (!m.frames.length) m.frames.push({ id: alloc(), cels: new Map() });
    m.layer = m.layers.length - 1;
    return m;
  }

  /** Writes layers and frames back into the animation record; unchanged frames keep their data. */
  writeTo(anim: Animation): void {
    anim.cw = this.w;
    anim.ch = this.h;
    anim.layers = this.layers.map((l) => ({ ...l }));
    const old = new Map((anim.frames ?? []).map((f) => [f.id, f]));
    anim.frames = this.frames.map((f) => {
      const prev = old.get(f.id);
      let rec: Frame;
      if (prev && !this.dirty.has(f.id) && celsOf(prev).size === this.layers.length) {
        rec = prev;
      } else {
        const cels: Record<string, string> = {};
        for (const l of this.layers) cels[l.id] = pngDataUrl(this.cel(f, l.id));
        // A redrawn frame keeps what other editors stored on it (hitbox and image-point overrides).
        rec = { ...prev, id: f.id, d: pngDataUrl(this.flatFrame(f)), cels: cels as unknown as unknown[] };
      }
      if (f.ms !== undefined) rec.ms = f.ms;
      else delete rec.ms;
      return rec;
    });
    this.dirty.clear();
  }

  private fit(b: Bitmap): Bitmap {
    if (b.w === this.w && b.h === this.h) return b;
    const out = createBitmap(this.w, this.h);
    for (let y = 0; y < Math.min(b.h, this.h); y++) {
      out.data.set(b.data.subarray(y * b.w * 4, (y * b.w + Math.min(b.w, this.w)) * 4), y * this.w * 4);
    }
    return out;
  }

  private newLayerMeta(name: string): LayerMeta {
    return { id: this.alloc(), name, vis: true, lock: false, op: 100, bl: 'normal' };
  }

  // --- reading -----------------------------------------------------------------------------

  get activeLayer(): LayerMeta { return this.layers[this.layer]; }
  get activeFrame(): FrameCels { return this.frames[this.frame]; }

  cel(frame: FrameCels, layerId: number): Bitmap {
    let b = frame.cels.get(layerId);
    if (!b) {
      b = createBitmap(this.w, this.h);
      frame.cels.set(layerId, b);
    }
    return b;
  }

  flatFrame(f: FrameCels = this.activeFrame): Bitmap {
    return flatten(this.w, this.h, this.layers.map((l) => ({ bitmap: f.cels.get(l.id), vis: l.vis, op: l.op, bl: l.bl })));
  }

  frameDuration(i: number, fps: number): number {
    const ms = this.frames[i]?.ms;
    return typeof ms === 'number' && ms > 0 ? ms : 1000 / Math.max(1, fps);
  }

  /** The automatic hitbox: the box around every opaque pixel of every frame, in units of the
   * object's size (−0.5…0.5); the full rectangle when nothing is drawn. */
  autoHitbox(): Array<{ x: number; y: number }> {
    let x0 = this.w, y0 = this.h, x1 = 0, y1 = 0;
    for (const f of this.frames) {
      const b = opaqueBounds(this.flatFrame(f));
      if (!b) continue;
      x0 = Math.min(x0, b.x); y0 = Math.min(y0, b.y);
      x1 = Math.max(x1, b.x + b.w); y1 = Math.max(y1, b.y + b.h);
    }
    if (x1 <= x0) { x0 = 0; y0 = 0; x1 = this.w; y1 = this.h; }
    const u = (v: number, s: number) => Math.round((v / s - 0.5) * 1000) / 1000;
    return [
      { x: u(x0, this.w), y: u(y0, this.h) }, { x: u(x1, this.w), y: u(y0, this.h) },
      { x: u(x1, this.w), y: u(y1, this.h) }, { x: u(x0, this.w), y: u(y1, this.h) },
    ];
  }

  // --- pixel tools ---------------------------------------------------------------------------

  /** Starts a tool at canvas coordinates; answers a refusal sentence or null. */
  begin(tool: Tool, x: number, y: number): string | null {
    this.stroke = null;
    if (tool === 'hand' || tool === 'text') return null;
    if (tool === 'picker') {
      const c = getPixel(this.flatFrame(), Math.floor(x), Math.floor(y));
      if (c[3] > 0) this.primary = c;
      return null;
    }
    if (tool === 'select' || tool === 'wand') {
      if (tool === 'wand') this.setSelection(magicWand(this.cel(this.activeFrame, this.activeLayer.id), x, y, this.tolerance, true));
      this.stroke = tool === 'select' ? this.newStroke(tool, x, y) : null;
      return null;
    }
    const l = this.activeLayer;
    if (l.lock) return LAYER_LOCKED;
    if (!l.vis) return LAYER_HIDDEN;
    this.stroke = this.newStroke(tool, x, y);
    this.apply(x, y);
    return null;
  }

  drag(x: number, y: number): void {
    if (!this.stroke) return;
    this.apply(x, y);
    this.stroke.lx = x;
    this.stroke.ly = y;
  }

  end(): void {
    const s = this.stroke;
    this.stroke = null;
    if (!s || s.tool === 'select') return;
    const after = cloneBitmap(s.bitmap);
    if (after.data.every((v, i) => v === s.before.data[i])) return;
    this.pushPixels(s.frameId, s.layerId, s.before, after, s.sel, this.selection);
  }

  /** Drops the stroke in progress and puts its pixels back (a second finger arrived). */
  cancel(): void {
    const s = this.stroke;
    this.stroke = null;
    if (s && s.tool !== 'select') s.bitmap.data.set(s.before.data);
  }

  get stroking(): boolean { return this.stroke !== null; }

  private newStroke(tool: Tool, x: number, y: number) {
    const frame = this.activeFrame;
    const bitmap = this.cel(frame, this.activeLayer.id);
    return { tool, x, y, lx: x, ly: y, before: cloneBitmap(bitmap), bitmap, frameId: frame.id, layerId: this.activeLayer.id, sel: this.selection };
  }

  private apply(x: number, y: number): void {
    const s = this.stroke!;
    const b = s.bitmap;
    const paint = { colour: s.tool === 'eraser' ? null : this.primary, size: this.size, mask: this.selection };
    switch (s.tool) {
      case 'pencil':
      case 'eraser':
        drawLine(b, s.lx, s.ly, x, y, paint);
        break;
      case 'fill':
        if (x === s.x && y === s.y) floodFill(b, x, y, this.primary, this.tolerance, this.selection);
        break;
      case 'line':
      case 'rect':
      case 'ellipse':
        b.data.set(s.before.data);
        if (s.tool === 'line') drawLine(b, s.x, s.y, x, y, paint);
        else if (s.tool === 'rect') drawRect(b, s.x, s.y, x, y, paint, this.filled);
        else drawEllipse(b, s.x, s.y, x, y, paint, this.filled);
        break;
      case 'select':
        this.selection = Math.floor(x) === Math.floor(s.x) && Math.floor(y) === Math.floor(s.y) ? null : rectMask(this.w, this.h, s.x, s.y, x, y);
        break;
      case 'move':
        b.data.set(s.before.data);
        this.selection = s.sel ? moveSelection(b, x - s.x, y - s.y, s.sel) : null;
        if (!s.sel) moveSelection(b, x - s.x, y - s.y, null);
        break;
    }
    this.dirty.add(s.frameId);
  }

  private setSelection(mask: Uint8Array | null): void {
    this.selection = mask && mask.some((v) => v === 1) ? mask : null;
  }

  clearSelection(): void { this.selection = null; }

  selectAll(): void { this.selection = new Uint8Array(this.w * this.h).fill(1); }

  /** A whole-cel change of the active cel, recorded as one step. */
  editCel(fn: (b: Bitmap) => void): string | null {
    const l = this.activeLayer;
    if (l.lock) return LAYER_LOCKED;
    const frame = this.activeFrame;
    const b = this.cel(frame, l.id);
    const before = cloneBitmap(b);
    fn(b);
    this.dirty.add(frame.id);
    this.pushPixels(frame.id, l.id, before, cloneBitmap(b), this.selection, this.selection);
    return null;
  }

  deleteSelected(): string | null {
    const sel = this.selection;
    return this.editCel((b) => {
      for (let i = 0; i < this.w * this.h; i++) if (!sel || sel[i]) b.data.fill(0, i * 4, i * 4 + 4);
    });
  }

  flipLayer(horizontal: boolean): string | null { return this.editCel((b) => flip(b, horizontal)); }

  /** Palette colour replacement: every pixel of `from` on the active cel becomes the primary colour. */
  replaceColour(from: Rgba): string | null { return this.editCel((b) => replaceColour(b, from, this.primary)); }

  /** Puts an imported picture into the active cel. */
  pasteBitmap(src: Bitmap): string | null { return this.editCel((b) => b.data.set(this.fit(src).data)); }

  /** Replaces the active cel's pixels without an undo step (a shared board's update from others). */
  setCelPixels(data: ArrayLike<number>): void {
    const frame = this.activeFrame;
    this.cel(frame, this.activeLayer.id).data.set(data);
    this.dirty.add(frame.id);
  }

  /**
   * One undo step of a pixel edit. Only the changed pixels are kept and only they are written back,
   * so a large canvas keeps a small history and undoing never touches pixels the edit left alone
   * (on a shared board, others may have drawn there since).
   */
  private pushPixels(frameId: number, layerId: number, before: Bitmap, after: Bitmap, selBefore: Uint8Array | null, selAfter: Uint8Array | null): void {
    const change = pixelChange(before, after);
    const put = (colours: Uint8ClampedArray, sel: Uint8Array | null) => {
      const f = this.frames.find((x) => x.id === frameId);
      if (!f) return;
      if (change) writeChange(this.cel(f, layerId), change, colours);
      this.selection = sel;
      this.dirty.add(frameId);
      this.frame = Math.max(0, this.frames.indexOf(f));
    };
    this.history.push({ undo: () => put(change?.before ?? new Uint8ClampedArray(), selBefore), redo: () => put(change?.after ?? new Uint8ClampedArray(), selAfter) });
  }

  // --- layers and frames (structure) ---------------------------------------------------------

  private snapshot(): Structure {
    return {
      layers: this.layers.map((l) => ({ ...l })),
      frames: this.frames.map((f) => ({ id: f.id, ms: f.ms, cels: new Map(f.cels) })),
      layer: this.layer,
      frame: this.frame,
    };
  }

  private restore(s: Structure): void {
    this.layers = s.layers.map((l) => ({ ...l }));
    this.frames = s.frames.map((f) => ({ id: f.id, ms: f.ms, cels: new Map(f.cels) }));
    this.layer = Math.min(s.layer, this.layers.length - 1);
    this.frame = Math.min(s.frame, this.frames.length - 1);
    for (const f of this.frames) this.dirty.add(f.id);
  }

  /** Runs a change of layers or frames as one undoable step. */
  private structural(fn: () => void): void {
    const before = this.snapshot();
    fn();
    for (const f of this.frames) this.dirty.add(f.id);
    const after = this.snapshot();
    this.history.push({ undo: () => this.restore(before), redo: () => this.restore(after) });
  }

  addLayer(): void {
    this.structural(() => {
      const meta = this.newLayerMeta(`Capa ${this.layers.length + 1}`);
      this.layers.splice(this.layer + 1, 0, meta);
      this.layer += 1;
    });
  }

  deleteLayer(): void {
    if (this.layers.length < 2) return;
    this.structural(() => {
      const [gone] = this.layers.splice(this.layer, 1);
      for (const f of this.frames) f.cels.delete(gone.id);
      this.layer = Math.max(0, this.layer - 1);
    });
  }

  /** Moves the active layer up (+1) or down (−1) in the stack. */
  moveLayer(dir: 1 | -1): void {
    const j = this.layer + dir;
    if (j < 0 || j >= this.layers.length) return;
    this.structural(() => {
      [this.layers[this.layer], this.layers[j]] = [this.layers[j], this.layers[this.layer]];
      this.layer = j;
    });
  }

  setLayer(index: number, change: Partial<Omit<LayerMeta, 'id'>>): void {
    const l = this.layers[index];
    if (!l) return;
    this.structural(() => {
      if (change.name !== undefined) l.name = change.name.trim() || l.name;
      if (change.vis !== undefined) l.vis = change.vis;
      if (change.lock !== undefined) l.lock = change.lock;
      if (change.op !== undefined) l.op = Math.max(0, Math.min(100, Math.round(change.op)));
      if (change.bl !== undefined) l.bl = asBlendMode(change.bl);
    });
  }

  /** A new empty frame after the active one (or a copy of it). */
  addFrame(copy = false): void {
    this.structural(() => {
      const src = this.activeFrame;
      const cels = new Map<number, Bitmap>();
      if (copy) for (const [id, b] of src.cels) cels.set(id, cloneBitmap(b));
      this.frames.splice(this.frame + 1, 0, { id: this.alloc(), ms: copy ? src.ms : undefined, cels });
      this.frame += 1;
    });
  }

  deleteFrame(): void {
    if (this.frames.length < 2) return;
    this.structural(() => {
      this.frames.splice(this.frame, 1);
      this.frame = Math.min(this.frame, this.frames.length - 1);
    });
  }

  moveFrame(dir: 1 | -1): void {
    const j = this.frame + dir;
    if (j < 0 || j >= this.frames.length) return;
    this.structural(() => {
      [this.frames[this.frame], this.frames[j]] = [this.frames[j], this.frames[this.frame]];
      this.frame = j;
    });
  }

  setFrameMs(ms: number | undefined): void {
    this.structural(() => {
      this.activeFrame.ms = ms !== undefined && Number.isFinite(ms) && ms > 0 ? Math.round(ms) : undefined;
    });
  }

  /** Frames cut from a sprite sheet (cols × rows cells), appended after the active frame. */
  addSheetFrames(sheet: Bitmap, cols: number, rows: number): void {
    const cw = Math.floor(sheet.w / cols), ch = Math.floor(sheet.h / rows);
    if (cw < 1 || ch < 1) return;
    this.structural(() => {
      const layerId = this.activeLayer.id;
      let at = this.frame;
      for (let r = 0; r < rows; r++) {
        for (let c = 0; c < cols; c++) {
          const cell = createBitmap(cw, ch);
          for (let y = 0; y < ch; y++) {
            const s = ((r * ch + y) * sheet.w + c * cw) * 4;
            cell.data.set(sheet.data.subarray(s, s + cw * 4), y * cw * 4);
          }
          this.frames.splice(++at, 0, { id: this.alloc(), cels: new Map([[layerId, this.fit(cell)]]) });
        }
      }
      this.frame = at;
    });
  }

  undo(): boolean { this.stroke = null; return this.history.undo(); }
  redo(): boolean { this.stroke = null; return this.history.redo(); }
}

function clampSide(v: unknown, max: number): number {
  return typeof v === 'number' && Number.isFinite(v) ? Math.max(1, Math.min(max, Math.round(v))) : 32;
}

interface PixelChange {
  /** Indexes of the changed pixels. */
  at: Uint32Array;
  before: Uint8ClampedArray;
  after: Uint8ClampedArray;
}

function pixelChange(before: Bitmap, after: Bitmap): PixelChange | null {
  const a = words(before), b = words(after);
  const at: number[] = [];
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) at.push(i);
  if (!at.length) return null;
  const pick = (src: Bitmap) => {
    const out = new Uint8ClampedArray(at.length * 4);
    at.forEach((p, k) => out.set(src.data.subarray(p * 4, p * 4 + 4), k * 4));
    return out;
  };
  return { at: Uint32Array.from(at), before: pick(before), after: pick(after) };
}

function writeChange(b: Bitmap, change: PixelChange, colours: Uint8ClampedArray): void {
  change.at.forEach((p, k) => b.data.set(colours.subarray(k * 4, k * 4 + 4), p * 4));
}

// The drawing surface of the sprite tab: the frame's pixels magnified over a checkerboard, with
// zoom (wheel, buttons, fit), panning (middle button, Space + drag, the hand tool) and the
// pointer gestures of the drawing tools, which it hands to the sprite model.
import type { Bitmap } from '../../../common/pixels/bitmap';
import type { SpriteModel, Tool } from '../../../common/sprite/model';
import { ACCENT } from './draw_layout';
import { h } from './dom';

export interface SpriteCanvasHost {
  model(): SpriteModel | null;
  tool(): Tool;
  onion(): boolean;
  /** A gesture changed pixels: one step for the project. */
  committed(): void;
  /** A gesture ended without changing pixels (picker, selection): show its result, and any
   * change of the document that waited for the gesture. */
  touched(): void;
  say(text: string): void;
  zoomed(): void;
}

export const ZOOM_MIN = 0.25;
export const ZOOM_MAX = 64;
const CHECK_PX = 8;

type Pan = { x: number; y: number; px: number; py: number };

export class SpriteCanvas {
  readonly canvas = h('canvas', { class: 'sprite-canvas', tabindex: 0, 'aria-label': 'Lienzo del sprite' });
  readonly stage = h('div', { class: 'sprite-stage' }, this.canvas);
  /** Screen pixels per sprite pixel; 0 fits the sprite at the next drawing. */
  zoom = 0;
  private panX = 0;
  private panY = 0;
  private pan: Pan | null = null;
  private space = false;
  private pending = 0;
  private readonly off = document.createElement('canvas');
  private readonly resize = new ResizeObserver(() => this.draw());
  private readonly keys = (e: KeyboardEvent) => {
    if (e.code !== 'Space' || (e.target as HTMLElement | null)?.closest?.('input, textarea, select')) return;
    this.space = e.type === 'keydown';
    this.canvas.style.cursor = this.space ? 'grab' : '';
    if (this.space && e.target === this.canvas) e.preventDefault();
  };

  constructor(private readonly host: SpriteCanvasHost) {
    const c = this.canvas;
    c.addEventListener('pointerdown', (e) => this.down(e));
    c.addEventListener('pointermove', (e) => this.move(e));
    c.addEventListener('pointerup', (e) => this.up(e));
    c.addEventListener('pointercancel', () => this.cancel());
    c.addEventListener('wheel', (e) => this.wheel(e), { passive: false });
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    this.resize.observe(this.stage);
    window.addEventListener('keydown', this.keys);
    window.addEventListener('keyup', this.keys);
  }

  destroy(): void {
    this.resize.disconnect();
    window.removeEventListener('keydown', this.keys);
    window.removeEventListener('keyup', this.keys);
    cancelAnimationFrame(this.pending);
  }

  /** Fits the sprite at the next drawing and centres it. */
  fit(): void {
    this.zoom = 0;
    this.panX = this.panY = 0;
    this.draw();
  }

  /** Multiplies the zoom around the stage's centre (buttons) or a pointer position. */
  zoomBy(k: number, at?: { x: number; y: number }): void {
    const m = this.host.model();
    if (!m || !this.zoom) return;
    const z = Math.max(ZOOM_MIN, Math.min(ZOOM_MAX, this.zoom * k));
    const r = this.canvas.getBoundingClientRect();
    const px = at ? at.x - r.left : r.width / 2, py = at ? at.y - r.top : r.height / 2;
    const o = this.origin(m);
    const sx = (px - o.x) / this.zoom, sy = (py - o.y) / this.zoom;
    // The sprite point under the pointer stays under it.
    this.panX = px - sx * z - r.width / 2 + (m.w * z) / 2;
    this.panY = py - sy * z - r.height / 2 + (m.h * z) / 2;
    this.zoom = z;
    this.host.zoomed();
    this.draw();
  }

  draw(): void {
    if (this.pending) return;
    this.pending = requestAnimationFrame(() => {
      this.pending = 0;
      this.paint();
    });
  }

  private origin(m: SpriteModel): { x: number; y: number } {
    const r = this.canvas.getBoundingClientRect();
    return { x: Math.round(r.width / 2 + this.panX - (m.w * this.zoom) / 2), y: Math.round(r.height / 2 + this.panY - (m.h * this.zoom) / 2) };
  }

  /** Sprite coordinates of a pointer event. */
  private toSprite(e: PointerEvent, m: SpriteModel): { x: number; y: number } {
    const r = this.canvas.getBoundingClientRect();
    const o = this.origin(m);
    return { x: (e.clientX - r.left - o.x) / this.zoom, y: (e.clientY - r.top - o.y) / this.zoom };
  }

  private paint(): void {
    const c = this.canvas;
    const r = c.getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const W = Math.max(1, Math.round(r.width * dpr)), H = Math.max(1, Math.round(r.height * dpr));
    if (c.width !== W || c.height !== H) {
      c.width = W;
      c.height = H;
    }
    const g = c.getContext('2d');
    if (!g) return;
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.fillStyle = '#0b0c10';
    g.fillRect(0, 0, r.width, r.height);
    const m = this.host.model();
    if (!m || r.width < 2) return;
    if (!this.zoom) {
      const k = Math.min((r.width - 48) / m.w, (r.height - 48) / m.h);
      this.zoom = Math.max(ZOOM_MIN, Math.min(ZOOM_MAX, k >= 1 ? Math.floor(k) : k));
      this.host.zoomed();
    }
    const z = this.zoom, o = this.origin(m), w = m.w * z, hh = m.h * z;
    this.checkerboard(g, o.x, o.y, w, hh);
    if (this.host.onion() && m.frame > 0) this.put(g, m.flatFrame(m.frames[m.frame - 1]), o, z, 0.3);
    this.put(g, m.flatFrame(), o, z, 1);
    if (z >= 8) this.pixelGrid(g, m, o, z);
    if (m.selection) this.selectionBox(g, m, o, z);
    g.strokeStyle = ACCENT;
    g.lineWidth = 1;
    g.strokeRect(o.x - 0.5, o.y - 0.5, w + 1, hh + 1);
  }

  private checkerboard(g: CanvasRenderingContext2D, x: number, y: number, w: number, hh: number): void {
    g.save();
    g.beginPath();
    g.rect(x, y, w, hh);
    g.clip();
    g.fillStyle = '#3b3f4e';
    g.fillRect(x, y, w, hh);
    g.fillStyle = '#2a2d38';
    for (let j = 0; j * CHECK_PX < hh; j++) for (let i = j % 2; i * CHECK_PX < w; i += 2) g.fillRect(x + i * CHECK_PX, y + j * CHECK_PX, CHECK_PX, CHECK_PX);
    g.restore();
  }

  private put(g: CanvasRenderingContext2D, b: Bitmap, o: { x: number; y: number }, z: number, alpha: number): void {
    this.off.width = b.w;
    this.off.height = b.h;
    this.off.getContext('2d')!.putImageData(new ImageData(new Uint8ClampedArray(b.data), b.w, b.h), 0, 0);
    g.imageSmoothingEnabled = false;
    g.globalAlpha = alpha;
    g.drawImage(this.off, o.x, o.y, b.w * z, b.h * z);
    g.globalAlpha = 1;
  }

  private pixelGrid(g: CanvasRenderingContext2D, m: SpriteModel, o: { x: number; y: number }, z: number): void {
    g.strokeStyle = 'rgba(255, 255, 255, 0.07)';
    g.lineWidth = 1;
    g.beginPath();
    for (let i = 1; i < m.w; i++) {
      g.moveTo(o.x + i * z + 0.5, o.y);
      g.lineTo(o.x + i * z + 0.5, o.y + m.h * z);
    }
    for (let j = 1; j < m.h; j++) {
      g.moveTo(o.x, o.y + j * z + 0.5);
      g.lineTo(o.x + m.w * z, o.y + j * z + 0.5);
    }
    g.stroke();
  }

  /** The box around the selected pixels, dashed. */
  private selectionBox(g: CanvasRenderingContext2D, m: SpriteModel, o: { x: number; y: number }, z: number): void {
    const sel = m.selection!;
    let x0 = m.w, y0 = m.h, x1 = -1, y1 = -1;
    for (let y = 0; y < m.h; y++) {
      for (let x = 0; x < m.w; x++) {
        if (!sel[y * m.w + x]) continue;
        x0 = Math.min(x0, x); x1 = Math.max(x1, x);
        y0 = Math.min(y0, y); y1 = Math.max(y1, y);
      }
    }
    if (x1 < 0) return;
    g.save();
    g.setLineDash([4, 3]);
    g.strokeStyle = '#ffffff';
    g.strokeRect(o.x + x0 * z + 0.5, o.y + y0 * z + 0.5, (x1 - x0 + 1) * z - 1, (y1 - y0 + 1) * z - 1);
    g.restore();
  }

  // --- pointer ------------------------------------------------------------------------------

  private down(e: PointerEvent): void {
    const m = this.host.model();
    if (!m || !this.zoom) return;
    this.canvas.focus();
    this.canvas.setPointerCapture(e.pointerId);
    if (e.button === 1 || (e.button === 0 && (this.space || this.host.tool() === 'hand'))) {
      this.pan = { x: this.panX, y: this.panY, px: e.clientX, py: e.clientY };
      e.preventDefault();
      return;
    }
    if (e.button !== 0 || m.stroking) return;
    const p = this.toSprite(e, m);
    const refusal = m.begin(this.host.tool(), p.x, p.y);
    if (refusal) this.host.say(refusal);
    if (!m.stroking) this.host.touched();
    this.draw();
  }

  private move(e: PointerEvent): void {
    if (this.pan) {
      this.panX = this.pan.x + e.clientX - this.pan.px;
      this.panY = this.pan.y + e.clientY - this.pan.py;
      return this.draw();
    }
    const m = this.host.model();
    if (!m?.stroking) return;
    const p = this.toSprite(e, m);
    m.drag(p.x, p.y);
    this.draw();
  }

  private up(e: PointerEvent): void {
    if (this.canvas.hasPointerCapture(e.pointerId)) this.canvas.releasePointerCapture(e.pointerId);
    if (this.pan) {
      this.pan = null;
      return;
    }
    const m = this.host.model();
    if (!m?.stroking) return;
    const before = m.history.pushed;
    m.end();
    if (m.history.pushed !== before) this.host.committed();
    else this.host.touched();
    this.draw();
  }

  /** A lost pointer puts the stroke's pixels back. */
  private cancel(): void {
    this.pan = null;
    this.host.model()?.cancel();
    this.host.touched();
    this.draw();
  }

  private wheel(e: WheelEvent): void {
    e.preventDefault();
    this.zoomBy(e.deltaY < 0 ? 1.25 : 0.8, { x: e.clientX, y: e.clientY });
  }
}

// The centre canvas of a layout tab: redraws once per animation frame, turns mouse input into
// camera moves and layout-tool gestures, and takes object types dropped from the object browser.
import { fitCamera, toLayout, validCam, wheelZoom, type Cam } from '../model/camera';
import { gridOf } from '../model/grid';
import { LayoutTool } from '../model/layout_tool';
import { duplicateObjects } from '../model/objects';
import { selectedObjects } from '../model/selection';
import type { Session } from '../model/session';
import { h } from './dom';
import { drawScene } from './draw_layout';
import { tilePaintOf, type TilePaint } from '../model/tile_paint';
import { drawTileOverlay } from './tileset/overlay';

/** Data type of an object type dragged from the object browser. */
export const TYPE_DRAG = 'application/x-voran-type';

export class LayoutCanvas {
  readonly canvas = h('canvas', { id: 'layout-canvas', tabindex: '0' });
  readonly tool: LayoutTool;
  readonly tiles: TilePaint;
  private raf = 0;
  private pan: { x: number; y: number } | null = null;
  private space = false;
  /** Ends the window listeners when the editor screen goes away. */
  private readonly life = new AbortController();
  /** Frames drawn (read by the benchmark). */
  frames = 0;

  constructor(private readonly s: Session) {
    this.tool = new LayoutTool(s, () => this.cam().z);
    this.tiles = tilePaintOf(s);
    this.listen();
    const sizes = new ResizeObserver(() => this.redraw());
    sizes.observe(this.canvas);
    this.life.signal.addEventListener('abort', () => sizes.disconnect());
  }

  destroy(): void {
    this.life.abort();
    cancelAnimationFrame(this.raf);
  }

  private size(): { w: number; h: number } {
    return { w: this.canvas.clientWidth || 1, h: this.canvas.clientHeight || 1 };
  }

  /** The current layout's camera; a layout without one is fitted into the view. */
  cam(): Cam {
    const layout = this.s.layout;
    const cam = validCam(layout.cam);
    if (cam) return cam;
    const { w, h } = this.size();
    layout.cam = fitCamera(layout, w, h);
    return layout.cam;
  }

  fit(): void {
    const { w, h } = this.size();
    this.s.layout.cam = fitCamera(this.s.layout, w, h);
    this.redraw();
  }

  redraw(): void {
    if (this.raf) return;
    this.raf = requestAnimationFrame(() => {
      this.raf = 0;
      this.draw();
    });
  }

  draw(): void {
    const { w, h } = this.size();
    if (!this.canvas.isConnected) return;
    const dpr = window.devicePixelRatio || 1;
    const pw = Math.round(w * dpr), ph = Math.round(h * dpr);
    if (this.canvas.width !== pw || this.canvas.height !== ph) [this.canvas.width, this.canvas.height] = [pw, ph];
    const ctx = this.canvas.getContext('2d');
    if (!ctx) return;
    const layout = this.s.layout;
    const selected = selectedObjects(layout, this.s.selection);
    drawScene(ctx, {
      layout, cam: this.cam(), w, h, dpr, grid: gridOf(this.s.doc), selected,
      single: this.s.selection.single !== null ? selected[0] ?? null : null,
      guides: this.tool.guides, marquee: this.tool.marquee,
    }, () => this.redraw());
    const painted = this.tiles.target();
    if (painted) drawTileOverlay(ctx, { cam: this.cam(), w, h, dpr }, painted, this.tiles, () => this.redraw());
    this.frames++;
  }

  /** Canvas point of a mouse event → layout point. */
  point(e: MouseEvent): { x: number; y: number } {
    const r = this.canvas.getBoundingClientRect();
    const { w, h } = this.size();
    return toLayout(this.cam(), w, h, e.clientX - r.left, e.clientY - r.top);
  }

  private listen(): void {
    const c = this.canvas;
    const signal = this.life.signal;
    c.addEventListener('mousedown', (e) => this.down(e));
    window.addEventListener('mousemove', (e) => this.moveTo(e), { signal });
    window.addEventListener('mouseup', () => this.release(), { signal });
    c.addEventListener('wheel', (e) => {
      e.preventDefault();
      const cam = this.cam();
      cam.z = wheelZoom(cam.z, e.deltaY < 0);
      this.redraw();
    }, { passive: false });
    c.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('keydown', (e) => {
      if (e.code === 'Space' && document.activeElement === c) {
        this.space = true;
        e.preventDefault();
      }
    }, { signal });
    window.addEventListener('keyup', (e) => {
      if (e.code === 'Space') this.space = false;
    }, { signal });
    c.addEventListener('dragover', (e) => {
      if (e.dataTransfer?.types.includes(TYPE_DRAG)) e.preventDefault();
    });
    c.addEventListener('drop', (e) => this.drop(e));
  }

  private down(e: MouseEvent): void {
    this.canvas.focus();
    if (e.button === 1 || (e.button === 0 && this.space)) {
      e.preventDefault();
      this.pan = { x: e.clientX, y: e.clientY };
      return;
    }
    const p = this.point(e);
    if (this.tiles.down(p.x, p.y, e.button)) return this.redraw();
    if (e.button !== 0) return;
    this.tool.down(p.x, p.y, { shift: e.shiftKey, ctrl: e.ctrlKey || e.metaKey, alt: e.altKey });
    this.redraw();
  }

  private moveTo(e: MouseEvent): void {
    if (this.pan) {
      const cam = this.cam();
      cam.x -= (e.clientX - this.pan.x) / cam.z;
      cam.y -= (e.clientY - this.pan.y) / cam.z;
      this.pan = { x: e.clientX, y: e.clientY };
      return this.redraw();
    }
    if (this.tiles.busy || (!this.tool.busy && this.tiles.target() && e.target === this.canvas)) {
      const at = this.point(e);
      this.tiles.move(at.x, at.y);
      return this.redraw();
    }
    if (!this.tool.busy) return;
    const p = this.point(e);
    this.tool.move(p.x, p.y, { shift: e.shiftKey, ctrl: e.ctrlKey || e.metaKey, alt: e.altKey });
  }

  private release(): void {
    if (this.pan) {
      this.pan = null;
      return;
    }
    if (this.tiles.busy) {
      this.tiles.up();
      return this.redraw();
    }
    if (this.tool.busy) this.tool.up();
  }

  /** An object type dropped from the browser: a new instance of it at that point. */
  private drop(e: DragEvent): void {
    const id = Number(e.dataTransfer?.getData(TYPE_DRAG));
    const layout = this.s.layout;
    const rep = layout.objects.find((o) => o.id === id);
    if (!rep) return;
    e.preventDefault();
    const p = this.point(e);
    let copy = 0;
    this.s.step((doc) => {
      const [c] = duplicateObjects(doc, layout, [rep], Math.round(p.x - rep.x), Math.round(p.y - rep.y));
      c.layer = layout.active;
      delete c.gid;
      copy = c.id;
    });
    this.s.select([copy]);
  }
}

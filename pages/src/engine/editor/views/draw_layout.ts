// Drawing a layout in the editor: background, grid, the objects of the visible layers, the
// selection with its handles, the marquee, smart guides, the layout border and its label.
import type { DocObject, Layout } from '../../doc';
import type { Cam } from '../model/camera';
import type { GridSettings } from '../model/grid';
import type { GuideLine } from '../model/guides';
import { boundsOf, boxOf, corners, isDesignerTemplate, type Rect } from '../model/hit';
import { drawTilemap, viewOfContext } from '../../render';
import { drawGizmos } from './gizmos';

export const ACCENT = '#7c5cff';
const GAME_VIEW = { w: 1920, h: 1080, colour: '#35d0a5' };
const HANDLE_PX = 7;

export interface Scene {
  layout: Layout;
  cam: Cam;
  /** CSS pixels of the canvas and the device pixel ratio. */
  w: number;
  h: number;
  dpr: number;
  grid: GridSettings;
  selected: DocObject[];
  single: DocObject | null;
  guides: GuideLine[];
  marquee: Rect | null;
}

// Decoded pictures by source, the most recently drawn last. Every redrawn sprite frame is a new
// data URL, so the oldest are let go once the cache holds more than the editor could be drawing.
const images = new Map<string, HTMLImageElement>();
const IMAGES_KEPT = 1024;
export function imageOf(src: string, onLoad: () => void): HTMLImageElement | null {
  let img = images.get(src);
  if (img) images.delete(src);
  else {
    img = new Image();
    img.onload = onLoad;
    img.src = src;
  }
  images.set(src, img);
  if (images.size > IMAGES_KEPT) images.delete(images.keys().next().value as string);
  return img.complete && img.naturalWidth > 0 ? img : null;
}

function firstFrame(o: DocObject): string | null {
  const anim = o.anims?.find((a) => a.id === o.cur) ?? o.anims?.[0];
  const d = anim?.frames?.[0]?.d;
  return typeof d === 'string' && d ? d : null;
}

function roundRect(ctx: CanvasRenderingContext2D, w: number, h: number, r: number): void {
  ctx.beginPath();
  ctx.roundRect(-w / 2, -h / 2, w, h, Math.max(0, Math.min(r, w / 2, h / 2)));
}

function drawText(ctx: CanvasRenderingContext2D, text: string, size: number, colour: string, w: number, align = 'center'): void {
  ctx.fillStyle = colour;
  ctx.font = `${size}px system-ui, sans-serif`;
  ctx.textAlign = align === 'left' ? 'left' : 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, align === 'left' ? -w / 2 + 8 : 0, 0, Math.max(1, w));
}

/** One object around its centre (the context is already translated and rotated). */
function drawShape(ctx: CanvasRenderingContext2D, o: DocObject, redraw: () => void): void {
  const w = Math.abs(o.w), h = Math.abs(o.h);
  const colour = String(o.color ?? ACCENT);
  switch (o.type) {
    case 'text':
      return drawText(ctx, String(o.text ?? ''), Number(o.size) || 48, colour, w);
    case 'tiled': {
      const t = Math.max(8, Number(o.tile) || 64);
      ctx.fillStyle = colour;
      ctx.fillRect(-w / 2, -h / 2, w, h);
      ctx.fillStyle = String(o.color2 ?? '#2a2d3a');
      for (let y = 0; y < h; y += t) for (let x = (y / t) % 2 ? 0 : t; x < w; x += 2 * t) ctx.fillRect(-w / 2 + x, -h / 2 + y, Math.min(t, w - x), Math.min(t, h - y));
      return;
    }
    case 'particles':
      ctx.fillStyle = colour;
      for (let i = 0; i < 7; i++) {
        const a = (i / 7) * Math.PI * 2;
        ctx.beginPath();
        ctx.arc(Math.cos(a) * w * 0.3, Math.sin(a) * h * 0.3, Math.max(2, (Number(o.size) || 8) / 2), 0, Math.PI * 2);
        ctx.fill();
      }
      return;
    case 'textbox':
    case 'button':
      roundRect(ctx, w, h, Number(o.rad) || 0);
      ctx.fillStyle = colour;
      ctx.fill();
      if (o.type === 'textbox' && Number(o.bw)) {
        ctx.lineWidth = Number(o.bw);
        ctx.strokeStyle = String(o.bcolor ?? '#ffffff');
        ctx.stroke();
      }
      return drawText(ctx, String(o.text ?? ''), Number(o.size) || 32, String(o.tcolor ?? '#ffffff'), w, o.type === 'textbox' ? 'left' : 'center');
    case 'bar': {
      ctx.fillStyle = String(o.color2 ?? '#2a2d3a');
      ctx.fillRect(-w / 2, -h / 2, w, h);
      const k = Math.max(0, Math.min(1, (Number(o.bval) || 0) / (Number(o.bmax) || 100)));
      ctx.fillStyle = colour;
      ctx.fillRect(-w / 2, -h / 2, w * k, h);
      return;
    }
    case 'tilemap':
      // Drawn around the centre: the context is already at the object's position.
      drawTilemap(ctx, { x: 0, y: 0, tm: o.tm ?? (o.tm = {}), tsImg: o.tsImg }, viewOfContext(ctx), { onChange: redraw });
      ctx.strokeStyle = colour;
      ctx.lineWidth = 2 / (ctx.getTransform().a || 1);
      ctx.setLineDash([6, 4]);
      ctx.strokeRect(-w / 2, -h / 2, w, h);
      ctx.setLineDash([]);
      return;
    default: {
      const src = firstFrame(o);
      const img = src ? imageOf(src, redraw) : null;
      if (img) {
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(img, -w / 2, -h / 2, w, h);
      } else {
        ctx.fillStyle = colour;
        ctx.fillRect(-w / 2, -h / 2, w, h);
      }
    }
  }
}

export function drawObject(ctx: CanvasRenderingContext2D, o: DocObject, redraw: () => void): void {
  const op = Number.isFinite(o.op) ? Number(o.op) / 100 : 1;
  ctx.globalAlpha = Math.max(0, Math.min(1, op)) * (o.hid ? 0.35 : 1);
  ctx.save();
  ctx.translate(o.x, o.y);
  if (o.rot) ctx.rotate((Number(o.rot) * Math.PI) / 180);
  if (o.fx || o.fy) ctx.scale(o.fx ? -1 : 1, o.fy ? -1 : 1);
  drawShape(ctx, o, redraw);
  ctx.restore();
  ctx.globalAlpha = 1;
}

function drawGrid(ctx: CanvasRenderingContext2D, s: Scene): void {
  const g = s.grid;
  let cw = g.w, ch = g.h, major = g.major;
  // Cells are doubled until both sides are at least 7 screen pixels.
  while (cw * s.cam.z < 7 || ch * s.cam.z < 7) {
    cw *= 2;
    ch *= 2;
    major = Math.max(1, Math.round(major / 2));
  }
  const { w, h } = s.layout;
  ctx.strokeStyle = g.col;
  ctx.lineWidth = 1 / s.cam.z;
  const lines = (strong: boolean) => {
    ctx.globalAlpha = (g.op / 100) * (strong ? 2 : 1);
    ctx.beginPath();
    const x0 = g.ox - Math.ceil(g.ox / cw) * cw, y0 = g.oy - Math.ceil(g.oy / ch) * ch;
    for (let x = x0, i = 0; x <= w; x += cw, i++) if (x >= 0 && ((i - Math.round(-x0 / cw)) % major === 0) === strong) {
      ctx.moveTo(x, 0);
      ctx.lineTo(x, h);
    }
    for (let y = y0, i = 0; y <= h; y += ch, i++) if (y >= 0 && ((i - Math.round(-y0 / ch)) % major === 0) === strong) {
      ctx.moveTo(0, y);
      ctx.lineTo(w, y);
    }
    ctx.stroke();
  };
  lines(false);
  lines(true);
  ctx.globalAlpha = 1;
}

function drawSelection(ctx: CanvasRenderingContext2D, s: Scene): void {
  const px = 1 / s.cam.z;
  if (s.selected.length > 1) {
    const b = boundsOf(s.selected)!;
    ctx.setLineDash([6 * px, 4 * px]);
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = px;
    ctx.strokeRect(b.x0 - 4 * px, b.y0 - 4 * px, b.x1 - b.x0 + 8 * px, b.y1 - b.y0 + 8 * px);
    ctx.setLineDash([]);
    ctx.strokeStyle = ACCENT;
    for (const o of s.selected) {
      const r = boxOf(o);
      ctx.strokeRect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    }
  }
  const o = s.single;
  if (!o) return;
  const r = boxOf(o);
  const poly = o.hb?.[0]?.pts;
  if (Array.isArray(poly) && poly.length >= 3) {
    ctx.strokeStyle = 'rgba(53, 208, 165, 0.8)';
    ctx.lineWidth = px;
    ctx.beginPath();
    poly.forEach((p, i) => (i ? ctx.lineTo : ctx.moveTo).call(ctx, o.x + p.x * o.w, o.y + p.y * o.h));
    ctx.closePath();
    ctx.stroke();
  }
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 2 * px;
  ctx.strokeRect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  ctx.fillStyle = '#ffffff';
  for (const c of corners(o)) ctx.fillRect(c.x - HANDLE_PX * px / 2, c.y - HANDLE_PX * px / 2, HANDLE_PX * px, HANDLE_PX * px);
}

function drawGuides(ctx: CanvasRenderingContext2D, s: Scene): void {
  const px = 1 / s.cam.z;
  const half = { w: s.w / 2 / s.cam.z, h: s.h / 2 / s.cam.z };
  ctx.font = `${11 * px}px system-ui, sans-serif`;
  ctx.textBaseline = 'top';
  ctx.textAlign = 'left';
  for (const g of s.guides) {
    ctx.strokeStyle = g.layout ? ACCENT : '#ff4fa3';
    ctx.fillStyle = ctx.strokeStyle;
    ctx.lineWidth = px;
    ctx.beginPath();
    if (g.axis === 'x') {
      ctx.moveTo(g.pos, s.cam.y - half.h);
      ctx.lineTo(g.pos, s.cam.y + half.h);
      ctx.stroke();
      ctx.fillText(g.label, g.pos + 4 * px, s.cam.y - half.h + 6 * px);
    } else {
      ctx.moveTo(s.cam.x - half.w, g.pos);
      ctx.lineTo(s.cam.x + half.w, g.pos);
      ctx.stroke();
      ctx.fillText(g.label, s.cam.x - half.w + 6 * px, g.pos + 3 * px);
    }
  }
}

function drawFrame(ctx: CanvasRenderingContext2D, s: Scene): void {
  const px = 1 / s.cam.z;
  const { w, h } = s.layout;
  ctx.strokeStyle = ACCENT;
  ctx.lineWidth = 2 * px;
  ctx.strokeRect(0, 0, w, h);
  if (w > GAME_VIEW.w || h > GAME_VIEW.h) {
    ctx.strokeStyle = GAME_VIEW.colour;
    ctx.setLineDash([8 * px, 6 * px]);
    ctx.strokeRect(0, 0, GAME_VIEW.w, GAME_VIEW.h);
    ctx.setLineDash([]);
    ctx.fillStyle = GAME_VIEW.colour;
    ctx.font = `${12 * px}px system-ui, sans-serif`;
    ctx.textAlign = 'left';
    ctx.textBaseline = 'top';
    ctx.fillText('🎥 Vista de juego 1920 × 1080', 6 * px, 6 * px);
  }
  ctx.fillStyle = '#b9bccb';
  ctx.font = `${12 * px}px system-ui, sans-serif`;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'bottom';
  ctx.fillText(`${s.layout.name} · ${w} × ${h}`, 0, -6 * px);
}

export function drawScene(ctx: CanvasRenderingContext2D, s: Scene, redraw: () => void): void {
  ctx.setTransform(s.dpr, 0, 0, s.dpr, 0, 0);
  ctx.globalAlpha = 1;
  ctx.fillStyle = '#101218';
  ctx.fillRect(0, 0, s.w, s.h);
  ctx.translate(s.w / 2, s.h / 2);
  ctx.scale(s.cam.z, s.cam.z);
  ctx.translate(-s.cam.x, -s.cam.y);
  ctx.fillStyle = s.layout.bg || '#2a2d3a';
  ctx.fillRect(0, 0, s.layout.w, s.layout.h);
  if (s.grid.show) drawGrid(ctx, s);
  const visible = s.layout.layers.filter((l) => l.vis !== false);
  for (const layer of visible) {
    for (const o of s.layout.objects) if (o.layer === layer.id && !isDesignerTemplate(o)) drawObject(ctx, o, redraw);
  }
  drawSelection(ctx, s);
  drawGizmos(ctx, s.selected, s.cam.z);
  if (s.marquee) {
    const m = s.marquee;
    ctx.fillStyle = 'rgba(124, 92, 255, 0.15)';
    ctx.strokeStyle = ACCENT;
    ctx.lineWidth = 1 / s.cam.z;
    ctx.fillRect(m.x0, m.y0, m.x1 - m.x0, m.y1 - m.y0);
    ctx.strokeRect(m.x0, m.y0, m.x1 - m.x0, m.y1 - m.y0);
  }
  drawGuides(ctx, s);
  drawFrame(ctx, s);
}

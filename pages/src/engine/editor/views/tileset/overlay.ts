// What the layout canvas draws over a tilemap being painted: its solid cells tinted red, grid
// lines when a cell is at least 6 screen px, the dragged rectangle and a ghost of the tile under
// the pointer.
import type { DocObject } from '../../../doc';
import { gridLeft, gridTop, mergeSolidCells, readGrid, solidTest, type TileGrid } from '../../../modules/tilemaps';
import { tilesetGrid, tilesetOf } from '../../../render';
import type { Cam } from '../../model/camera';
import type { TilePaint } from '../../model/tile_paint';

export interface OverlayView {
  cam: Cam;
  w: number; // CSS px of the canvas
  h: number;
  dpr: number;
}

const SOLID_TINT = 'rgba(255, 64, 64, 0.28)';
const GRID_MIN_PX = 6;

function gridLines(ctx: CanvasRenderingContext2D, v: OverlayView, g: TileGrid, left: number, top: number): void {
  const z = v.cam.z;
  if (g.tw * z < GRID_MIN_PX || g.th * z < GRID_MIN_PX) return;
  // Only the lines inside the view.
  const vx0 = v.cam.x - v.w / 2 / z, vx1 = v.cam.x + v.w / 2 / z;
  const vy0 = v.cam.y - v.h / 2 / z, vy1 = v.cam.y + v.h / 2 / z;
  const c0 = Math.max(0, Math.floor((vx0 - left) / g.tw)), c1 = Math.min(g.cols, Math.ceil((vx1 - left) / g.tw));
  const r0 = Math.max(0, Math.floor((vy0 - top) / g.th)), r1 = Math.min(g.rows, Math.ceil((vy1 - top) / g.th));
  ctx.strokeStyle = 'rgba(255, 255, 255, 0.18)';
  ctx.lineWidth = 1 / z;
  ctx.beginPath();
  for (let c = c0; c <= c1; c++) {
    ctx.moveTo(left + c * g.tw, top + r0 * g.th);
    ctx.lineTo(left + c * g.tw, top + r1 * g.th);
  }
  for (let r = r0; r <= r1; r++) {
    ctx.moveTo(left + c0 * g.tw, top + r * g.th);
    ctx.lineTo(left + c1 * g.tw, top + r * g.th);
  }
  ctx.stroke();
}

function ghost(ctx: CanvasRenderingContext2D, o: DocObject, g: TileGrid, paint: TilePaint, left: number, top: number, redraw: () => void): void {
  const at = paint.hover;
  if (!at || at.id !== o.id || at.col < 0 || at.row < 0 || at.col >= g.cols || at.row >= g.rows) return;
  const x = left + at.col * g.tw, y = top + at.row * g.th;
  const ts = paint.tool === 'erase' ? null : tilesetOf(o, redraw);
  ctx.globalAlpha = 0.6;
  if (ts && ts !== 'failed') {
    const { cols, rows } = tilesetGrid(ts, g);
    const t = paint.tile;
    if (t >= 0 && t < cols * rows) {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(ts.img, (t % cols) * g.sw, Math.floor(t / cols) * g.sh, g.sw, g.sh, x, y, g.tw, g.th);
    }
  }
  ctx.globalAlpha = 1;
  ctx.strokeStyle = paint.tool === 'erase' ? '#ff6b6b' : '#ffffff';
  ctx.lineWidth = 2 / (ctx.getTransform().a || 1);
  ctx.strokeRect(x, y, g.tw, g.th);
}

export function drawTileOverlay(ctx: CanvasRenderingContext2D, v: OverlayView, o: DocObject, paint: TilePaint, redraw: () => void): void {
  const g = readGrid(o.tm);
  const left = gridLeft(o, g), top = gridTop(o, g);
  ctx.save();
  ctx.setTransform(v.dpr, 0, 0, v.dpr, 0, 0);
  ctx.translate(v.w / 2, v.h / 2);
  ctx.scale(v.cam.z, v.cam.z);
  ctx.translate(-v.cam.x, -v.cam.y);
  ctx.fillStyle = SOLID_TINT;
  for (const r of mergeSolidCells(g.d, g.cols, g.rows, solidTest(g.sol))) ctx.fillRect(left + r.c * g.tw, top + r.r * g.th, r.w * g.tw, r.h * g.th);
  gridLines(ctx, v, g, left, top);
  const drag = paint.dragRect;
  if (drag && drag.id === o.id) {
    const c0 = Math.min(drag.c0, drag.c1), c1 = Math.max(drag.c0, drag.c1), r0 = Math.min(drag.r0, drag.r1), r1 = Math.max(drag.r0, drag.r1);
    ctx.fillStyle = 'rgba(124, 92, 255, 0.25)';
    ctx.fillRect(left + c0 * g.tw, top + r0 * g.th, (c1 - c0 + 1) * g.tw, (r1 - r0 + 1) * g.th);
  }
  ghost(ctx, o, g, paint, left, top, redraw);
  ctx.restore();
}

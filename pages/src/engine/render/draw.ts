// Drawing a run state into a canvas: the letterboxed 1920 × 1080 view, layers bottom first with
// parallax, and each object by type. Everything about *what* is shown comes from viewPlan.
// Object types owned by a module are drawn by that module's drawer from the catalogue.
import { currentFrame, interpolate, viewPlan, VIEW_H, VIEW_W, warn, type Camera, type Catalogue, type Inst, type RunState, type VisibleArea } from '../runtime';
import { lightingPlan, runLighting, type LayerPlace } from './lighting';
import { drawTilemap } from './tilemap';

const images = new Map<string, HTMLImageElement>();

function image(src: string): HTMLImageElement | null {
  let img = images.get(src);
  if (!img) {
    img = new Image();
    img.src = src;
    images.set(src, img);
  }
  return img.complete && img.naturalWidth > 0 ? img : null;
}

/**
 * Starts loading `src` into the drawing cache (if it is not there yet); resolves once it is
 * decoded or has failed, so a run can wait for its images before the first frame.
 */
export function loadImage(src: string): Promise<void> {
  image(src);
  const img = images.get(src) as HTMLImageElement;
  if (img.complete) return Promise.resolve();
  return new Promise((resolve) => {
    img.addEventListener('load', () => resolve(), { once: true });
    img.addEventListener('error', () => resolve(), { once: true });
  });
}

/** True when `src` is decoded in the drawing cache (or failed for good). */
export function imageSettled(src: string): boolean {
  return images.get(src)?.complete ?? false;
}

// While a new frame is still decoding, the image drawn last for that object is reused.
function drawSprite(ctx: CanvasRenderingContext2D, inst: Inst): void {
  const frame = currentFrame(inst);
  const src = typeof frame?.d === 'string' && frame.d ? frame.d : null;
  const img = src ? image(src) : null;
  const shown = img ?? (inst._img as HTMLImageElement | undefined) ?? null;
  if (img) inst._img = img;
  if (shown) {
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(shown, -inst.w / 2, -inst.h / 2, inst.w, inst.h);
    return;
  }
  if (!src) {
    // A sprite without frames shows its colour, as placed in the editor.
    ctx.fillStyle = String(inst.color ?? '#7c5cff');
    ctx.fillRect(-inst.w / 2, -inst.h / 2, inst.w, inst.h);
  }
}

function drawText(ctx: CanvasRenderingContext2D, inst: Inst, rs: RunState): void {
  const size = Number(inst.size) || 48;
  ctx.font = `${size}px system-ui, sans-serif`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = String(inst.color ?? '#ffffff');
  const shown = rs.world ? interpolate(String(inst.text ?? ''), rs.world) : String(inst.text ?? '');
  ctx.fillText(shown, 0, 0);
}

// The part of a layer the view shows: centre and half extents, in layer coordinates. Rotation and
// zoom-out of the camera widen it (to the bounding box of the turned, scaled view).
type Visible = VisibleArea;
function visible(cam: Camera, x: number, y: number, fixed: boolean): Visible {
  let hw = VIEW_W / 2, hh = VIEW_H / 2;
  if (!fixed) {
    const z = Number.isFinite(cam.zoom) && cam.zoom > 0 ? cam.zoom : 1;
    const a = ((cam.rot || 0) * Math.PI) / 180;
    const c = Math.abs(Math.cos(a)), s = Math.abs(Math.sin(a));
    [hw, hh] = [(hw * c + hh * s) / z + Math.abs(cam.shakeX || 0), (hw * s + hh * c) / z + Math.abs(cam.shakeY || 0)];
  }
  return { x, y, hw, hh };
}

// Only the cells inside the view are drawn, so a huge tiled background costs what is visible.
const MAX_TILE_CELLS = 20000;
function drawTiled(ctx: CanvasRenderingContext2D, inst: Inst, v: Visible): void {
  const t = Math.max(8, Number(inst.tile) || 64);
  const w = Math.abs(inst.w), h = Math.abs(inst.h);
  const x0 = -w / 2, y0 = -h / 2;
  let c0 = 0, c1 = Math.ceil(w / t), r0 = 0, r1 = Math.ceil(h / t);
  if (!Number(inst.rot) && !inst.fx && !inst.fy) {
    const left = v.x - v.hw - (inst.x + x0), top = v.y - v.hh - (inst.y + y0);
    c0 = Math.max(c0, Math.floor(left / t));
    c1 = Math.min(c1, Math.ceil((left + 2 * v.hw) / t));
    r0 = Math.max(r0, Math.floor(top / t));
    r1 = Math.min(r1, Math.ceil((top + 2 * v.hh) / t));
  }
  ctx.save();
  ctx.beginPath();
  ctx.rect(x0, y0, w, h);
  ctx.clip();
  if ((c1 - c0) * (r1 - r0) > MAX_TILE_CELLS) {
    ctx.fillStyle = String(inst.color ?? '#3a3f55');
    ctx.fillRect(x0, y0, w, h);
  } else {
    for (let r = r0; r < r1; r++) {
      for (let c = c0; c < c1; c++) {
        ctx.fillStyle = (r + c) % 2 === 0 ? String(inst.color ?? '#3a3f55') : String(inst.color2 ?? '#2a2d3a');
        ctx.fillRect(x0 + c * t, y0 + r * t, t, t);
      }
    }
  }
  ctx.restore();
}

// A tileset image that cannot be decoded leaves the map's green placeholder and one warning.
function drawRunTilemap(ctx: CanvasRenderingContext2D, inst: Inst, rs: RunState, v: Visible): void {
  if (drawTilemap(ctx, inst, v, { light: rs.game.particleFactor < 1 }) !== 'failed') return;
  const key = 'tileset:' + String(inst.name);
  if (rs.reported.has(key)) return;
  rs.reported.add(key);
  warn(rs.game, `No se pudo cargar la imagen del tileset de «${String(inst.name)}»: se muestra un rectángulo verde en su lugar.`);
}

function drawObject(ctx: CanvasRenderingContext2D, inst: Inst, layerAlpha: number, rs: RunState, v: Visible, catalogue: Catalogue): void {
  const alpha = (Number.isFinite(inst.op) ? Number(inst.op) : 100) / 100 * layerAlpha;
  if (alpha <= 0) return;
  ctx.globalAlpha = alpha;
  const own = catalogue.drawers.get(String(inst.type));
  if (own) return own(ctx, inst, alpha, v, rs);
  if (inst.type === 'tilemap') return drawRunTilemap(ctx, inst, rs, v);
  ctx.save();
  ctx.translate(inst.x, inst.y);
  if (inst.type !== 'text') {
    ctx.rotate(((Number(inst.rot) || 0) * Math.PI) / 180);
    ctx.scale(inst.fx ? -1 : 1, inst.fy ? -1 : 1);
  }
  if (inst.type === 'sprite' || inst.type === 'shape') drawSprite(ctx, inst);
  else if (inst.type === 'text') drawText(ctx, inst, rs);
  else if (inst.type === 'tiled') drawTiled(ctx, inst, v);
  else {
    ctx.fillStyle = String(inst.color ?? '#7c5cff');
    ctx.fillRect(-inst.w / 2, -inst.h / 2, inst.w, inst.h);
  }
  ctx.restore();
}

// Camera effects around the view centre (the origin here): shake offset, rotation, zoom. The
// pointer conversion undoes the same steps (pointer.ts).
export function applyEffects(ctx: CanvasRenderingContext2D, cam: Camera): void {
  if (cam.shakeX || cam.shakeY) ctx.translate(cam.shakeX || 0, cam.shakeY || 0);
  if (cam.rot) ctx.rotate((cam.rot * Math.PI) / 180);
  if (Number.isFinite(cam.zoom) && cam.zoom > 0 && cam.zoom !== 1) ctx.scale(cam.zoom, cam.zoom);
}

export function viewScale(canvas: HTMLCanvasElement): number {
  return Math.min(canvas.width / VIEW_W, canvas.height / VIEW_H);
}

export function drawRun(canvas: HTMLCanvasElement, rs: RunState, catalogue: Catalogue): void {
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  const s = viewScale(canvas);
  rs.camera.scale = s;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.translate(canvas.width / 2, canvas.height / 2);
  ctx.scale(s, s);
  ctx.beginPath();
  ctx.rect(-VIEW_W / 2, -VIEW_H / 2, VIEW_W, VIEW_H);
  ctx.clip();
  ctx.fillStyle = '#0b0c10';
  ctx.fillRect(-VIEW_W / 2, -VIEW_H / 2, VIEW_W, VIEW_H);
  const base = ctx.getTransform();
  drawScene(ctx, base, rs, rs.camera, catalogue, 1);
  const ghost = rs.camera.ghost;
  // A "Desvanecido" camera transition: the view from the old camera point fades out on top.
  if (ghost && ghost.alpha > 0) drawScene(ctx, base, rs, { ...rs.camera, x: ghost.x, y: ghost.y }, catalogue, ghost.alpha);
  const cover = rs.camera.cover ?? 0;
  if (cover > 0) {
    ctx.setTransform(base);
    ctx.globalAlpha = Math.min(1, cover);
    ctx.fillStyle = '#000';
    ctx.fillRect(-VIEW_W / 2, -VIEW_H / 2, VIEW_W, VIEW_H);
  }
  drawOverlays(ctx, base, rs, catalogue);
  ctx.globalAlpha = 1;
}

// The modules' screen layers, each from a clean state so one cannot leak its settings into the next.
function drawOverlays(ctx: CanvasRenderingContext2D, base: DOMMatrix, rs: RunState, catalogue: Catalogue): void {
  for (const draw of catalogue.overlays) {
    ctx.save();
    ctx.setTransform(base);
    ctx.translate(-VIEW_W / 2, -VIEW_H / 2);
    ctx.globalAlpha = 1;
    try {
      draw(ctx, rs);
    } finally {
      ctx.restore();
    }
  }
}

// Where each shown layer sits on the canvas: its transform and the area its camera shows.
function layerPlaces(ctx: CanvasRenderingContext2D, base: DOMMatrix, rs: RunState, cam: Camera): LayerPlace[] {
  return viewPlan(rs, cam).map((lv) => {
    ctx.setTransform(base);
    if (lv.fixed) ctx.translate(-VIEW_W / 2, -VIEW_H / 2);
    else {
      applyEffects(ctx, cam);
      ctx.translate(-lv.camX, -lv.camY);
    }
    return { lv, index: rs.layers.indexOf(lv.layer), matrix: ctx.getTransform(), cam: visible(cam, lv.camX, lv.camY, lv.fixed) };
  });
}

// The scene from one camera point. Lighting (when the game has any) is drawn once, just before
// the first layer it leaves bright, or after every layer when all are darkened; the ghost of a
// camera transition is drawn without it.
function drawScene(ctx: CanvasRenderingContext2D, base: DOMMatrix, rs: RunState, cam: Camera, catalogue: Catalogue, alpha: number): void {
  ctx.setTransform(base);
  applyEffects(ctx, cam);
  ctx.translate(-cam.x, -cam.y);
  ctx.globalAlpha = alpha;
  ctx.fillStyle = String(rs.layout.bg ?? '#2a2d3a');
  ctx.fillRect(0, 0, Number(rs.layout.w) || VIEW_W, Number(rs.layout.h) || VIEW_H);
  const places = layerPlaces(ctx, base, rs, cam);
  const plan = alpha >= 1 ? lightingPlan(rs, catalogue) : null;
  let lit = !plan;
  const light = () => {
    lit = true;
    const redraw = (inst: Inst, p: LayerPlace, layerAlpha: number) => {
      ctx.setTransform(p.matrix);
      drawObject(ctx, inst, layerAlpha, rs, p.cam, catalogue);
    };
    try {
      runLighting(ctx, rs, plan!, new Map(places.map((p) => [p.lv.layer.id, p])), redraw);
    } catch (e) {
      lightingFailed(rs, e);
    }
    ctx.globalAlpha = alpha;
    ctx.globalCompositeOperation = 'source-over';
  };
  for (const p of places) {
    if (!lit && p.index >= plan!.first) light();
    ctx.setTransform(p.matrix);
    for (const inst of p.lv.objects) drawObject(ctx, inst, p.lv.alpha * alpha, rs, p.cam, catalogue);
  }
  if (!lit) light();
}

// A fault inside the lighting pass leaves the scene unlit for that frame and is reported once.
function lightingFailed(rs: RunState, e: unknown): void {
  if (rs.reported.has('lighting:draw')) return;
  rs.reported.add('lighting:draw');
  warn(rs.game, `No se pudo dibujar la iluminación: ${e instanceof Error ? e.message : String(e)}`);
}

// The lighting pass on a canvas: the light map (darkness plus lights, multiplied over the scene
// drawn so far), the glows added on top, and self-lit objects drawn again. Everything about
// *which* lights, where and how strong comes from the lighting module's frame; this file only
// paints it. Lights are drawn in their layer's coordinates through that layer's transform.
import {
  baseColour, CONE_WEDGES, gradientStops, lightingFrame, planLighting, settingsOf, tileRects,
  type LayerCam, type LightingPlan, type LitLight, type Polygon,
} from '../modules/lighting';
import type { Catalogue, Inst, LayerView, RunState } from '../runtime';

export interface LayerPlace {
  lv: LayerView;
  index: number; // in rs.layers
  matrix: DOMMatrix; // layer coordinates → canvas pixels
  cam: LayerCam;
}

// Draws an object again on its layer with the given layer opacity (the scene drawing's own).
export type Redraw = (inst: Inst, place: LayerPlace, layerAlpha: number) => void;

// The pass exists only for games whose catalogue lists the lighting module.
export function lightingPlan(rs: RunState, catalogue: Catalogue): LightingPlan | null {
  if (!catalogue.modules.some((m) => m.id === 'lighting')) return null;
  try {
    return planLighting(rs);
  } catch {
    return null;
  }
}

type Ctx = CanvasRenderingContext2D;
type Canvas = HTMLCanvasElement;

function canvas(w: number, h: number): Canvas {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  return c;
}

// ---- the light's shape ------------------------------------------------------------------------

const SPRITES = new Map<string, Canvas>();
const SPRITE = 128;
const MAX_SPRITES = 200;

function rgba(hex: string, a: number): string {
  const n = parseInt(hex.slice(1), 16);
  return `rgba(${(n >> 16) & 255},${(n >> 8) & 255},${n & 255},${a})`;
}

function fillGradient(ctx: Ctx, x: number, y: number, r: number, colour: string, soft: number): CanvasGradient {
  const g = ctx.createRadialGradient(x, y, 0, x, y, r);
  for (const [at, a] of gradientStops(soft)) g.addColorStop(Math.min(1, Math.max(0, at)), rgba(colour, a));
  return g;
}

// The round-light sprite of a colour and softness, made once (at most 200 kept).
function sprite(colour: string, soft: number): Canvas {
  const key = colour + '|' + Math.round(soft * 100);
  let c = SPRITES.get(key);
  if (c) return c;
  if (SPRITES.size >= MAX_SPRITES) SPRITES.clear();
  c = canvas(SPRITE, SPRITE);
  const g = c.getContext('2d');
  if (g) {
    g.fillStyle = fillGradient(g, SPRITE / 2, SPRITE / 2, SPRITE / 2, colour, soft);
    g.fillRect(0, 0, SPRITE, SPRITE);
  }
  SPRITES.set(key, c);
  return c;
}

// The light at alpha a (above 1: drawn a second time with a − 1), radius r, into ctx in the
// light's layer coordinates.
function drawShape(ctx: Ctx, l: LitLight, r: number, a: number): void {
  if (!(r > 0) || !(a > 0)) return;
  ctx.save();
  if (l.cone >= 360) {
    const img = sprite(l.colour, l.soft);
    for (let left = a; left > 0; left -= 1) {
      ctx.globalAlpha = Math.min(1, left);
      ctx.drawImage(img, l.x - r, l.y - r, 2 * r, 2 * r);
      if (left <= 1) break;
    }
  } else {
    ctx.fillStyle = fillGradient(ctx, l.x, l.y, r, l.colour, l.soft);
    const span = (l.cone * Math.PI) / 180;
    for (const [share, wa] of CONE_WEDGES) {
      ctx.globalAlpha = Math.min(1, a * wa);
      ctx.beginPath();
      ctx.moveTo(l.x, l.y);
      ctx.arc(l.x, l.y, r, l.dir - (span * share) / 2, l.dir + (span * share) / 2);
      ctx.closePath();
      ctx.fill();
    }
  }
  ctx.restore();
}

// ---- shadows --------------------------------------------------------------------------------

function tracePolygon(ctx: Ctx, p: Polygon): void {
  ctx.beginPath();
  for (let i = 0; i + 1 < p.length; i += 2) (i === 0 ? ctx.moveTo(p[i], p[i + 1]) : ctx.lineTo(p[i], p[i + 1]));
  ctx.closePath();
}

// A light's square (its shadow shape's radius plus 4 px) on a canvas of 8–1,024 px: half
// resolution for round lights, full for cones.
interface Square {
  c: Canvas;
  x: number; // layer coordinates of its top-left corner
  y: number;
  size: number; // in layer pixels
}

// The light's square, drawn into `reuse`'s canvas when there is one (resized as needed).
function square(l: LitLight, reuse?: Square): Square {
  const rr = Math.round(l.reach);
  const size = 2 * (rr + 4);
  const px = Math.max(8, Math.min(1024, Math.round(size * (l.cone >= 360 ? 0.5 : 1))));
  const c = reuse ? reuse.c : canvas(px, px);
  if (c.width !== px || c.height !== px) [c.width, c.height] = [px, px];
  return { c, x: Math.round(l.x) - rr - 4, y: Math.round(l.y) - rr - 4, size };
}

// Cleared, in the square's layer coordinates.
function squareContext(sq: Square): Ctx | null {
  const g = sq.c.getContext('2d');
  if (!g) return null;
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalCompositeOperation = 'source-over';
  g.globalAlpha = 1;
  g.clearRect(0, 0, sq.c.width, sq.c.height);
  const k = sq.c.width / sq.size;
  g.setTransform(k, 0, 0, k, -sq.x * k, -sq.y * k);
  return g;
}

// Per light: its soft-shadow mask and up to two baked stamps (the light map's radius and the
// glow's), with the canvases reused when the light moves.
interface Cached {
  mask: { shape: object; sq: Square } | null;
  stamps: { key: string; shape: object | null; sq: Square }[];
}
const CACHE = new WeakMap<object, Cached>();

function cacheOf(l: LitLight): Cached {
  let c = CACHE.get(l.inst);
  if (!c) CACHE.set(l.inst, (c = { mask: null, stamps: [] }));
  return c;
}

// The soft-shadow mask of a light: for each of the 8 samples, the intersection of the groups'
// polygons filled at 1/8. Remade only when the light's shadow shape changes (the module reuses
// shapes while nothing near the light changes). A moving light remakes it every frame, so each
// sample's last polygon is filled inside the clip of the others rather than clipped to and
// covered by a rectangle: the same pixels with one pass less.
function softMask(l: LitLight, polys: Polygon[][]): Square {
  const c = cacheOf(l);
  if (c.mask && c.mask.shape === polys) return c.mask.sq;
  const m = square(l, c.mask?.sq);
  const g = squareContext(m);
  if (g) {
    g.fillStyle = '#fff';
    g.globalAlpha = 1 / 8;
    for (const sample of polys) {
      if (!sample.length) {
        g.fillRect(m.x, m.y, m.size, m.size);
        continue;
      }
      g.save();
      for (let j = 0; j < sample.length - 1; j++) {
        tracePolygon(g, sample[j]);
        g.clip();
      }
      tracePolygon(g, sample[sample.length - 1]);
      g.fill();
      g.restore();
    }
  }
  c.mask = { shape: polys, sq: m };
  return m;
}

// A shadowed light (or a cone) drawn once into its square and kept: frames only stamp it, with
// their own alpha, until its shadow shape, radius, colour, softness or direction change.
function baked(l: LitLight, r: number): Square | null {
  const c = cacheOf(l);
  // Without a shadow the stamp does not depend on where the light is: it follows the light.
  const at = l.shape ? `${Math.round(l.x)},${Math.round(l.y)}` : '';
  const key = `${l.colour}|${l.soft}|${Math.round(r)}|${Math.round(l.reach)}|${l.cone}|${Math.round(l.dir * 1000)}|${at}`;
  const hit = c.stamps.find((s) => s.key === key && s.shape === l.shape);
  if (hit) {
    if (!l.shape) [hit.sq.x, hit.sq.y] = [Math.round(l.x) - Math.round(l.reach) - 4, Math.round(l.y) - Math.round(l.reach) - 4];
    return hit.sq;
  }
  const old = c.stamps.length >= 2 ? c.stamps.shift() : undefined;
  const sq = square(l, old?.sq);
  const g = squareContext(sq);
  if (!g) return null;
  const s = l.shape;
  g.save();
  if (s && 'hard' in s) {
    tracePolygon(g, s.hard);
    g.clip();
  }
  drawShape(g, l, r, 1);
  g.restore();
  if (s && 'soft' in s) {
    // Kept only where the mask is, in proportion to its cover.
    const m = softMask(l, s.soft);
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.globalCompositeOperation = 'destination-in';
    g.drawImage(m.c, 0, 0, m.c.width, m.c.height, 0, 0, sq.c.width, sq.c.height);
    g.globalCompositeOperation = 'source-over';
  }
  c.stamps.push({ key, shape: l.shape, sq });
  return sq;
}

// The light at alpha a (above 1: stamped a second time with a − 1), kept to its shadow shape.
function drawLight(ctx: Ctx, l: LitLight, r: number, a: number): void {
  if (!l.shape && l.cone >= 360) return drawShape(ctx, l, r, a);
  const sq = baked(l, r);
  if (!sq || !(a > 0)) return;
  ctx.save();
  for (let left = a; left > 0; left -= 1) {
    ctx.globalAlpha = Math.min(1, left);
    ctx.drawImage(sq.c, sq.x, sq.y, sq.size, sq.size);
    if (left <= 1) break;
  }
  ctx.restore();
}

// ---- the pass -------------------------------------------------------------------------------

let lightMap: Canvas | null = null;

function lightMapFor(w: number, h: number): Canvas {
  if (!lightMap) lightMap = canvas(w, h);
  if (lightMap.width !== w || lightMap.height !== h) [lightMap.width, lightMap.height] = [w, h];
  return lightMap;
}

function placeOf(places: ReadonlyMap<number, LayerPlace>, l: LitLight): LayerPlace | undefined {
  return places.get(l.layer);
}

function selfLit(inst: Inst): number | null {
  if (!Array.isArray(inst.bhv)) return null;
  for (const b of inst.bhv) {
    if (b && b.t === 'bright' && b.on !== false) {
      const v = Number(b.p?.lvl ?? 100);
      return Number.isFinite(v) ? Math.min(100, Math.max(0, v)) : 100;
    }
  }
  return null;
}

export function runLighting(ctx: Ctx, rs: RunState, plan: LightingPlan, places: ReadonlyMap<number, LayerPlace>, redraw: Redraw): void {
  const cams = new Map([...places].map(([id, p]) => [id, p.cam]));
  const frame = lightingFrame(rs, plan, cams, tileRects);
  const cv = ctx.canvas;
  ctx.save();
  if (plan.dark) {
    const res = (settingsOf(rs)?.res ?? 60) / 100;
    const w = Math.max(2, Math.round(cv.width * res)), h = Math.max(2, Math.round(cv.height * res));
    const lm = lightMapFor(w, h);
    const g = lm.getContext('2d');
    if (g) {
      g.setTransform(1, 0, 0, 1, 0, 0);
      g.globalCompositeOperation = 'source-over';
      g.globalAlpha = 1;
      const [r, gg, b] = baseColour(frame.col, frame.lvl);
      g.fillStyle = `rgb(${r},${gg},${b})`;
      g.fillRect(0, 0, w, h);
      g.globalCompositeOperation = 'lighter';
      const scale = new DOMMatrix().scale(w / cv.width, h / cv.height);
      for (const l of frame.lights) {
        const place = placeOf(places, l);
        if (l.mode === 1 || !place) continue;
        g.setTransform(scale.multiply(place.matrix));
        drawLight(g, l, l.r, l.k);
      }
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalCompositeOperation = 'multiply';
      ctx.globalAlpha = 1;
      ctx.imageSmoothingEnabled = true;
      ctx.drawImage(lm, 0, 0, w, h, 0, 0, cv.width, cv.height);
    }
  }
  ctx.globalCompositeOperation = 'lighter';
  for (const l of frame.lights) {
    const place = placeOf(places, l);
    if (l.mode === 0 || !place) continue;
    const f = l.mode === 1 ? 1 : 0.8;
    ctx.setTransform(place.matrix);
    drawLight(ctx, l, l.r * f, l.k * (l.glow / 100) * f);
  }
  ctx.restore();
  if (!plan.dark) return;
  for (const place of places.values()) {
    if (place.index >= plan.first) continue;
    for (const inst of place.lv.objects) {
      const lvl = selfLit(inst);
      if (lvl !== null && lvl > 0) redraw(inst, place, place.lv.alpha * (lvl / 100));
    }
  }
}

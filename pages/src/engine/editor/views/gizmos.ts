// Behaviour gizmos on the layout canvas: for each selected object, what its behaviours will do
// when the game runs — the travel of a sine movement, the sight cone of a line of sight, the
// reach of a turret or a chase, the path of an orbit. Parameters are read as the running game reads them (defaults
// for missing values, bad values replaced), so the drawing never disagrees with the game.
import { behaviourType, readParams, type Params } from '../../behaviours';
import type { DocObject } from '../../doc';

const COLOUR = 'rgba(255, 196, 61, 0.9)';
const FILL = 'rgba(255, 196, 61, 0.12)';
type Gizmo = (ctx: CanvasRenderingContext2D, o: DocObject, p: Params, px: number) => void;

const rad = (deg: number) => (deg * Math.PI) / 180;
const num = (v: unknown) => (Number.isFinite(Number(v)) ? Number(v) : 0);

function travel(ctx: CanvasRenderingContext2D, x0: number, y0: number, x1: number, y1: number, px: number): void {
  ctx.beginPath();
  ctx.moveTo(x0, y0);
  ctx.lineTo(x1, y1);
  ctx.stroke();
  ctx.fillStyle = COLOUR;
  for (const [x, y] of [[x0, y0], [x1, y1]]) ctx.fillRect(x - 3 * px, y - 3 * px, 6 * px, 6 * px);
}

// A sector of `cone` degrees around the object's angle (a full disc at 360).
function sector(ctx: CanvasRenderingContext2D, o: DocObject, range: number, cone: number): void {
  const x = num(o.x), y = num(o.y);
  ctx.beginPath();
  if (cone >= 360) ctx.arc(x, y, range, 0, Math.PI * 2);
  else {
    const a = rad(num(o.rot));
    ctx.moveTo(x, y);
    ctx.arc(x, y, range, a - rad(cone / 2), a + rad(cone / 2));
    ctx.closePath();
  }
  ctx.fillStyle = FILL;
  ctx.fill();
  ctx.stroke();
}

const GIZMOS: Partial<Record<string, Gizmo>> = {
  sine: (ctx, o, p, px) => {
    const x = num(o.x), y = num(o.y), m = p.mag;
    const a = rad(num(o.rot));
    if (p.prop === 0) travel(ctx, x - m, y, x + m, y, px);
    else if (p.prop === 1) travel(ctx, x, y - m, x, y + m, px);
    else if (p.prop === 7) travel(ctx, x - Math.cos(a) * m, y - Math.sin(a) * m, x + Math.cos(a) * m, y + Math.sin(a) * m, px);
    else if (p.prop === 2) {
      const r = Math.max(Math.abs(num(o.w)), Math.abs(num(o.h))) / 2 + 12 * px;
      ctx.beginPath();
      ctx.arc(x, y, r, a - rad(Math.abs(m)), a + rad(Math.abs(m)));
      ctx.stroke();
    }
  },
  // The orbit's centre is where the object stands in the layout.
  orbit: (ctx, o, p) => {
    ctx.beginPath();
    ctx.ellipse(num(o.x), num(o.y), Math.abs(p.rx), Math.abs(p.ry), rad(p.off), 0, Math.PI * 2);
    ctx.stroke();
  },
  los: (ctx, o, p) => sector(ctx, o, p.range, p.cone),
  turret: (ctx, o, p) => sector(ctx, o, p.range, 360),
  chase: (ctx, o, p) => {
    if (p.range > 0) sector(ctx, o, p.range, 360);
  },
};

export function drawGizmos(ctx: CanvasRenderingContext2D, selected: readonly DocObject[], zoom: number): void {
  const px = 1 / zoom;
  ctx.save();
  ctx.strokeStyle = COLOUR;
  ctx.lineWidth = 1.5 * px;
  ctx.setLineDash([5 * px, 4 * px]);
  for (const o of selected) {
    for (const b of Array.isArray(o.bhv) ? o.bhv : []) {
      const draw = b && GIZMOS[String(b.t)];
      const type = draw && behaviourType(String(b.t));
      if (!draw || !type || b.on === false) continue;
      draw(ctx, o, readParams(type, b.p, {}), px);
    }
  }
  ctx.restore();
}

// Collision outlines over a drawn run (the debug mode's F4): every visible instance's first
// hitbox as a polygon, in red for solid objects and in green for the others. Uses the same view
// transforms as the scene drawing, so the outlines sit on the objects.
import { viewPlan, worldShape, VIEW_H, VIEW_W, type RunState } from '../runtime';
import { applyEffects, viewScale } from './draw';

const SOLID = '#ff4d4d';
const OTHER = '#3ddc84';

export function drawOutlines(canvas: HTMLCanvasElement, rs: RunState, isSolid: (inst: RunState['instances'][number]) => boolean): void {
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  const s = viewScale(canvas);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.translate(canvas.width / 2, canvas.height / 2);
  ctx.scale(s, s);
  const base = ctx.getTransform();
  ctx.lineWidth = 2 / s;
  ctx.globalAlpha = 1;
  for (const lv of viewPlan(rs)) {
    ctx.setTransform(base);
    if (lv.fixed) ctx.translate(-VIEW_W / 2, -VIEW_H / 2);
    else {
      applyEffects(ctx, rs.camera);
      ctx.translate(-lv.camX, -lv.camY);
    }
    for (const inst of lv.objects) {
      const { poly } = worldShape(inst, 0);
      if (poly.length < 6 || poly.some((v) => !Number.isFinite(v))) continue;
      ctx.strokeStyle = isSolid(inst) ? SOLID : OTHER;
      ctx.beginPath();
      ctx.moveTo(poly[0], poly[1]);
      for (let i = 2; i < poly.length; i += 2) ctx.lineTo(poly[i], poly[i + 1]);
      ctx.closePath();
      ctx.stroke();
    }
  }
  ctx.restore();
}

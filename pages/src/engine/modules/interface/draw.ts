// Drawing of the interface objects placed in layouts: buttons, text boxes and bars, centred on
// the instance's position in layer coordinates.
import { interpolate, type DrawSurface, type Inst, type RunState, type VisibleArea } from '../../runtime';
import { hovered, isOff } from './logic';

const str = (v: unknown, d: string): string => (typeof v === 'string' && v ? v : d);
const numv = (v: unknown, d: number): number => (Number.isFinite(Number(v)) && v !== '' && v !== null && v !== undefined ? Number(v) : d);

function shownText(inst: Inst, rs: RunState, dflt: string): string {
  const t = inst.text === undefined || inst.text === null ? dflt : String(inst.text);
  if (!rs.world || !t.includes('{')) return t;
  try {
    return interpolate(t, rs.world);
  } catch {
    return t;
  }
}

function frame(ctx: DrawSurface, inst: Inst, alpha: number): { w: number; h: number } {
  ctx.save();
  ctx.translate(Number(inst.x) || 0, Number(inst.y) || 0);
  ctx.rotate(((Number(inst.rot) || 0) * Math.PI) / 180);
  ctx.globalAlpha = alpha * (isOff(inst) ? 0.45 : 1);
  return { w: Math.abs(Number(inst.w) || 0), h: Math.abs(Number(inst.h) || 0) };
}

export function drawButton(ctx: DrawSurface, inst: Inst, alpha: number, _v: VisibleArea, rs: RunState): void {
  const { w, h } = frame(ctx, inst, alpha);
  const over = !isOff(inst) && hovered(rs, inst);
  ctx.fillStyle = over ? str(inst.color2, '#9b82ff') : str(inst.color, '#7c5cff');
  ctx.fillRect(-w / 2, -h / 2, w, h);
  ctx.fillStyle = str(inst.tcolor, '#ffffff');
  ctx.font = `${numv(inst.size, 36)}px system-ui, sans-serif`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(shownText(inst, rs, 'Botón'), 0, 0, Math.max(1, w - 2 * numv(inst.pad, 10)));
  ctx.restore();
}

export function drawTextbox(ctx: DrawSurface, inst: Inst, alpha: number, _v: VisibleArea, rs: RunState): void {
  const { w, h } = frame(ctx, inst, alpha);
  ctx.fillStyle = str(inst.color, '#1c1f28');
  ctx.fillRect(-w / 2, -h / 2, w, h);
  const bw = numv(inst.bw, 3);
  if (bw > 0) {
    ctx.strokeStyle = str(inst.bcolor, '#3a3f55');
    ctx.lineWidth = bw;
    ctx.strokeRect(-w / 2, -h / 2, w, h);
  }
  const pad = numv(inst.pad, 20);
  const size = numv(inst.size, 32);
  const al = str(inst.al, 'left');
  const va = str(inst.va, 'top');
  ctx.fillStyle = str(inst.tcolor, '#ffffff');
  ctx.font = `${size}px system-ui, sans-serif`;
  ctx.textAlign = al === 'center' || al === 'right' ? al : 'left';
  ctx.textBaseline = va === 'middle' ? 'middle' : va === 'bottom' ? 'bottom' : 'top';
  const x = al === 'center' ? 0 : al === 'right' ? w / 2 - pad : -w / 2 + pad;
  const lines = shownText(inst, rs, '').split('\n');
  const lh = size * 1.2;
  const total = lines.length * lh;
  let y = va === 'middle' ? -total / 2 + lh / 2 : va === 'bottom' ? h / 2 - pad - total + lh : -h / 2 + pad;
  for (const line of lines) {
    ctx.fillText(line, x, y, Math.max(1, w - 2 * pad));
    y += lh;
  }
  ctx.restore();
}

export function drawBar(ctx: DrawSurface, inst: Inst, alpha: number): void {
  const { w, h } = frame(ctx, inst, alpha);
  ctx.fillStyle = str(inst.color2, '#2a2d3a');
  ctx.fillRect(-w / 2, -h / 2, w, h);
  const max = numv(inst.bmax, 100);
  const k = max > 0 ? Math.min(1, Math.max(0, numv(inst.bval, 70) / max)) : 0;
  ctx.fillStyle = str(inst.color, '#35d0a5');
  ctx.fillRect(-w / 2, -h / 2, w * k, h);
  ctx.restore();
}

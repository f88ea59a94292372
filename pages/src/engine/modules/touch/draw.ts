// Drawing the touch controls over the game: the stick's ring and knob, the shown buttons with
// their labels; a held button is drawn brighter.
import type { DrawSurface, RunState } from '../../runtime';
import { buttonShown, visible } from './controls';
import { touchOf } from './state';

function disc(ctx: DrawSurface, x: number, y: number, r: number, fill: string, alpha: number): void {
  ctx.globalAlpha = alpha;
  ctx.fillStyle = fill;
  ctx.beginPath();
  ctx.arc(x, y, r, 0, Math.PI * 2);
  ctx.fill();
}

export function drawTouch(ctx: DrawSurface, rs: RunState): void {
  const st = touchOf(rs);
  const l = st.layout;
  if (!l || !visible(st)) return;
  if (l.stick.on) {
    disc(ctx, l.stick.x, l.stick.y, l.stick.r, '#ffffff', 0.18);
    disc(ctx, l.stick.x + st.stickX * l.stick.r, l.stick.y + st.stickY * l.stick.r, l.stick.r * 0.42, '#ffffff', 0.45);
  }
  ctx.font = 'bold 44px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  for (const b of l.buttons) {
    if (!buttonShown(st, b.name)) continue;
    disc(ctx, b.x, b.y, b.r, '#ffffff', st.buttons.get(b.name)?.held ? 0.55 : 0.25);
    ctx.globalAlpha = 0.9;
    ctx.fillStyle = '#101218';
    ctx.fillText(st.labels.get(b.name) ?? b.label, b.x, b.y, b.r * 1.6);
  }
}

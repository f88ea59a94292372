// Drawing of the open menus over the game, bottom first, on the 1920 × 1080 view.
import { interpolate, type DrawSurface, type RunState, type World } from '../../runtime';
import { OPEN_SECONDS, type MenuItem } from './model';
import { menuState, type OpenMenu } from './state';

const FOCUS = '#ffffff';

// Texts may embed {expressions}, read when drawn like the texts of text objects.
function shown(text: string, w: World | null): string {
  if (!w || !text.includes('{')) return text;
  try {
    return interpolate(text, w);
  } catch {
    return text;
  }
}

function label(ctx: DrawSurface, i: MenuItem, color: string, w: World | null): void {
  if (!i.text) return;
  ctx.fillStyle = color;
  ctx.font = `${i.size}px system-ui, sans-serif`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(shown(i.text, w), i.x + i.w / 2, i.y + i.h / 2, Math.max(1, i.w - 8));
}

function drawItem(ctx: DrawSurface, i: MenuItem, focused: boolean, held: boolean, alpha: number, w: World | null): void {
  ctx.globalAlpha = alpha * (i.off ? 0.4 : 1);
  switch (i.k) {
    case 'button':
      ctx.fillStyle = i.color;
      ctx.fillRect(i.x + (held ? 3 : 0), i.y + (held ? 3 : 0), i.w, i.h);
      if (focused) {
        ctx.strokeStyle = FOCUS;
        ctx.lineWidth = 6;
        ctx.strokeRect(i.x - 6, i.y - 6, i.w + 12, i.h + 12);
      }
      label(ctx, { ...i, x: i.x + (held ? 3 : 0), y: i.y + (held ? 3 : 0) }, i.color2, w);
      break;
    case 'text':
      label(ctx, i, i.color, w);
      break;
    case 'bar': {
      ctx.fillStyle = i.color2;
      ctx.fillRect(i.x, i.y, i.w, i.h);
      const k = i.max > 0 ? Math.min(1, Math.max(0, i.val / i.max)) : 0;
      ctx.fillStyle = i.color;
      ctx.fillRect(i.x, i.y, i.w * k, i.h);
      break;
    }
    default: // panel and image (images are drawn as their frame colour)
      ctx.fillStyle = i.color;
      ctx.fillRect(i.x, i.y, i.w, i.h);
      if (i.k === 'panel' && i.color2) {
        ctx.strokeStyle = i.color2;
        ctx.lineWidth = 3;
        ctx.strokeRect(i.x, i.y, i.w, i.h);
      }
  }
}

function drawMenu(ctx: DrawSurface, o: OpenMenu, top: boolean, down: string | null, w: World | null): void {
  const p = o.tr === 0 ? 1 : Math.min(1, o.t / OPEN_SECONDS);
  const alpha = o.tr === 1 ? p : 1;
  ctx.save();
  if (o.tr === 2) ctx.translate(0, (1 - p) * 1080);
  const s = o.screen;
  if (s.bgOp > 0) {
    ctx.globalAlpha = s.bgOp * alpha;
    ctx.fillStyle = s.bg;
    ctx.fillRect(0, 0, 1920, 1080);
  }
  for (const i of s.items) if (!i.hid) drawItem(ctx, i, top && o.focus === i.id, down === i.id, alpha, w);
  ctx.restore();
}

export function drawMenus(ctx: DrawSurface, rs: RunState): void {
  const st = menuState(rs);
  st.stack.forEach((o, n) => drawMenu(ctx, o, n === st.stack.length - 1, st.down && st.down.menu === o.screen.id ? st.down.item : null, rs.world));
}

// The dialogue box over the game: a panel at the bottom of the view with the speaker's name, the
// text typed so far (wrapped) and, once it is complete, the options with the chosen one marked.
import { interpolate, type DrawSurface, type RunState, type World } from '../../runtime';
import { character, config } from './model';
import { dialogueOf, dlgState, typing } from './state';

const BOX = { x: 80, y: 700, w: 1760, h: 340, pad: 36 };

// Lines of at most `max` characters, broken at spaces where possible.
export function wrap(text: string, max: number): string[] {
  const out: string[] = [];
  for (const para of text.split('\n')) {
    let line = '';
    for (const word of para.split(' ')) {
      const next = line ? line + ' ' + word : word;
      if (next.length <= max) line = next;
      else {
        if (line) out.push(line);
        line = word;
        while (line.length > max) {
          out.push(line.slice(0, max));
          line = line.slice(max);
        }
      }
    }
    out.push(line);
  }
  return out;
}

function expand(text: string, w: World | null): string {
  if (!w || !text.includes('{')) return text;
  try {
    return interpolate(text, w);
  } catch {
    return text;
  }
}

export function drawDialogue(ctx: DrawSurface, rs: RunState): void {
  const run = dlgState(rs).run;
  if (!run) return;
  const dlg = dialogueOf(rs);
  const cfg = config(dlg);
  const who = character(dlg, run.node.char);
  ctx.globalAlpha = 0.94;
  ctx.fillStyle = cfg.color;
  ctx.fillRect(BOX.x, BOX.y, BOX.w, BOX.h);
  ctx.globalAlpha = 1;
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 3;
  ctx.strokeRect(BOX.x, BOX.y, BOX.w, BOX.h);
  ctx.textAlign = 'left';
  ctx.textBaseline = 'top';
  let y = BOX.y + BOX.pad;
  const x = BOX.x + BOX.pad;
  if (who) {
    ctx.fillStyle = who.color;
    ctx.font = `bold ${cfg.size}px system-ui, sans-serif`;
    ctx.fillText(who.name, x, y);
    y += cfg.size * 1.3;
  }
  ctx.fillStyle = cfg.tcolor;
  ctx.font = `${cfg.size}px system-ui, sans-serif`;
  const full = expand(run.node.text, rs.world);
  const shown = typing(rs, run) ? full.slice(0, Math.floor(run.shown)) : full;
  const perLine = Math.max(8, Math.floor((BOX.w - 2 * BOX.pad) / (cfg.size * 0.55)));
  for (const line of wrap(shown, perLine)) {
    ctx.fillText(line, x, y);
    y += cfg.size * 1.2;
  }
  if (typing(rs, run) || run.waiting) return;
  const opts = run.node.options;
  opts.forEach((o, i) => {
    ctx.fillStyle = i === run.pick ? '#ffd166' : cfg.tcolor;
    ctx.fillText(`${i === run.pick ? '▶' : '  '} ${expand(o.text, rs.world)}`, x + 40, y);
    y += cfg.size * 1.2;
  });
  if (!opts.length) {
    ctx.fillStyle = cfg.tcolor;
    ctx.textAlign = 'right';
    ctx.fillText('▼', BOX.x + BOX.w - BOX.pad, BOX.y + BOX.h - BOX.pad - cfg.size);
  }
}

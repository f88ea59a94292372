// Product cards and the placeholder card of the launcher grid.
import { escapeHtml } from '../../common/escape';
import { relativeTime } from '../relative-time';
import type { Product, UpdateStatus } from '../update/status';
import { iconMarkup } from './icon-markup';
import { statusLineMarkup } from './status-line';

export interface CardContext {
  status: UpdateStatus | undefined;
  fresh: string | null; // vl_fresh_{id}
  seen: { ver: string; at: number } | null; // vl_seen_{id}
  now: number;
  glowing: boolean;
}

function runState(p: Product): { text: string; dot: string } {
  if (p.error) return { text: 'Con problemas', dot: 'err' };
  if (p.running) return { text: 'En ejecución', dot: 'ok' };
  if (p.version) return { text: 'Instalado', dot: 'ok' };
  return { text: 'No instalado', dot: 'dim' };
}

function seenLine(seen: CardContext['seen'], now: number): string {
  if (!seen) return 'Aún no la has abierto aquí';
  return `Última vez que entraste: v${escapeHtml(seen.ver)} · ${relativeTime(now, seen.at)}`;
}

export function isFresh(p: Product, fresh: string | null): boolean {
  return !!p.version && fresh === p.version;
}

export function cardMarkup(p: Product, ctx: CardContext): string {
  const fresh = isFresh(p, ctx.fresh);
  const run = runState(p);
  const cls = ['card', fresh ? 'fresh' : '', ctx.glowing ? 'glow' : ''].filter(Boolean).join(' ');
  const badge = p.version ? ` <span class="badge">v${escapeHtml(p.version)}</span>` : '';
  const disabled = !p.version || p.error ? ' disabled' : '';
  return `<div class="${cls}" data-id="${escapeHtml(p.id)}">
    <div class="top">${iconMarkup(p.id)}<div>
      <div class="title">${escapeHtml(p.name)}${badge}</div>
      ${fresh ? '<div class="freshmark">✔ Actualizado</div>' : ''}
      <div class="desc">${escapeHtml(p.desc)}</div>
    </div></div>
    <div class="meta run"><span class="dot ${run.dot}"></span> <span class="rs">${run.text}</span><span class="sep">·</span>${statusLineMarkup(ctx.status)}</div>
    <div class="meta seen">${seenLine(ctx.seen, ctx.now)}</div>
    ${p.error ? `<div class="perr">${escapeHtml(p.error)}</div>` : ''}
    <button class="btn open" type="button" data-act="open"${disabled}>${p.running ? 'Mostrar ventana' : 'Abrir'}</button>
  </div>`;
}

export const PLACEHOLDER_CARD = `<div class="card placeholder"><b>Más productos próximamente</b><div>Aquí aparecerán las nuevas herramientas de VORAN.</div></div>`;

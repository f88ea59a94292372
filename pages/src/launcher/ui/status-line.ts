// The update status line of a product card, drawn from its Update Status.
import { escapeHtml } from '../../common/escape';
import { clockTime } from '../relative-time';
import type { UpdateStatus } from '../update/status';

interface Line {
  dot: string;
  html: string;
  link?: string;
}

function lineFor(s: UpdateStatus | undefined): Line {
  if (!s) return { dot: 'dim', html: 'Actualizaciones: <span class="dimmed">comprobando…</span>' };
  switch (s.st) {
    case 'updating':
      return { dot: 'accent', html: 'Actualizando…' };
    case 'pending':
      return { dot: 'warn', html: `<span class="st-warn">v${escapeHtml(s.latest)} lista · se instala sola al cerrarlo</span>` };
    case 'ok':
      return { dot: 'ok', html: `<span class="st-ok">Al día · comprobado ${clockTime(s.at)}</span>`, link: 'Buscar ahora' };
    case 'offline':
      return { dot: 'warn', html: 'Sin conexión con el servidor de actualizaciones', link: 'Reintentar' };
    case 'nokey':
      return { dot: 'warn', html: 'Falta la llave de verificación (ejecuta preparar_llave.ps1 y recompila)' };
    case 'nosupport':
      return { dot: 'warn', html: 'Este sistema no puede verificar firmas (actualiza Microsoft Edge WebView2)' };
    case 'error':
      return { dot: 'err', html: escapeHtml(s.msg || 'Error al comprobar'), link: 'Buscar ahora' };
  }
}

export function statusLineMarkup(s: UpdateStatus | undefined): string {
  const line = lineFor(s);
  const link = line.link ? ` <a class="chk" data-act="check">${line.link}</a>` : '';
  return `<span class="upd"><span class="dot ${line.dot}"></span> <span class="ut">${line.html}</span>${link}</span>`;
}

// Asking the launcher for a separate game window: the game page is posted to `/__vl/play`, the
// launcher keeps it and opens a window on it. DOM-free (the fetch is passed in).
import type { BridgeTransport } from '../../bridge';

/** The size the game is made for; the launcher fits the window to the screen. */
export const GAME_W = 1920;
export const GAME_H = 1080;

export const gameWindowTitle = (projectName: string) => `${projectName.trim() || 'Juego'} — VORAN`;

export const WINDOW_OPENED = 'Juego abierto en otra ventana';
export const windowFailed = (message: string) => `⚠ No se pudo abrir la ventana del juego (${message}). Se juega aquí.`;

/**
 * Posts the page; resolves once the launcher opened the window. Fails with the launcher's own
 * sentence when it sent one (e.g. why the window could not be created), else "HTTP {status}".
 */
export async function requestGameWindow(t: BridgeTransport, page: string, projectName: string): Promise<void> {
  const answer = await t.fetch('/__vl/play', {
    method: 'POST',
    headers: {
      'x-vl': t.session.tok,
      'content-type': 'text/html',
      'x-vl-w': String(GAME_W),
      'x-vl-h': String(GAME_H),
      'x-vl-title': encodeURIComponent(gameWindowTitle(projectName)),
    },
    body: page,
  });
  if (answer.ok) return;
  const text = (await answer.text().catch(() => '')).trim();
  throw new Error(text || `HTTP ${answer.status}`);
}

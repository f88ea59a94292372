// Booting a game page: read the payload, show the splash, then play the start layout in the page's
// player. Exported files wait for "▶ Jugar"; game windows start by themselves and get the restart
// button and keys.
import { normalise, type Project } from '../doc';
import { catalogue } from '../modules';
import { layoutImages, loadResources, Player } from '../player';
import { startLayout, type GamePayload } from './payload';

// Every module registers during the page's first moments; the first tick waits for them.
const AUTO_START_MS = 550;

const el = <K extends keyof HTMLElementTagNameMap>(tag: K, props: Partial<HTMLElementTagNameMap[K]> = {}) =>
  Object.assign(document.createElement(tag), props);

function readPayload(script: HTMLElement): GamePayload {
  const data = JSON.parse(script.textContent ?? '') as GamePayload;
  if (!data || typeof data !== 'object' || !data.p) throw new Error('el juego no trae proyecto');
  return data;
}

function splash(data: GamePayload, title: string): HTMLElement {
  const box = el('div', { id: 'game-splash', className: 'game-splash' });
  if (data.auto) {
    box.append(el('div', { className: 'mark', textContent: 'V' }), el('div', { className: 'game-word', textContent: 'VORAN' }));
    const bar = el('div', { className: 'game-bar' });
    bar.append(el('span'));
    box.append(bar);
  } else {
    box.append(el('h1', { textContent: title }), el('button', { type: 'button', id: 'btn-play-game', className: 'game-play', textContent: '▶ Jugar' }));
  }
  document.body.append(box);
  return box;
}

function toggleFullscreen(): void {
  if (document.fullscreenElement) void document.exitFullscreen().catch(() => {});
  else void document.documentElement.requestFullscreen?.().catch(() => {});
}

class GameSession {
  private player: Player | null = null;

  constructor(private readonly project: Project, private readonly section: HTMLElement) {}

  run(layoutId: number): void {
    this.player?.stop();
    this.section.hidden = false;
    const canvas = document.getElementById('game-canvas') as HTMLCanvasElement;
    this.player = new Player(this.project, { catalogue, canvas, hud: document.getElementById('hud') ?? undefined, layoutId });
    canvas.focus();
  }

  /** Reruns the layout being played (not the start layout). */
  restart(): void {
    const current = this.player?.game.rs.layout?.id;
    if (typeof current === 'number') this.run(current);
  }

  /** The run state being played (tests and debugging read it as `window.vRun`). */
  expose(): void {
    Object.defineProperty(window, 'vRun', { configurable: true, get: () => this.player?.state ?? null });
  }
}

function windowControls(session: GameSession): void {
  const restart = el('button', { type: 'button', className: 'game-btn game-restart', textContent: '⟳', title: 'Reiniciar el layout (F5)' });
  restart.onclick = () => session.restart();
  document.body.append(restart);
  // Captured before the game's own key handlers so that F5 never reloads the page.
  window.addEventListener('keydown', (e) => {
    if (e.code === 'F5' || (e.ctrlKey && e.code === 'KeyR')) {
      e.preventDefault();
      e.stopImmediatePropagation();
      session.restart();
    } else if (e.code === 'F11' || (e.altKey && e.code === 'KeyF')) {
      e.preventDefault();
      e.stopImmediatePropagation();
      toggleFullscreen();
    }
  }, true);
}

async function start(session: GameSession, data: GamePayload, project: Project, box: HTMLElement): Promise<void> {
  const layout = startLayout(project, data.start);
  box.remove();
  // Esc on the loading overlay cancels the start: an exported page offers "▶ Jugar" again.
  if (!(await loadResources(layoutImages(project, layout), 'game'))) {
    if (!data.auto) document.body.append(box);
    return;
  }
  if (data.fs) {
    const fs = el('button', { type: 'button', className: 'game-btn game-fullscreen', textContent: '▢', title: 'Pantalla completa' });
    fs.onclick = toggleFullscreen;
    document.body.append(fs);
  }
  if (data.auto) windowControls(session);
  session.run(layout);
}

function whenLoaded(fn: () => void): void {
  const go = () => setTimeout(fn, Math.max(0, AUTO_START_MS - performance.now()));
  if (document.readyState === 'complete') go();
  else window.addEventListener('load', go, { once: true });
}

/** Boots the game carried by `script`; a damaged payload leaves only its error text in the page. */
export function bootGame(script: HTMLElement): void {
  let data: GamePayload;
  let project: Project;
  try {
    data = readPayload(script);
    project = normalise(data.p, catalogue.normaliseSteps);
  } catch (e) {
    document.body.textContent = `Error al cargar el juego: ${(e as Error).message}`;
    return;
  }
  project.showFps = !!data.fps;
  const title = typeof data.title === 'string' && data.title ? data.title : project.name;
  document.title = title;
  document.body.classList.add('game-page');
  const session = new GameSession(project, document.getElementById('play') as HTMLElement);
  session.expose();
  const box = splash(data, title);
  if (data.auto) whenLoaded(() => void start(session, data, project, box));
  else (box.querySelector('#btn-play-game') as HTMLButtonElement).onclick = () => void start(session, data, project, box);
}

// VORAN Engine page entry: the start screen, a new starter project and playing it in a canvas.
import './style.css';
import { createStarterProject, normalise, type Project } from './doc';
import { catalogue } from './modules';
import { Player } from './player';
import type { RunState } from './runtime';

declare global {
  interface Window {
    // Debugging aid: the run state of the game being played, or null.
    vRun: RunState | null;
  }
}

const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

let project: Project | null = null;
let player: Player | null = null;
window.vRun = null;
Object.defineProperty(window, 'vRun', { configurable: true, get: () => player?.state ?? null });

function showStart(): void {
  $('play').hidden = true;
  $('start').hidden = false;
}

function stopGame(): void {
  const p = player;
  player = null;
  p?.stop();
  showStart();
}

function play(): void {
  if (!project) return;
  stopGame();
  $('start').hidden = true;
  $('play').hidden = false;
  // Every run plays a normalised copy: the game must not change the document being edited.
  const copy = normalise(JSON.parse(JSON.stringify(project)), catalogue.normaliseSteps);
  player = new Player(copy, {
    catalogue,
    canvas: $<HTMLCanvasElement>('game-canvas'),
    hud: $('hud'),
    editor: true,
    onStop: () => {
      player = null;
      showStart();
    },
  });
  $('game-canvas').focus();
}

$('btn-new').addEventListener('click', () => {
  project = createStarterProject('Mi juego');
  $('project-line').textContent = `Proyecto «${project.name}» listo: pulsa ▶ Jugar.`;
  $<HTMLButtonElement>('btn-play').disabled = false;
});
$('btn-play').addEventListener('click', play);
$('btn-stop').addEventListener('click', stopGame);

export {};
